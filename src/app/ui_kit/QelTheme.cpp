/*
 * Keeps two program-wide pointers, the current palette and the default one, both starting at teal.
 * use() changes the first and notifies the listeners that follow() registered; setAppDefault()
 * changes the second silently and leaves the current palette as it is. Ids resolve by a walk
 * through the fixed list.
 */
#include "ui_kit/QelTheme.h"

#include "ui_kit/C.h"
#include "ui_kit/QelPalette.h"

const std::array<const QelPalette *, 7> &QelTheme::palettes()
{
    static const std::array<const QelPalette *, 7> list{
        &QelPalette::teal,  &QelPalette::navy, &QelPalette::blue,  &QelPalette::white,
        &QelPalette::plum, &QelPalette::sand, &QelPalette::night,
    };
    return list;
}

// Returns a reference to the pointer itself, so callers can reassign it. The local static is set
// up on first use.
const QelPalette *&QelTheme::_p()
{
    static const QelPalette *palette = &QelPalette::teal;
    return palette;
}

const QelPalette *&QelTheme::_appDefault()
{
    static const QelPalette *palette = &QelPalette::teal;
    return palette;
}

const QelPalette &QelTheme::current() { return *_p(); }

void QelTheme::use(const QelPalette &palette)
{
    if (_p() == &palette)
        return;
    // Stored before the signal goes out, because listeners read current() again when they restyle.
    _p() = &palette;
    emit changed()->changed(palette);
}

const QelPalette &QelTheme::byId(const std::optional<QString> &id)
{
    if (id) {
        for (const QelPalette *palette : palettes())
            if (palette->id == *id)
                return *palette;
    }
    return appDefault();
}

const QelPalette &QelTheme::appDefault() { return *_appDefault(); }

void QelTheme::setAppDefault(const QelPalette &palette) { _appDefault() = &palette; }

SystemBars QelTheme::bars()
{
    const QelPalette &p = current();
    const bool light = p.lightBand();
    SystemBars bars;
    bars.statusIconsDark = light;
    bars.statusBrightnessLight = light;
    bars.navigation = C::coat();
    bars.navigationIconsLight = p.dark;
    return bars;
}

ThemeNotifier *QelTheme::changed()
{
    static ThemeNotifier notifier;
    return &notifier;
}

void QelTheme::follow(QObject *guard, std::function<void()> action)
{
    // With the guard as context object, Qt drops the connection when the guard is destroyed, so
    // the action may capture it.
    QObject::connect(changed(), &ThemeNotifier::changed, guard, [action = std::move(action)] { action(); });
}

void QelTheme::resetForTest()
{
    // No signal is sent, so widgets that already exist are not told to restyle.
    _p() = &QelPalette::teal;
    _appDefault() = &QelPalette::teal;
}
