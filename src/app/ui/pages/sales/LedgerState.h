#pragma once

#include "net/LedgerRow.h"
#include "net/PrintReportsInfo.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// An account's statement without its widgets: the account and period asked
// for, and the last run that succeeded with the account, name, dates and
// totals it was made for, which are what the summary and the print carry.
struct LedgerState {
    struct Args {
        // 0: none yet, one must be picked.
        qint64 aid = 0;
        std::optional<QString> accName{};
        std::optional<QString> mobile{};
    };
    struct Run {
        qint64 aid = 0;
        QString accName;
        QDate from;
        QDate to;
        double debits = 0;
        double credits = 0;
        double balance = 0;
    };

    explicit LedgerState(const Args &args);

    qint64 aid;
    QString accName;
    QString mobile;
    QDate from;
    QDate to;
    bool prevBalance = false;
    // None: nothing run yet, a run under way, or a run that failed.
    std::optional<QList<LedgerRow>> rows;
    QString emptyText;
    // The request of the last successful run, for the print.
    std::optional<QString> payload;
    std::optional<PrintReportsInfo> reports;
    bool canPrintInvoice;
    std::optional<Run> lastRun;
    bool busy = false;

    // The sub-accounts and the statement of the period; raises what the reads raise.
    QCoro::Task<> _run();
    // The statement designs, asked once and kept; none kept when the server has none.
    QCoro::Task<> _fetchReports();
    // Sends the summary through the server's messenger link; the server's word, if any, in `sentReply`.
    QCoro::Task<> _sendSummary(QString number, QString text);
    std::optional<QString> sentReply;
    // One line per design, the marked ones with a star.
    QStringList reportOptions() const;

    double debits() const { return lastRun ? lastRun->debits : 0; }
    double credits() const { return lastRun ? lastRun->credits : 0; }
    double balance() const { return lastRun ? lastRun->balance : 0; }
    // The summary of the last run; none when no run succeeded or the account or
    // dates shown differ from that run's, so it never pairs one account's name with another's totals.
    std::optional<QString> summary() const;
    // The print title of the last run's statement.
    QString printTitle() const;
    bool _printable(const LedgerRow &row) const;

    static bool isSummary(const LedgerRow &row) { return row.getID() < 0; }
    // The statement text of a movement, or of a summary line.
    static QString statementOf(const LedgerRow &row);
    static QString documentOf(const LedgerRow &row);
    // Movement lines alternate from the coat; summary lines keep out of the count.
    static QList<bool> stripes(const QList<LedgerRow> &rows);
};
