#pragma once

#include <QString>

// The kit's font files: the text family (asked for as "Plex") in three weights
// and the icon font "QelSymbols". The program and the tests load them the same
// way, so text never depends on the fonts a machine happens to have.
class KitFonts {
public:
    // Starts registering the files on a worker, so that the start's first steps run meanwhile;
    // load() then waits for them. Nothing when they are registered already.
    static void loadAhead();
    // Registers every file once; false when one could not be read or registered.
    static bool load();
    // load(), then makes regular 14 the application's default font.
    static bool pin();
    // The family that "Plex" stands for once loaded.
    static QString textFamily();
};
