#pragma once

#include <array>

// The Code 39 barcode fonts the report designs may name, and their files among the assets.
struct BarcodeFontFile {
    const char16_t *family;
    const char16_t *asset;
};

inline constexpr std::array<BarcodeFontFile, 3> barcodeFontFiles{{
    {u"3 of 9 Barcode", u"assets/fonts/barcode/3of9barcode.ttf"},
    {u"Libre Barcode 39", u"assets/fonts/barcode/LibreBarcode39-Regular.ttf"},
    {u"Libre Barcode 39 Text", u"assets/fonts/barcode/LibreBarcode39Text-Regular.ttf"},
}};
