/*
 * Keeps the mode in one shared state, filled from the stored preferences, and passes it on to L.
 * Loading or setting records the user's value together with its session scope, then _apply updates
 * L and the device's copy. Listeners are notified last, so they read the new state.
 */
#include "ui/OrvaneMode.h"

#include "core/L.h"
#include "core/PrefStore.h"
#include "session/AppSession.h"

namespace {

// Empty when the key is absent or holds something other than a bool, so callers choose the
// fallback.
std::optional<bool> storedFlag(const QString &key)
{
    const PrefValue *value = PrefStore::find(key);
    const bool *flag = value ? std::get_if<bool>(value) : nullptr;
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

}

OrvaneMode::State &OrvaneMode::_state()
{
    static State state;
    return state;
}

IntNotifier *OrvaneMode::changed()
{
    static IntNotifier notifier;
    return &notifier;
}

QString OrvaneMode::userKey() { return "qel.mode.u." + AppSession::scope(); }

QCoro::Task<> OrvaneMode::loadDevice()
{
    PrefStore::open();
    _state().prefs = true;
    L::setOrvaneMode(storedFlag(deviceKey).value_or(false));
    co_return;
}

// The value counts for the scope it was read under. After a change of session this answers false
// until the mode is loaded or set again.
bool OrvaneMode::on() { return _state().user && _state().scope == AppSession::scope(); }

void OrvaneMode::_readUser()
{
    _state().scope = AppSession::scope();
    _state().user = storedFlag(userKey()).value_or(false);
}

// The device keeps the last user's choice, written only when it differs.
void OrvaneMode::_apply()
{
    L::setOrvaneMode(on());
    // An absent flag differs from false as well, so the first choice is written even when it is
    // false.
    if (storedFlag(deviceKey) != _state().user)
        PrefStore::write(deviceKey, _state().user);
}

QCoro::Task<> OrvaneMode::loadUser()
{
    PrefStore::open();
    _readUser();
    _apply();
    changed()->bump();
    co_return;
}

bool OrvaneMode::loadUserNow()
{
    // The prefs mark is set by loadDevice alone; loadUser opens the store without setting it.
    if (!_state().prefs)
        return false;
    _readUser();
    _apply();
    return true;
}

QCoro::Task<> OrvaneMode::set(bool value)
{
    PrefStore::open();
    _state().scope = AppSession::scope();
    _state().user = value;
    // Written under the current scope's key before _apply mirrors the value to the device.
    PrefStore::write(userKey(), value);
    _apply();
    changed()->bump();
    co_return;
}

void OrvaneMode::resetForTest()
{
    _state() = State();
    changed()->resetForTest();
}
