#pragma once

#include "core/Stopwatch.h"
#include "scan/TextField.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QKeyEvent;

// Reads keyboard-wedge barcode scanners: sees every key event as it enters a
// window, before focus handling and shortcuts, tells a scanner's fast burst
// ended by Enter from typing, and hands the code to ScanTargets. The code is
// read from the physical keys as a US layout prints them, whatever layout is
// active. Events sent straight to a widget are not the keyboard's and pass.
class Wedge {
public:
    // Filters the application's events; later calls change nothing.
    static void install();
    // True when the event is consumed and nothing else may see it.
    static bool onKey(QKeyEvent *event);
    // The US-layout character of a key by its HID usage, or none.
    static std::optional<QChar> _usKey(quint32 hidUsage, bool shift, bool capsLock);

    static void resetForTest();

private:
    enum class Stroke { down, repeat, repeatUp, up };
    struct Key {
        Stroke stroke = Stroke::down;
        int logical = 0;
        quint32 physical = 0;
        std::optional<QChar> mapped;
        std::optional<QString> typed;
        bool chord = false;
    };
    struct Scene {
        QPointer<QWidget> field; // the focused text field, if any
        bool hasTarget = false;
        qint64 now = 0;
        bool dialog = false; // a modal dialog is open
    };
    struct Hand {
        QString code;
        QPointer<QWidget> field; // null: nothing to put back
        TextField::Value saved;
    };
    struct Outcome {
        bool consume = false;
        std::optional<Hand> hand = std::nullopt;
    };
    struct State {
        QString keys;
        QString typed;
        bool unmapped = false;
        qint64 burstStart = 0;
        qint64 burstLast = 0;
        QPointer<QWidget> rorod;
        std::optional<TextField::Value> rorodValue;
        bool enterSwallowed = false;
        QSet<quint32> swallowed;
    };
    struct Installed {
        QPointer<QObject> owner;
        QPointer<QObject> filter;
        Stopwatch clock;
    };

    static State &state();
    static Installed &installed();
    static qint64 _now();
    static Key read(const QKeyEvent *event);
    static Scene scene();
    static Outcome examine(State &s, const Key &key, const Scene &here);
    static Outcome _enter(State &s, Stroke stroke, const Scene &here);
    static void _reset(State &s);
    static QWidget *_focusedRorod();
    static void _hand(Hand hand);
    static QCoro::Task<> restoreThenDeliver(QString code, QPointer<QWidget> field, TextField::Value saved);
    static void restore(QWidget *field, const TextField::Value &saved);
};
