#pragma once

// A job as the home squares and the visit types draw it: a symbol of the icon
// font and the colour category (0 to 9) of its tile.
struct QelJob {
    char32_t glyph = 0;
    int category = 0;
};
