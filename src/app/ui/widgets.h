#pragma once

// Shared helpers of the screens' controls.
namespace widgets {

// The back arrow of the current language: pointing left, or right in Arabic.
char32_t backIcon();

}
