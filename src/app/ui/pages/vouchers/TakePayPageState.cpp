/*
 * Turns the typed lines of a cash voucher into a saved document, treating tp 7 as a receipt and
 * other values as a payment. An amount change limits or spreads the money over the line's open
 * invoices. A save filters the lines, splits them into output rows and builds the payload from
 * those rows; a queued answer then gets a local print document, while a sent one is posted. Reads
 * can finish after later edits, so numberGen_, loadGen_ and the line keys decide whether a result
 * still applies. The book and number that _refreshNumber sets must be in place before a save.
 */
#include "ui/pages/vouchers/TakePayPageState.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "core/NumText.h"
#include "core/RaisedAs.h"
#include "data/Data.h"
#include "data/OfflineDataMissing.h"
#include "data/OrvaneStore.h"
#include "net/Api.h"
#include "net/EssentialsInfo.h"
#include "net/Json.h"
#include "net/MenuInfo.h"
#include "net/OkResponse.h"
#include "net/SaveResponse.h"
#include "net/UserInfo.h"
#include "print/NetFormat.h"
#include "print/Tafqit.h"
#include "session/AppSession.h"
#include "sync/AccGuard.h"
#include "sync/DocNote.h"
#include "ui/Attempt.h"
#include "ui/pages/orvane/OrvaneJobs.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using net_format::netNum;

// The same dash has two jobs: inside _nameJoin it separates account number from name, which
// _accNoOf and _accNameOf rely on to split them again, and alone in _number it means that there is
// no number.
const QString _emDash = QStringLiteral("\u2014");
const QString _nameJoin = QStringLiteral(" \u2014 ");

// Zero becomes an empty box, so an invoice that takes nothing shows no figure.
QString _boxText(double amount) { return amount == 0 ? QString() : netNum(amount); }

// What an invoice may still take: a credit (a negative remainder) takes nothing.
double _owed(const TakePayPageState::Alloc &alloc) { return std::max(alloc.row.remaining(), 0.0); }

QString _entryName(const EntryAccountRow &row)
{
    return row.no().value_or(QString()) + _nameJoin + row.name().value_or(QString());
}

}

// _peekBox fills the cash account only from what can be read without waiting, so the caption set
// here stays when it finds nothing. The preset fills just the first line's account; its invoices
// still need a _loadInvoices call.
TakePayPageState::TakePayPageState(qint64 tp_, const QDateTime &now, std::optional<Picked> preset)
    : tp(tp_), _date(now), _cashText(L::t(QStringLiteral("tp.pickCash")))
{
    _lines.append(_newLine());
    _peekBox();
    if (preset)
        _lines.first().acc = preset;
}

// The list is chosen by tp on first use and kept, and _bookIndex is a position in it.
const QList<BookItem> &TakePayPageState::_books()
{
    if (!books_)
        books_ = tp == 7 ? AppSession::menu().take() : AppSession::menu().pay();
    return *books_;
}

QString TakePayPageState::_title() const { return L::t(tp == 7 ? QStringLiteral("tp.take") : QStringLiteral("tp.pay")); }

// Keys only count up and are not reused, so a late result for a removed line can't land on a newer
// one. Positions and pointers give no such guarantee across an await.
TakePayPageState::Line TakePayPageState::_newLine()
{
    Line line;
    line.key = nextKey_++;
    return line;
}

TakePayPageState::Line *TakePayPageState::_lineByKey(quint64 key)
{
    for (Line &line : _lines)
        if (line.key == key)
            return &line;
    return nullptr;
}

void TakePayPageState::_addLine() { _lines.append(_newLine()); }

// Dropping the generation along with the line is enough to stop a running invoice load: when it
// resumes, it finds neither the line nor its own generation.
void TakePayPageState::_removeLine(quint64 key)
{
    _lines.removeIf([key](const Line &line) { return line.key == key; });
    loadGen_.remove(key);
}

// Sums every line, including those without an account that a save leaves out. The saved total
// comes from _outTotal instead, so the two can differ.
double TakePayPageState::_footTotal() const
{
    return std::accumulate(_lines.begin(), _lines.end(), 0.0,
                           [](double sum, const Line &line) { return sum + line.amount; });
}

// Ids below 1 mean no delegate. An id missing from _delegates, for example because that list could
// not be loaded, is shown as its number, so 12 gives #12.
QString TakePayPageState::_delName(qint64 id) const
{
    if (id < 1)
        return L::t(QStringLiteral("tp.inv.noDelegate"));
    for (const NamedItem &d : _delegates)
        if (d.id() == QString::number(id))
            return d.name();
    return u'#' + QString::number(id);
}

