/*
 * Holds one shared online value and announces its changes through a single notifier object.
 * Listeners connect to notifier().
 */
#include "net/NetState.h"

std::optional<bool> &NetState::_value()
{
    static std::optional<bool> value;
    return value;
}

NetState *NetState::notifier()
{
    static NetState instance;
    return &instance;
}

std::optional<bool> NetState::online() { return _value(); }

void NetState::set(std::optional<bool> value)
{
    if (_value() == value)
        return;
    // Stored before the signal, so a directly connected slot reads the new value.
    _value() = value;
    emit notifier()->changed();
}

void NetState::resetForTest() { _value().reset(); }
