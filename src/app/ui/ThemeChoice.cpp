/*
 * Keeps the chosen palette id in the preference store and makes the matching palette current.
 * loadDevice has to come first: it sets the default and the flag without which loadUserNow gives
 * up. The device's id is also held in a static state, which the user's loads compare with to avoid
 * needless writes. Both loads and choose mirror the palette to the device through _remember.
 */
#include "ui/ThemeChoice.h"

#include "core/Crash.h"
#include "core/L.h"
#include "core/PrefStore.h"
#include "session/AppSession.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/QelTheme.h"

namespace {

std::optional<QString> storedText(const QString &key)
{
    const PrefValue *value = PrefStore::find(key);
    // A missing key and a value of another type both count as nothing stored.
    const QString *text = value ? std::get_if<QString>(value) : nullptr;
    return text ? std::optional<QString>(*text) : std::nullopt;
}

}

ThemeChoice::State &ThemeChoice::_state()
{
    static State state;
    return state;
}

// Built anew on each call because the scope follows the session; the user's choice must be read
// and written while that user is signed in.
QString ThemeChoice::userKey() { return "qel.theme.u." + AppSession::scope(); }

QCoro::Task<> ThemeChoice::loadDevice()
{
    // Set before byId below, which may need to fall back on it.
    QelTheme::setAppDefault(QelPalette::navy);
    PrefStore::open();
    _state().prefs = true;
    _state().device = storedText(deviceKey);
    QelTheme::use(QelTheme::byId(_state().device));
    co_return;
}

const QelPalette &ThemeChoice::_userPalette()
{
    const std::optional<QString> own = storedText(userKey());
    return QelTheme::byId(own ? own : _state().device);
}

QCoro::Task<> ThemeChoice::loadUser()
{
    PrefStore::open();
    const QelPalette &palette = _userPalette();
    // Palettes are compared by address, so this relies on byId and current returning references to
    // the same objects.
    if (&palette != &QelTheme::current())
        QelTheme::use(palette);
    // An empty device id differs from every palette's id, so the first load writes it.
    if (palette.id != _state().device)
        co_await _remember(&palette);
}

bool ThemeChoice::loadUserNow()
{
    if (!_state().prefs)
        return false;
    const QelPalette &palette = _userPalette();
    if (&palette != &QelTheme::current())
        return false;
    // This function cannot wait, so the task is handed to Crash::run.
    if (palette.id != _state().device)
        Crash::run(_remember(&palette));
    return true;
}

QCoro::Task<> ThemeChoice::_remember(const QelPalette *palette)
{
    _state().device = palette->id;
    PrefStore::write(deviceKey, palette->id);
    co_return;
}

// The palette is dereferenced at once and must not be null.
QCoro::Task<> ThemeChoice::choose(const QelPalette *palette)
{
    QelTheme::use(*palette);
    PrefStore::write(userKey(), palette->id);
    co_await _remember(palette);
}

QString ThemeChoice::name(const QelPalette &palette) { return L::t("theme." + palette.id); }

// Clears only the state in memory; stored choices stay, and loadUserNow returns false until
// loadDevice runs again.
void ThemeChoice::resetForTest() { _state() = State(); }