// Finds the id by the shown name, taking the first match. An unknown name returns false and leaves
// the allocation as it was.
bool TakePayPageState::_pickDelegate(Alloc &alloc, const QString &name) const
{
    for (const NamedItem &d : _delegates)
        if (d.name() == name) {
            alloc.delegateId = d.id().toLongLong();
            return true;
        }
    return false;
}

// Rounds to two decimals, so 10.456 becomes 10.46. The allocation steps round after each
// subtraction to keep binary residue from ticking an invoice for a fraction of a cent.
double TakePayPageState::round2(double x) { return std::round(x * 100) / 100; }

// Missing or unreadable dates become the year 9999, which sorts those invoices last, so
// oldest-first settling reaches them after the dated ones.
QDateTime TakePayPageState::_dateOf(const std::optional<QString> &text)
{
    const std::optional<QDateTime> read = Fmt::parse(text.value_or(QString()).trimmed());
    return read ? *read : QDateTime(QDate(9999, 1, 1), QTime(0, 0));
}

// Sorts by date, then by the invoice number read as a number, so 9 comes before 10, then by the
// original position. _reallocate and _clampManual hand out money in this order, so it decides
// which invoice is paid first.
QList<TakePayPageState::Alloc> TakePayPageState::_ordered(const QList<OpenInvoiceRow> &rows, qint64 delegateDays)
{
    struct Keyed {
        QDateTime date;
        double number;
        qsizetype position;
    };
    QList<Keyed> keys;
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({_dateOf(rows[i].iDate()), NumText::parse(rows[i].iNum().value_or(QString())), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed &a, const Keyed &b) {
        return std::tie(a.date, a.number, a.position) < std::tie(b.date, b.number, b.position);
    });
    QList<Alloc> allocs;
    for (const Keyed &k : keys) {
        const OpenInvoiceRow &row = rows[k.position];
        // An invoice is old only when the delegate limit is positive and its age exceeds it: with
        // 30 days, 31 is old and 30 is not. Only old invoices carry their delegate into the saved
        // rows.
        Alloc alloc{row, 0, false, {}, delegateDays > 0 && row.ageDays() > delegateDays, row.delegateId()};
        allocs.append(alloc);
    }
    return allocs;
}

double TakePayPageState::_allocTotal(const Line &line)
{
    double sum = 0;
    for (const Alloc &a : line.allocs)
        if (a.on)
            sum += a.amount;
    return round2(sum);
}

// The count covers all open invoices of the line, not just the ticked ones; the two amounts are
// what is allocated and what was typed.
void TakePayPageState::_refreshInvSummary(Line &line)
{
    if (line.allocs.isEmpty()) {
        line.invSummary = L::t(QStringLiteral("tp.inv.none"));
        return;
    }
    line.invSummary = u'(' + QString::number(line.allocs.size()) + QStringLiteral(")  ")
                      + L::f(QStringLiteral("tp.inv.alloc"), {Fmt::n(_allocTotal(line)), Fmt::n(line.amount)});
    if (AppSession::collectOldestFirst())
        line.invSummary += QStringLiteral("  ·  ") + L::t(QStringLiteral("tp.inv.oldest"));
}

// Oldest-first mode: discards the earlier ticks and fills the invoices in order until the amount
// runs out. With 150 against remainders of 100 and 80, the first takes 100 and the second 50. A
// credit owes nothing here, so it is left unticked and the money passes on to the next invoice.
void TakePayPageState::_reallocate(Line &line)
{
    double rest = line.amount;
    for (Alloc &a : line.allocs) {
        a.amount = round2(std::min(_owed(a), std::max(rest, 0.0)));
        a.on = a.amount > 0;
        rest = round2(rest - a.amount);
    }
    _refreshInvSummary(line);
}

// Manual mode: keeps the user's ticks and only cuts what no longer fits, from the last ticks back.
// With 100 and 50 ticked, lowering the amount from 150 to 120 leaves 100 and 20; at 90 the first
// becomes 90 and the second is unticked. Raising the amount changes no allocation.
void TakePayPageState::_clampManual(Line &line)
{
    double used = 0;
    for (Alloc &a : line.allocs) {
        if (!a.on)
            continue;
        const double room = std::max(round2(line.amount - used), 0.0);
        if (a.amount > room) {
            a.amount = round2(room);
            a.on = a.amount > 0;
            // The box text is rewritten only for a cut invoice, so the other boxes keep what the
            // user typed.
            a.ctrl = _boxText(a.amount);
        }
        used = round2(used + a.amount);
    }
    _refreshInvSummary(line);
}

