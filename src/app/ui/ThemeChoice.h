#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QelPalette;

// Which of the seven palettes is current, per user (a key ending with the
// session scope) and per device (mirroring the last user who signed in, and
// applied at start so the login page looks as that user left it).
class ThemeChoice {
public:
    // At start: "navy" becomes the palette for ids no palette has, and the
    // device's palette becomes current.
    static QCoro::Task<> loadDevice();
    // After sign-in: the user's palette (the device's when the user never
    // chose one) becomes current and the device's.
    static QCoro::Task<> loadUser();
    // True when the user's palette is current already (then mirrored to the
    // device); false before loadDevice, or when loadUser has to switch it.
    static bool loadUserNow();
    // The user's choice: current at once, then stored for the user and the device.
    static QCoro::Task<> choose(const QelPalette *palette);
    // The palette's display name.
    static QString name(const QelPalette &palette);

    static void resetForTest();

private:
    static inline const QString deviceKey = QStringLiteral("qel.theme.device");
    static QString userKey();

    struct State {
        std::optional<QString> device;
        bool prefs = false;
    };
    static State &_state();
    static const QelPalette &_userPalette();
    static QCoro::Task<> _remember(const QelPalette *palette);
};
