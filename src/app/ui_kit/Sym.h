/*
 * Names the icon glyphs as compile-time constants and gathers them in one array that can be
 * walked. Drawing code turns a constant into a one-character string with QString::fromUcs4 and
 * paints it in the font that T::symbol() selects; in another font the same code point would show a
 * different glyph or none. The constants are sorted by code point, and the array repeats that
 * order.
 */
#pragma once

#include <array>

// Code points of the icon font "QelSymbols" that the program draws. Screens
// name their symbols here, so a test can check that the font has every one.
struct Sym {
    // The values all lie in Unicode's private use area (U+E000 to U+F8FF), so they have no meaning
    // outside the icon font. They are also below 0x10000, so each becomes a single QChar in a
    // QString.
    static constexpr char32_t error = 0xE000;
    static constexpr char32_t warning = 0xE002;
    // ShuffleTile passes the address of this constant to fromUcs4. That works because a static
    // constexpr member is an inline variable with storage of its own.
    static constexpr char32_t shuffle = 0xE043;
    static constexpr char32_t phone = 0xE0B0;
    static constexpr char32_t mobile = 0xE0B7;
    static constexpr char32_t pin = 0xE0C8;
    static constexpr char32_t clipboard = 0xE0EE;
    static constexpr char32_t plus = 0xE145;
    static constexpr char32_t package = 0xE1A1;
    static constexpr char32_t barChart = 0xE26B;
    static constexpr char32_t cloud = 0xE2BF;
    static constexpr char32_t healing = 0xE3F3;
    static constexpr char32_t picture = 0xE3F4;
    static constexpr char32_t palette = 0xE40A;
    static constexpr char32_t camera = 0xE412;
    static constexpr char32_t myLocation = 0xE55C;
    static constexpr char32_t apps = 0xE5C3;
    static constexpr char32_t arrowBack = 0xE5C4;
    static constexpr char32_t arrowForward = 0xE5C8;
    static constexpr char32_t close = 0xE5CD;
    static constexpr char32_t chevronUp = 0xE5CE;
    static constexpr char32_t chevronDown = 0xE5CF;
    static constexpr char32_t moreVert = 0xE5D4;
    static constexpr char32_t refresh = 0xE5D5;
    static constexpr char32_t sync = 0xE627;
    static constexpr char32_t check = 0xE668;
    static constexpr char32_t group = 0xE7EF;
    static constexpr char32_t saleReturn = 0xE860;
    // Marks the selected QelModeCard, next to its title. It is a separate glyph from check.
    static constexpr char32_t checkCircle = 0xE86C;
    static constexpr char32_t bin = 0xE872;
    static constexpr char32_t document = 0xE873;
    static constexpr char32_t help = 0xE887;
    static constexpr char32_t house = 0xE88A;
    static constexpr char32_t printer = 0xE8AD;
    static constexpr char32_t history = 0xE8B3;
    static constexpr char32_t clock = 0xE8B5;
    static constexpr char32_t gear = 0xE8B8;
    static constexpr char32_t basket = 0xE8CB;
    static constexpr char32_t cart = 0xE8CC;
    static constexpr char32_t swap = 0xE8D4;
    static constexpr char32_t today = 0xE8DF;
    // QelModeCard shows this on the card that is not orvane, and eye on the one that is.
    static constexpr char32_t viewList = 0xE8EF;
    static constexpr char32_t eye = 0xE8F4;
    static constexpr char32_t logout = 0xE9BA;
    static constexpr char32_t globe = 0xEA07;
    static constexpr char32_t storefront = 0xEA12;
    static constexpr char32_t science = 0xEA4B;
    static constexpr char32_t hourglass = 0xEA5B;
    static constexpr char32_t calculator = 0xEA5F;
    static constexpr char32_t warehouse = 0xEBB8;
    static constexpr char32_t payments = 0xEF63;
    static constexpr char32_t receipt = 0xEF6E;
    static constexpr char32_t search = 0xEF7A;
    static constexpr char32_t torch = 0xF00B;
    static constexpr char32_t sell = 0xF05B;
    static constexpr char32_t download = 0xF090;
    static constexpr char32_t upload = 0xF09B;
    static constexpr char32_t factCheck = 0xF0C5;
    static constexpr char32_t handyman = 0xF10B;
    static constexpr char32_t pointOfSale = 0xF17E;
    static constexpr char32_t signature = 0xF74C;

    // Holds all 61 constants above. Nothing ties the two lists together, so a new symbol has to be
    // added here as well, or code that walks the array will miss it. The element type and the size
    // are deduced from the entries, which therefore all have to be char32_t, and each constant
    // must be declared before this point to be usable in the initializer.
    static constexpr std::array all{
        error,      warning,  shuffle,     phone,   mobile,   pin,         clipboard, plus,      package,
        barChart,   cloud,    healing,     picture, palette,  camera,      myLocation, apps,     arrowBack,
        arrowForward, close,  chevronUp,   chevronDown, moreVert, refresh, sync,      check,     group,
        saleReturn, checkCircle, bin,      document, help,    house,       printer,   history,   clock,
        gear,       basket,   cart,        swap,    today,    viewList,    eye,       logout,    globe,
        storefront, science,  hourglass,   calculator, warehouse, payments, receipt, search,    torch,
        sell,       download, upload,      factCheck, handyman, pointOfSale, signature,
    };
};