// The typed text is the source of the amount, and the session setting picks how the invoices
// follow it. Code that changes amountCtrl must come through here, or the allocations could exceed
// the line.
void TakePayPageState::_amountChanged(Line &line)
{
    line.amount = NumText::parse(line.amountCtrl);
    if (AppSession::collectOldestFirst())
        _reallocate(line);
    else
        _clampManual(line);
}

// Last in the _ordered sequence, thus the latest dated invoice unless one has an unreadable date.
// The remainder is returned as it is, so a credit gives a negative value.
double TakePayPageState::_lastInvoice(const Line &line)
{
    return line.allocs.isEmpty() ? 0 : line.allocs.last().row.remaining();
}

// Writes the text first and lets _amountChanged parse it back, so a set amount and a typed one
// take the same path and the box agrees with the stored value.
void TakePayPageState::_setAmount(Line &line, double x)
{
    line.amountCtrl = Fmt::upTo(x);
    _amountChanged(line);
}

// Returns false without changing anything when the line has no money left or the invoice owes
// nothing, so the caller can tell a refused tick. Unticking is always accepted.
bool TakePayPageState::_tick(Line &line, int index, bool value)
{
    Alloc &a = line.allocs[index];
    if (value) {
        // A tick takes what is still free, up to the remainder: with 100 typed and 60 allocated,
        // an invoice owing 70 gets 40.
        const double left = round2(line.amount - _allocTotal(line));
        if (left <= 0 || _owed(a) <= 0)
            return false;
        a.on = true;
        a.amount = round2(std::min(left, _owed(a)));
    } else {
        a.on = false;
        a.amount = 0;
    }
    a.ctrl = _boxText(a.amount);
    _refreshInvSummary(line);
    return true;
}

// Limits a typed share by both the invoice's remainder and the money not used by the other ticks.
// With a line of 100, others at 70 and an invoice owing 50, typing 40 gives 30. A negative entry
// counts as zero and unticks the invoice.
void TakePayPageState::_payTyped(Line &line, int index)
{
    Alloc &a = line.allocs[index];
    // The invoice's own share is taken out first, otherwise retyping it would compete with its old
    // value.
    const double others = _allocTotal(line) - (a.on ? a.amount : 0);
    const double cap = std::max(round2(line.amount - others), 0.0);
    const double room = std::min(_owed(a), cap);
    const double typed = NumText::parse(a.ctrl);
    const double value = std::min(std::max(typed, 0.0), room);
    // Only an entry over the limit is rewritten, so text within it stays as typed.
    if (typed > value)
        a.ctrl = _boxText(value);
    a.amount = round2(value);
    a.on = a.amount > 0;
    _refreshInvSummary(line);
}

// Does the work of _applyBookBox without waiting, from what the peek calls return. It gives up
// silently if the book or the account list is absent, and _refreshNumber settles the cash account
// later.
void TakePayPageState::_peekBox()
{
    const QList<BookItem> &books = _books();
    const qint64 prop = _bookIndex >= 0 && _bookIndex < books.size() ? books[_bookIndex].prop() : 0;
    const std::optional<BookDefaults> book = Data::peekBook(tp, prop);
    const std::optional<QList<EntryAccountRow>> accounts = Data::peekEntryList(0);
    if (!book || !accounts || book->tp() != tp || book->aidBox() <= 0)
        return;
    for (const EntryAccountRow &row : *accounts)
        if (row.aid() == book->aidBox()) {
            _cash = Picked{row.aid(), 0, _entryName(row), std::nullopt, std::nullopt, row.balance()};
            _cashText = _cash->name;
            return;
        }
}

// Reads the next number, then the book's cash account, and only then stores _prop and _number
// together, so a save can't pair one book with another's number. A newer call raises numberGen_,
// and the older one then stops without storing them or touching _numberPending, which belongs to
// the newest call.
QCoro::Task<> TakePayPageState::_refreshNumber()
{
    const quint64 gen = ++numberGen_;
    const QList<BookItem> &books = _books();
    const qint64 prop = _bookIndex >= 0 && _bookIndex < books.size() ? books[_bookIndex].prop() : 0;
    _numberPending = true;
    const Attempted<QString> read = co_await Attempt::of(Data::maxNumTakePay(prop, tp));
    // The flag has to be cleared before raiseLost can throw, or _refusal would go on telling the
    // user to wait for a number.
    if (read.lost && gen == numberGen_)
        _numberPending = false;
    read.raiseLost();
    const QString number = read.value;
    if (gen != numberGen_)
        co_return;
    try {
        co_await _applyBookBox(prop, gen);
    } catch (...) {
        if (gen == numberGen_)
            _numberPending = false;
        throw;
    }
    if (gen != numberGen_)
        co_return;
    _prop = prop;
    _number = number;
    _numberPending = false;
}

