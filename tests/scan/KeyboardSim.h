#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QString>
#include <QWindow>

namespace scan_test {

// X11 state bits, as xcb reports them in the native modifiers.
constexpr quint32 x11Shift = 0x01;
constexpr quint32 x11Lock = 0x02;

// One key as the xcb platform reports it: the XKB keycode of the physical
// key, Qt's key, and the text the active layout typed for it.
struct Stroke {
    quint32 xkb = 0;
    int key = 0;
    QString text;
    quint32 nativeMods = 0;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// Delivers key events to a window in the platform's order: the shortcut
// override of a press first, then the press, then the release.
class Keyboard {
public:
    explicit Keyboard(QWindow *window) : window_(window) {}

    // True when the press's shortcut override came back accepted (no shortcut may take the key).
    bool press(const Stroke &s)
    {
        const bool overridden = send(QEvent::ShortcutOverride, s);
        send(QEvent::KeyPress, s);
        return overridden;
    }
    void release(const Stroke &s) { send(QEvent::KeyRelease, s); }
    bool tap(const Stroke &s)
    {
        const bool overridden = press(s);
        release(s);
        return overridden;
    }

private:
    bool send(QEvent::Type type, const Stroke &s)
    {
        QKeyEvent event(type, s.key, s.mods, s.xkb, 0, s.nativeMods, s.text);
        if (type == QEvent::ShortcutOverride)
            event.ignore();
        // As the platform does; sendEvent() would mark the event as the program's own.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::instance()->notify(window_, &event);
        return event.isAccepted();
    }

    QWindow *window_;
};

// XKB keycodes (evdev + 8) of the US keys the tests press.
inline quint32 xkbOf(QChar c)
{
    static const QString row1 = QStringLiteral("1234567890-=");
    static const QString shiftedRow1 = QStringLiteral("!@#$%^&*()_+");
    static const QString qwerty = QStringLiteral("qwertyuiop[]");
    static const QString asdf = QStringLiteral("asdfghjkl;'`");
    static const QString zxcv = QStringLiteral("zxcvbnm,./");
    const QChar lower = c.toLower();
    if (row1.contains(c))
        return 10 + quint32(row1.indexOf(c));
    if (shiftedRow1.contains(c))
        return 10 + quint32(shiftedRow1.indexOf(c));
    if (qwerty.contains(lower))
        return 24 + quint32(qwerty.indexOf(lower));
    if (asdf.contains(lower))
        return 38 + quint32(asdf.indexOf(lower));
    if (zxcv.contains(lower))
        return 52 + quint32(zxcv.indexOf(lower));
    if (c == u' ')
        return 65;
    return 0;
}

inline bool needsShift(QChar c) { return c.isUpper() || QStringLiteral("!@#$%^&*()_+").contains(c); }

// The stroke of a character typed on a US layout.
inline Stroke us(QChar c)
{
    const bool shift = needsShift(c);
    return {xkbOf(c), c.toUpper().unicode(), QString(c), shift ? x11Shift : 0,
            shift ? Qt::ShiftModifier : Qt::NoModifier};
}

// The same physical key with the text another layout typed for it.
inline Stroke typedAs(QChar usChar, const QString &text)
{
    Stroke s = us(usChar);
    s.text = text;
    s.key = text.isEmpty() ? 0 : text.front().toUpper().unicode();
    return s;
}

inline const Stroke enter{36, Qt::Key_Return, QStringLiteral("\r")};

}
