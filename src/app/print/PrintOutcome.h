#pragma once

#include <QString>

// The result of one print request.
struct PrintOutcome {
    enum class Kind {
        // On `printer` (receipt and silent roads); no printer: the system print dialog was opened.
        Printed,
        // `failure` says why; the user may turn to the print dialog instead.
        Failed,
        // The print host took the job and never answered: it may still come out of
        // `printer`, so printing again (the dialog included) would give two copies.
        // `notice` says so.
        MayHavePrinted,
    };

    Kind kind = Kind::Printed;
    QString printer;
    QString failure;
    QString notice;

    static PrintOutcome printed(const QString &printer) { return {Kind::Printed, printer, {}, {}}; }
    static PrintOutcome dialogOpened() { return {}; }
    static PrintOutcome failed(const QString &failure) { return {Kind::Failed, {}, failure, {}}; }
    static PrintOutcome mayHavePrinted(const QString &printer, const QString &notice)
    {
        return {Kind::MayHavePrinted, printer, {}, notice};
    }

    bool ok() const { return kind == Kind::Printed; }
};