// Borrows the current number generation without raising it, so reports for a book that has since
// been changed are dropped while the running number request is undisturbed.
QCoro::Task<> TakePayPageState::_loadReports()
{
    const quint64 gen = numberGen_;
    const std::optional<std::optional<PrintReportsInfo>> reports =
        co_await Attempt::orNothing(Data::printReports(tp, _prop));
    if (reports && gen == numberGen_)
        _reports = *reports;
}

// Replaces the cash account with the book's own one, unless the book names none or it is chosen
// already. The generation is checked after both awaits, since the user may switch books during
// either.
QCoro::Task<> TakePayPageState::_applyBookBox(qint64 prop, quint64 gen)
{
    const Attempted<std::optional<BookDefaults>> read = co_await Attempt::of(Data::bookDefaults(tp, prop));
    read.raiseLost();
    // A failed read leaves _cash alone and returns normally, so _refreshNumber still stores the
    // number. Only missing offline data changes the caption.
    if (read.failure) {
        if (raisedAs<OfflineDataMissing>(read.failure) && gen == numberGen_)
            _cashText = L::t(QStringLiteral("tp.boxOffline"));
        co_return;
    }
    const std::optional<BookDefaults> book = read.value;
    if (gen != numberGen_ || !book || book->tp() != tp || book->aidBox() <= 0
        || (_cash && _cash->accountId == book->aidBox()))
        co_return;
    const qint64 aid = book->aidBox();
    if (!_entryAccs) {
        const std::optional<QList<EntryAccountRow>> rows =
            co_await Attempt::orNothing(Data::entryAccountList(QString(), 0));
        _entryAccs = rows.value_or(QList<EntryAccountRow>());
    }
    if (gen != numberGen_)
        co_return;
    // Used when the account is not in the list: the caption is then built from the id and the
    // balance is taken as zero.
    QString name = L::f(QStringLiteral("tp.boxAcc"), {aid});
    double balance = 0;
    for (const EntryAccountRow &row : *_entryAccs)
        if (row.aid() == aid) {
            name = _entryName(row);
            balance = row.balance();
            break;
        }
    _cash = Picked{aid, 0, name, std::nullopt, std::nullopt, balance};
    _cashText = name;
}

// Reads the open invoices of the line's account. The line is named by key because lines can be
// added or removed during the awaits, which would leave a pointer or reference dangling.
QCoro::Task<> TakePayPageState::_loadInvoices(quint64 key)
{
    Line *line = _lineByKey(key);
    if (!line)
        co_return;
    // Raised before the account check, so clearing the account also cancels a load that is still
    // running for the old one.
    const quint64 gen = ++loadGen_[key];
    line->allocs.clear();
    if (!line->acc || line->acc->accountId < 1) {
        line->invShown = false;
        co_return;
    }
    line->invShown = true;
    line->invSummary = L::t(QStringLiteral("tp.inv.loading"));
    const qint64 aid = line->acc->accountId;
    std::optional<OpenInvoicesResult> result;
    bool failed = false;
    try {
        result = co_await Data::takePayInvoices(aid, tp, _prop);
    } catch (const std::exception &) {
        failed = true;
    }
    // Delegate names are needed only when the answer sets a day limit and none are loaded yet. A
    // failure here is tolerated: the invoices still show, with _delName falling back to ids.
    std::optional<EssentialsInfo> essentials;
    if (!failed && result->delegateDays() > 0 && _delegates.isEmpty()) {
        try {
            essentials = co_await Data::essentials();
        } catch (const std::exception &) {
        }
    }
    // Looks the line up again after the awaits and drops the result if the line is gone or a newer
    // load has started, so the answer for an earlier account can't overwrite the present one.
    line = _lineByKey(key);
    if (!line || loadGen_.value(key) != gen)
        co_return;
    if (failed) {
        line->invSummary = L::t(QStringLiteral("tp.inv.fail"));
        co_return;
    }
    _delegateDays = result->delegateDays();
    if (essentials && _delegates.isEmpty())
        _delegates = essentials->delegates();
    line->allocs = _ordered(result->items(), _delegateDays);
    if (AppSession::collectOldestFirst())
        _reallocate(*line);
    else
        _refreshInvSummary(*line);
}

