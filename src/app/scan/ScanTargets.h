#pragma once

#include "core/StackTrace.h"
#include "core/Stopwatch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class Completion;
class ScanTarget;

// The pages that accept scanned codes, and the queue through which codes
// reach them one at a time: each code goes to the target attached last when
// it was accepted, after that target's earlier codes are handled.
class ScanTargets {
public:
    // Puts the target on top, moving it there when it is already attached.
    static void attach(ScanTarget *target);
    // Codes already queued for the target are still handed to it.
    static void detach(ScanTarget *target);
    static ScanTarget *current();
    static bool hasTarget();
    // True once the target has handled the code (even when its handling
    // failed); false at once for no target, a blank code or the same code
    // read again within half a second.
    static QCoro::Task<bool> deliver(QString code);

    static void resetForTest();

private:
    friend class ScanTarget;

    struct Waiting {
        ScanTarget *target = nullptr; // null once the target is gone
        QString code;
        std::shared_ptr<Completion> done;
        StackTrace deliveredFrom;
    };
    struct State {
        QList<ScanTarget *> stack;
        QList<Waiting> waiting;
        std::optional<QString> lastCode;
        qint64 lastAt = -1073741824;
        bool draining = false;
        Stopwatch clock;
    };

    static State &state();
    static qint64 _now();
    static void forget(ScanTarget *target);
    static QCoro::Task<> _drain();
    static QCoro::Task<> _handOver(Waiting next);
};
