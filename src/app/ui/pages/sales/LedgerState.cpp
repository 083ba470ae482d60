/*
 * Runs an account statement and keeps what its print and summary need. _run() expands the account,
 * reads the rows and, on success, stores the request and a record of what was asked along with the
 * totals. summary() and printTitle() read that record rather than the editable fields, so later
 * filter changes cannot mislabel old figures. Report designs are fetched separately and kept for
 * reuse.
 */
#include "ui/pages/sales/LedgerState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Data.h"
#include "net/Api.h"
#include "net/LedgerResponse.h"
#include "net/WaSendResponse.h"
#include "session/AppSession.h"
#include "ui/TextOf.h"

namespace {

QString dayOf(const QDate &date) { return Fmt::day(QDateTime(date, QTime(0, 0))); }

}

LedgerState::LedgerState(const Args &args)
    : aid(args.aid), accName(args.accName.value_or(QString())), mobile(args.mobile.value_or(QString())),
      from(AppSession::yearStart()), to(Clock::now().date()), canPrintInvoice(AppSession::canPrintLedgerInvoice())
{
}

QCoro::Task<> LedgerState::_run()
{
    // Copied before the first await, because the user can change the account or dates while the
    // reads are under way.
    const Run asked{.aid = aid, .accName = accName, .from = from, .to = to};
    const bool previous = prevBalance;
    QList<qint64> accounts = co_await Data::ledgerExpand(asked.aid);
    // An account that expands to nothing is asked for by itself.
    if (accounts.isEmpty())
        accounts << asked.aid;
    const QString first = dayOf(asked.from), last = dayOf(asked.to);
    const std::optional<LedgerResponse> answer = co_await Data::ledgerRows(accounts, first, last, previous);
    if (!answer || !answer->ok()) {
        // An empty list rather than none, so the page shows the failure text as its note. A read
        // that throws leaves rows as they were.
        rows = QList<LedgerRow>();
        emptyText = L::t("led.fetchFail");
        co_return;
    }
    rows = answer->rows();
    emptyText = L::t("led.noRows");
    // Built from the same accounts, days and flag as the read, so the print covers the same
    // statement.
    payload = Api::ledgerPayload(accounts, first, last, previous);
    Run made = asked;
    made.debits = answer->debits();
    made.credits = answer->credits();
    made.balance = answer->balance();
    lastRun = made;
}

QCoro::Task<> LedgerState::_fetchReports()
{
    if (!reports) {
        const PrintReportsInfo read = co_await Api::queryReports();
        reports = read;
    }
    // An empty answer is not kept, so the next call asks the server again.
    if (reports->list().isEmpty())
        reports.reset();
}

QCoro::Task<> LedgerState::_sendSummary(QString number, QString text)
{
    // Cleared first, so an earlier reply is not taken for the answer to this message.
    sentReply.reset();
    const std::optional<WaSendResponse> answer = co_await Api::waSendText(number.trimmed(), text);
    if (answer)
        sentReply = answer->message();
}

QStringList LedgerState::reportOptions() const
{
    QStringList options;
    for (const PrintReportItem &design : reports ? reports->list() : QList<PrintReportItem>())
        options << (design.isDefault() ? QStringLiteral("★ ") : QString()) + design.name();
    return options;
}

std::optional<QString> LedgerState::summary() const
{
    if (!lastRun || lastRun->aid != aid || lastRun->from != from || lastRun->to != to)
        return std::nullopt;
    const QString lineBreak = QStringLiteral("\n");
    return lastRun->accName + lineBreak + L::t("from") + u' ' + dayOf(lastRun->from) + u' ' + L::t("to") + u' '
           + dayOf(lastRun->to) + lineBreak + L::t("led.debit") + Fmt::n(lastRun->debits) + lineBreak
           + L::t("led.credit") + Fmt::n(lastRun->credits) + lineBreak + L::t("led.balance") + Fmt::n(lastRun->balance);
}

QString LedgerState::printTitle() const
{
    const QString name = lastRun ? lastRun->accName : QString();
    return name.trimmed().isEmpty() ? L::t("led.title") : L::t("led.title") + QStringLiteral(": ") + name;
}

bool LedgerState::_printable(const LedgerRow &row) const
{
    const qint64 tp = row.getTP();
    // Requires the permission, a movement rather than a summary line, a positive document id and a
    // type from 20 to 23. Type 22 with id 0 is refused.
    return canPrintInvoice && row.getID() >= 0 && row.getIID() > 0 && tp >= 20 && tp <= 23;
}

QString LedgerState::statementOf(const LedgerRow &row)
{
    const QString note = textOf(row.getNote());
    // The row's note comes first; the statement text stands in when the note is blank.
    return note.trimmed().isEmpty() ? textOf(row.getStatment()) : note;
}

QString LedgerState::documentOf(const LedgerRow &row)
{
    return (textOf(row.getTransType()) + u' ' + textOf(row.getNumber())).trimmed();
}

QList<bool> LedgerState::stripes(const QList<LedgerRow> &rows)
{
    QList<bool> alternate;
    int movements = 0;
    for (const LedgerRow &row : rows) {
        // Summary lines do not advance the count: movement, movement, summary, movement gives
        // false, true, false, false.
        alternate << (!isSummary(row) && movements % 2 == 1);
        if (!isSummary(row))
            ++movements;
    }
    return alternate;
}