QList<TakePayPageState::Line> TakePayPageState::_savedLines() const
{
    QList<Line> saved;
    for (const Line &line : _lines)
        if (line.acc && line.acc->accountId >= 1 && line.amount > 0)
            saved.append(line);
    return saved;
}

// Splits a line into one row per ticked invoice and one for the unallocated rest: 150 with
// invoices of 100 and 30 gives rows of 100, 30 and 20. Invoice rows carry a note made from the
// invoice number and date; the line's note, or the voucher's when that is blank, goes on the other
// rows.
QList<TakePayPageState::Out> TakePayPageState::_buildOutLines(const QList<Line> &saved) const
{
    const QString voucherNote = _noteCtrl;
    QList<Out> outs;
    for (const Line &line : saved) {
        const QString noteText = line.note.trimmed().isEmpty() ? voucherNote : line.note;
        const qint64 aid = line.acc->accountId;
        const QString &name = line.acc->name;
        double settled = 0;
        bool any = false;
        for (const Alloc &a : line.allocs) {
            if (!a.on || a.amount <= 0)
                continue;
            any = true;
            settled += a.amount;
            const QString invNum = a.row.iNum().value_or(QString());
            outs.append({aid, name, a.amount,
                         L::t(QStringLiteral("tp.inv.note")) + QStringLiteral(" :: ") + invNum
                             + QStringLiteral(" :: ") + a.row.iDate().value_or(QString()),
                         a.row.id(), invNum, a.row.book().value_or(QString()), a.row.iType(),
                         a.old ? std::max<qint64>(a.delegateId, 0) : 0});
        }
        if (!any) {
            outs.append({aid, name, line.amount, noteText, 0, {}, {}, 0, 0});
            continue;
        }
        const double rest = round2(line.amount - settled);
        // After rounding, a real rest is at least 0.01, so the threshold drops only floating-point
        // residue.
        if (rest > 0.004)
            outs.append({aid, name, rest, noteText.trimmed().isEmpty() ? L::t(QStringLiteral("tp.inv.rest")) : noteText,
                         0, {}, {}, 0, 0});
    }
    return outs;
}

double TakePayPageState::_outTotal(const QList<Out> &outs)
{
    double total = 0;
    for (const Out &o : outs)
        total += o.amount;
    return total;
}

// Lines are numbered from 1 in the order of outs, and total must be the sum of those same rows.
// GetBook is a constant; the chosen book travels in GetPropID.
JsonObjectPtr TakePayPageState::_payload(const QList<Out> &outs, double total) const
{
    const QString day = Fmt::day(_date);
    auto lines = JsonList::create();
    for (qsizetype i = 0; i < outs.size(); ++i) {
        const Out &o = outs[i];
        auto line = JsonObject::create();
        line->insert(QStringLiteral("GetOrd"), qint64(i + 1));
        line->insert(QStringLiteral("GetAccount"), o.account);
        line->insert(QStringLiteral("GetTotal"), o.amount);
        line->insert(QStringLiteral("GetDis"), 0);
        line->insert(QStringLiteral("GetNote"), o.note);
        line->insert(QStringLiteral("GetCID"), 0);
        line->insert(QStringLiteral("GetCid_Rate"), 1);
        line->insert(QStringLiteral("GetDt2"), day);
        line->insert(QStringLiteral("ChequeState"), o.invIid >= 1 ? 2 : 0);
        line->insert(QStringLiteral("GetInvIID"), o.invIid);
        line->insert(QStringLiteral("GetInvNum"), o.invNum);
        line->insert(QStringLiteral("GetInvBook"), o.invBook);
        line->insert(QStringLiteral("GetInvType"), o.invType);
        line->insert(QStringLiteral("GetLastPay"), 0);
        line->insert(QStringLiteral("GetDelegateID"), o.delegateId);
        lines->push_back(JsonValue(line));
    }
    const std::optional<QString> number =
        _number == _emDash ? std::nullopt : std::optional<QString>(_number);
    auto p = JsonObject::create();
    p->insert(QStringLiteral("GetPID"), 0);
    p->insert(QStringLiteral("GetGUID"), _guid());
    p->insert(QStringLiteral("GetPnum"), _number);
    p->insert(QStringLiteral("GetPdoc"), QString());
    p->insert(QStringLiteral("GetBook"), QStringLiteral("A"));
    p->insert(QStringLiteral("GetMyNum"), QString());
    p->insert(QStringLiteral("GetPDate"), day);
    p->insert(QStringLiteral("GetTotal"), total);
    p->insert(QStringLiteral("GetCID"), 0);
    p->insert(QStringLiteral("GetCValue"), 1);
    p->insert(QStringLiteral("RateMain"), 1);
    p->insert(QStringLiteral("GetNote"), DocNote::stamp(_title(), number, _noteCtrl));
    p->insert(QStringLiteral("GetDrem"), QString());
    p->insert(QStringLiteral("GetTp"), tp);
    p->insert(QStringLiteral("GetAcc181"), _cash ? _cash->accountId : 0);
    p->insert(QStringLiteral("GetAccDis"), 0);
    p->insert(QStringLiteral("GetDState"), 0);
    p->insert(QStringLiteral("GetBranchID"), AppSession::user().branchId());
    p->insert(QStringLiteral("GetPropID"), _prop);
    for (const char *zero : {"GetProjId", "GetLic", "GetIsPending", "GetDis", "GetTotDis"})
        p->insert(QString::fromLatin1(zero), 0);
    p->insert(QStringLiteral("XCenter"), QString());
    p->insert(QStringLiteral("Lines"), JsonValue(lines));
    return p;
}

