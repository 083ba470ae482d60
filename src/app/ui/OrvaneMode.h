#pragma once

#include "core/IntNotifier.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// Whether the home page uses the customer-centred Orvane layout, per user (a
// key ending with the session scope) and per device (the last user's choice,
// applied at start so the login page already reads the shorter Orvane texts).
class OrvaneMode {
public:
    // At start: the device's flag tells L which texts to use; on() stays false
    // until a user's own value is read.
    static QCoro::Task<> loadDevice();
    // After sign-in: the user's value, mirrored to the device.
    static QCoro::Task<> loadUser();
    // The same at once, without a change notice; false before loadDevice.
    static bool loadUserNow();
    // The mode as read or set for the signed-in user; false for another scope.
    static bool on();
    // The user's choice on the mode page.
    static QCoro::Task<> set(bool value);
    // Raised whenever the user's mode is loaded or set.
    static IntNotifier *changed();

    static void resetForTest();

private:
    static inline const QString deviceKey = QStringLiteral("qel.mode.device");
    static QString userKey();

    struct State {
        bool user = false;
        std::optional<QString> scope;
        bool prefs = false;
    };
    static State &_state();
    static void _readUser();
    static void _apply();
};