// Builds a random version 4 UUID from 16 system-random bytes, written in lower-case hex in groups
// of 8, 4, 4, 4 and 12.
QString TakePayPageState::_guid()
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    // Sets the version to 4 and the top two variant bits to 10, as the UUID format requires; a
    // byte of 0xAB here becomes 0x4B.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-' + hex.mid(20);
}

// Returns the first reason not to save, or nothing. The pending number is tested first because the
// cash account may still change until that refresh ends. The last check keeps the cash account
// from also being a line of its own voucher.
std::optional<QString> TakePayPageState::_refusal(const QList<Line> &saved) const
{
    if (_numberPending)
        return L::t(QStringLiteral("tp.numberWait"));
    if (!_cash || _cash->accountId < 1)
        return L::t(QStringLiteral("tp.needCash"));
    if (saved.isEmpty()) {
        // A customer made on the device has a temporary id until the queue sends it.
        const bool unsent = std::ranges::any_of(_lines, [](const Line &line) {
            return line.acc && line.acc->accountId < 0 && line.amount > 0;
        });
        return L::t(unsent ? "tp.custNotSent" : "tp.needLine");
    }
    for (const Line &line : saved)
        if (line.acc->accountId == _cash->accountId)
            return AccGuard::message(QStringLiteral("acc.sameSave"), _cash->accountId, line.acc->name);
    return std::nullopt;
}

// Cuts at the first em dash, so "101 — Main" gives 101. A name without a dash, or starting with
// one, has no number, and _accNameOf then returns it whole.
QString TakePayPageState::_accNoOf(const QString &name)
{
    const qsizetype p = name.indexOf(_emDash);
    return p >= 1 ? name.left(p).trimmed() : QString();
}

QString TakePayPageState::_accNameOf(const QString &name)
{
    const qsizetype p = name.indexOf(_emDash);
    return p >= 1 ? name.mid(p + 1).trimmed() : name;
}

// Fills the print fields from the same rows and payload that were saved. It also reads _number,
// _prop and _reports, so it must run before _refreshNumber moves on to the next voucher. A receipt
// puts the sum under debit and a payment under credit.
LocalDoc TakePayPageState::_buildLocalDoc(const QList<Out> &outs, const QString &date, const JsonObject &payload,
                                          const QList<Line> &saved, double total) const
{
    const bool ar = L::lang() == QLatin1String("ar");
    const bool receipt = tp == 7;
    const QString title = ar ? QString::fromUtf8(receipt ? "سند قبض" : "سند صرف")
                             : QString::fromLatin1(receipt ? "Receive voucher" : "Payment voucher");
    const QString bookName = _docBookName(title);
    const QString balance = _docBalance(outs, saved, receipt);
    const QString words = _amountWords(total, ar);
    const QString sum = netNum(total);
    const JsonValue book = payload.value(u"GetBook");
    const JsonValue note = payload.value(u"GetNote");
    LocalDoc doc;
    doc.fields.set(QStringLiteral("doc.Title"), title);
    doc.fields.set(QStringLiteral("doc.BookName"), bookName);
    doc.fields.set(QStringLiteral("doc.DocType"), bookName);
    doc.fields.set(QStringLiteral("doc.INum"), _number == _emDash ? QString() : _number);
    doc.fields.set(QStringLiteral("doc.IDate"), date);
    doc.fields.set(QStringLiteral("doc.Book"), book.isText() ? book.text() : QStringLiteral("A"));
    doc.fields.set(QStringLiteral("doc.Note"), note.isText() ? note.text() : QString());
    doc.fields.set(QStringLiteral("doc.AccBalance"), balance);
    doc.fields.set(QStringLiteral("totals.Debit"), receipt ? sum : QStringLiteral("0"));
    doc.fields.set(QStringLiteral("totals.Credit"), receipt ? QStringLiteral("0") : sum);
    doc.fields.set(QStringLiteral("totals.SubTotal"), sum);
    doc.fields.set(QStringLiteral("totals.Discount"), QStringLiteral("0"));
    doc.fields.set(QStringLiteral("totals.Net"), sum);
    doc.fields.set(QStringLiteral("totals.Count"), QString::number(outs.size()));
    doc.fields.set(QStringLiteral("doc.Drem"), QString());
    doc.fields.set(QStringLiteral("totals.SubTotalText"), words);
    doc.fields.set(QStringLiteral("totals.NetText"), words);
    for (qsizetype i = 0; i < outs.size(); ++i)
        doc.rows.append(_docRow(outs[i], i, receipt, date));
    return doc;
}

// The voucher book's name as the menu lists it, the document's title when it lists none.
QString TakePayPageState::_docBookName(const QString &title) const
{
    for (const BookItem &b : tp == 7 ? AppSession::menu().take() : AppSession::menu().pay())
        if (b.prop() == _prop) {
            const QString name = b.name().trimmed();
            return name.isEmpty() ? title : name;
        }
    return title;
}

// The first account's balance after the voucher, blank when no line carries it.
QString TakePayPageState::_docBalance(const QList<Out> &outs, const QList<Line> &saved, bool receipt)
{
    if (outs.isEmpty())
        return QString();
    const qint64 first = outs.first().account;
    // One typed line may have become several rows, so all rows of the account count. A balance of
    // 500 with rows of 100 and 50 prints 350 on a receipt and 650 on a payment.
    double paid = 0;
    for (const Out &o : outs)
        if (o.account == first)
            paid += o.amount;
    for (const Line &line : saved)
        if (line.acc->accountId == first)
            return netNum(receipt ? line.acc->balance - paid : line.acc->balance + paid);
    return QString();
}

// The amount in words in the reports' currency, blank when it cannot be said.
QString TakePayPageState::_amountWords(double total, bool ar) const
{
    QString currency, subunit;
    int digits = 0;
    if (_reports)
        for (const auto &[key, value] : _reports->scalars()) {
            if (key == QLatin1String("curr.Name"))
                currency = value;
            else if (key == QLatin1String("curr.Sub"))
                subunit = value;
            else if (key == QLatin1String("curr.SubCnt"))
                digits = value.toInt();
        }
    try {
        // Two decimal places are used when the reports are not loaded or their count is missing,
        // zero or not a number.
        return Tafqit::amount(currency, subunit, digits > 0 ? digits : 2, ar, total);
    } catch (const std::exception &) {
        return QString();
    }
}

TextFields TakePayPageState::_docRow(const Out &o, qsizetype i, bool receipt, const QString &date)
{
    const QString amount = netNum(o.amount);
    TextFields row;
    row.set(QStringLiteral("line.Row"), QString::number(i + 1));
    row.set(QStringLiteral("line.AccNo"), _accNoOf(o.accName));
    row.set(QStringLiteral("line.AccName"), _accNameOf(o.accName));
    row.set(QStringLiteral("line.Debit"), receipt ? amount : QString());
    row.set(QStringLiteral("line.Credit"), receipt ? QString() : amount);
    row.set(QStringLiteral("line.Total"), amount);
    row.set(QStringLiteral("line.Discount"), QStringLiteral("0"));
    row.set(QStringLiteral("line.Date"), date);
    row.set(QStringLiteral("line.ChequeNo"), QString());
    row.set(QStringLiteral("line.ChequeDate"), date);
    row.set(QStringLiteral("line.InvNum"), o.invIid >= 1 ? o.invNum : QStringLiteral("0"));
    row.set(QStringLiteral("line.Note"), o.note);
    return row;
}

// Takes its lines by value because the caller starts it without waiting and then clears _lines. A
// customer with lines of 100 and 50 and a balance of 500 is stored once, at 350.
QCoro::Task<> TakePayPageState::_touchCustomers(QList<Line> saved, double total)
{
    co_await OrvaneStore::addTake(total);
    // One entry per customer, lowered by all of that customer's lines.
    QList<qint64> done;
    for (const Line &line : saved) {
        const qint64 aid = line.acc->accountId;
        if (done.contains(aid))
            continue;
        done.append(aid);
        double paid = 0;
        for (const Line &other : saved)
            if (other.acc->accountId == aid)
                paid += other.amount;
        co_await OrvaneStore::touch(line.acc->withBalance(line.acc->balance - paid), QStringLiteral("take"));
    }
}

// Generations can be cleared because new lines get unused keys. Date, book and cash account stay
// for the next voucher.
void TakePayPageState::_resetAfterSave()
{
    _lines.clear();
    loadGen_.clear();
    _lines.append(_newLine());
    _noteCtrl.clear();
}

// A refusal or a rejected save returns with the form untouched, so the user can correct it and try
// again. Once the answer is accepted, a failed posting changes only the message, since the voucher
// itself is already saved.
QCoro::Task<TakePayPageState::SaveOutcome> TakePayPageState::_saveCore()
{
    SaveOutcome outcome;
    const QList<Line> saved = _savedLines();
    if (const std::optional<QString> refusal = _refusal(saved)) {
        outcome.title = L::t(QStringLiteral("warn"));
        outcome.text = *refusal;
        co_return outcome;
    }
    const QList<Out> outs = _buildOutLines(saved);
    const double total = _outTotal(outs);
    const JsonObjectPtr payload = _payload(outs, total);
    const QString day = Fmt::day(_date);
    const QString descr = _title() + _nameJoin + _cash->name;
    // Copied now because _refreshNumber replaces _number before the outcome is returned.
    outcome.number = _number;
    outcome.total = total;
    // From here on, the paths that return or rethrow clear the flag first; a new exit must do the
    // same or the state stays busy.
    _busy = true;
    std::optional<SaveResponse> answer;
    try {
        answer = co_await Data::saveTakePay(payload, tp, _prop, descr, total);
    } catch (...) {
        _busy = false;
        throw;
    }
    // Without a positive id the answer counts as failed even if it says ok, because posting and
    // the outcome need that id.
    if (!answer || !answer->ok() || answer->id() < 1) {
        _busy = false;
        outcome.kind = SaveOutcome::Kind::Failed;
        outcome.title = L::t(QStringLiteral("pos.saveFail"));
        outcome.text = answer && answer->message() ? *answer->message() : L::t(QStringLiteral("pos.unexpected"));
        co_return outcome;
    }
    outcome.id = answer->id();
    // The local document is built only for a queued voucher, and before the reset, while its
    // number is still the current one.
    if (answer->queued()) {
        outcome.kind = SaveOutcome::Kind::Queued;
        outcome.doc = _buildLocalDoc(outs, day, *payload, saved, total);
        outcome.text = answer->message().value_or(L::t(QStringLiteral("tp.willSync")));
    }
    if (tp == 7)
        Crash::run(_touchCustomers(saved, total), QStringLiteral("TakePay.recent"));
    if (!answer->queued()) {
        outcome.kind = SaveOutcome::Kind::Sent;
        const Attempted<std::optional<OkResponse>> post = co_await Attempt::of(Api::postTakePay(answer->id(), tp, day));
        if (post.lost)
            _busy = false;
        post.raiseLost();
        const bool postFailed = bool(post.failure);
        const std::optional<OkResponse> &posted = post.value;
        if (postFailed)
            outcome.postText = L::t(QStringLiteral("tp.notPosted"));
        else if (posted && posted->ok())
            outcome.postText = L::t(QStringLiteral("tp.posted"));
        else
            outcome.postText = L::t(QStringLiteral("tp.notPostedWhy"))
                               + (posted && posted->message() ? *posted->message() : QStringLiteral("؟")) + u')';
        outcome.text = L::f(QStringLiteral("tp.savedNo"), {outcome.number, outcome.postText});
    }
    _resetAfterSave();
    try {
        co_await _refreshNumber();
    } catch (...) {
        _busy = false;
        throw;
    }
    _busy = false;
    co_return outcome;
}

// Returns true only if the balance was replaced, so the caller knows whether to redraw. The
// account is compared again after the await, as the user may have picked another one for the same
// line.
QCoro::Task<bool> TakePayPageState::_refreshBalance(quint64 key)
{
    const Line *line = _lineByKey(key);
    if (!line || !line->acc)
        co_return false;
    const qint64 aid = line->acc->accountId;
    QMap<qint64, double> balances;
    try {
        balances = co_await OrvaneJobs::balances(OJob::take);
    } catch (const std::exception &) {
        co_return false;
    }
    Line *now = _lineByKey(key);
    if (!balances.contains(aid) || !now || !now->acc || now->acc->accountId != aid)
        co_return false;
    now->acc = now->acc->withBalance(balances.value(aid));
    co_return true;
}
