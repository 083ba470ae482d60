/*
 * Carries one stock transfer from loading to saving: it reads a stored document or prepares a new
 * one, checks the edits, and turns them into the payload that is sent. The mode steers nearly all
 * of it: in Send the pickers and the book supply the values, while in Receive the stored header
 * does. load() has to finish before _save(), because the book, stores, users and header it reads
 * feed the pickers, the accounts and the checks. Stores and users are held as picker indexes and
 * turned back into ids on demand, with 0 meaning none. Failures of the lesser reads leave empty
 * values behind, which _validate() then reports in Send mode.
 */
#include "ui/pages/stock/TransferPageState.h"

#include "core/Clock.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/Settings.h"
#include "net/AccInfo.h"
#include "net/ApiReply.h"
#include "net/JsonList.h"
#include "net/JsonObject.h"
#include "net/PermInfo.h"
#include "net/TransferDoc.h"
#include "net/TransferUsersInfo.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "sync/AccGuard.h"
#include "ui/pages/stock/TrnStores.h"

namespace {

// Clears a flag however the task that set it ends.
class FlagScope {
public:
    explicit FlagScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    // A copy would clear the flag when it was destroyed, while the task that set it was still
    // running.
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    // Held by reference, so the flag must outlive the scope. Both users pass a member of the state
    // and keep the scope in their coroutine frame.
    bool &flag_;
};

// Builds a notice that also closes the screen. Notices built without this helper keep close at
// false, so the user stays on the page and can correct the input.
TransferNotice closingNotice(const QString &title, const QString &text)
{
    TransferNotice notice;
    notice.title = title;
    notice.text = text;
    notice.close = true;
    return notice;
}

// Zeroes an account only on its way into the payload. The state keeps the real id, so clearing
// noEntry brings the account back.
qint64 accountOrNone(qint64 account, bool noEntry) { return noEntry ? 0 : account; }

// A store below 1 has no stock account.
QCoro::Task<std::optional<AccInfo>> stockAccountOf(qint64 store)
{
    if (store < 1)
        co_return std::nullopt;
    const std::optional<AccInfo> account = co_await ApiReply::quietly(Data::stockAccount(store));
    co_return account;
}

// Turns an empty text into no text, so that value_or() at the callers picks the fallback instead
// of showing a blank message.
std::optional<QString> textOrNone(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

QString bookOrA(const QString &book) { return book.isEmpty() ? QStringLiteral("A") : book; }

}

// Without a given prop the state starts at 0, and a stored document later replaces it with its
// own. The date starts as today, which a new transfer keeps and a stored one normally overrides.
TransferPageState::TransferPageState(qint64 documentId, std::optional<qint64> bookProp, QString name)
    : docId(documentId), openProp(bookProp), bookName(std::move(name)), prop(bookProp.value_or(0)),
      date(Fmt::day(Clock::now())), listMode(Settings::integer(QStringLiteral("PosViewMode"), 1) == 1)
{
}

void TransferPageState::init()
{
    title = L::t(isNew() ? QStringLiteral("trn.newTitle") : QStringLiteral("trn.doc"));
    subtitle = isNew() ? L::t(QStringLiteral("trn.sendHint")) : QString();
    // A stored document starts as View, since its receiver is unknown until the header is read;
    // _takeDoc() then settles the mode.
    mode = isNew() ? TransferMode::Send : TransferMode::View;
}

// Only the named receiver of a document whose IsDelete is 0 may receive it. With TUserId 7 and
// user 7 the result is Receive, but IsDelete 1 or user 8 gives View. The test for 0 or less keeps
// a document without a receiver from matching a user id of 0.
TransferMode TransferPageState::modeOf(const Js &head, qint64 userId)
{
    const qint64 receiver = head.i(u"TUserId");
    if (receiver <= 0 || receiver != userId)
        return TransferMode::View;
    return head.i(u"IsDelete") == 0 ? TransferMode::Receive : TransferMode::View;
}

QCoro::Task<std::optional<TransferNotice>> TransferPageState::load()
{
    // Lives in the coroutine frame, so busy drops on the early returns and on an exception as well
    // as at the normal end.
    const FlagScope running(busy);
    co_await _loadStores();
    if (!isNew()) {
        const std::optional<TransferDoc> doc = co_await Data::transferDoc(docId);
        // The reply must both report ok and carry a header; either one missing ends the load with
        // the server's message or the general text.
        const std::optional<Js> head = doc && doc->js.b(u"ok") ? doc->header() : std::nullopt;
        if (!head) {
            const std::optional<QString> message = doc ? textOrNone(doc->js.sn(u"Message")) : std::nullopt;
            const TransferNotice failed = closingNotice(QStringLiteral("error"), message.value_or(L::t("trn.none")));
            co_return failed;
        }
        // Must come before the book is read, because it replaces prop with the document's own
        // value, and before the title, which depends on the mode it sets.
        _takeDoc(*head, doc->lines());
    }
    book = co_await ApiReply::quietly(Data::transferBook(prop));
    co_await _loadUsers();
    if (!isNew()) {
        _titleExisting();
    } else {
        // A new transfer cannot go on without a book, as _takeBookDefaults() dereferences it. A
        // stored document tolerates a missing one and relies on its header.
        if (!book) {
            const TransferNotice noBook = closingNotice(QStringLiteral("error"), L::t("trn.noBooks"));
            co_return noBook;
        }
        number = co_await Data::maxNumInvoice(transferType, prop);
        _takeBookDefaults();
    }
    // Needs the stores, users and book or header in place. It must run before _resolveAccounts(),
    // which looks up the accounts of the picked stores.
    _fillPickers();
    showDoc = mode != TransferMode::Send;
    co_await _loadPrices();
    co_await _resolveAccounts();
    // From here a picked store also moves the lines and accounts, as _storesFollow() tests this
    // flag. It is set before the categories are read, so a failure there still leaves a loaded
    // transfer.
    loaded = true;
    if (mode == TransferMode::Send)
        co_await _loadCats();
    co_return std::nullopt;
}

void TransferPageState::_takeDoc(const Js &head, const QList<Js> &docLines)
{
    header = head;
    prop = head.i(u"PropId");
    number = head.s(u"Num");
    // The date already held is passed as the fallback, so a header without one keeps the day the
    // screen was opened.
    date = head.s(u"Date", date);
    debitAcc = head.i(u"AidDebt");
    creditAcc = head.i(u"AidCredit");
    recAcc = head.i(u"AidNum");
    branchId = head.i(u"BranchId");
    branchId2 = head.i(u"BranchId2");
    // Emptied first, so loading again replaces the lines rather than doubling them.
    lines.clear();
    for (const Js &line : docLines)
        lines.append(TrnLine::fromDoc(line));
    mode = modeOf(head, AppSession::user().uid());
}

// The book must hold a value here. Its separate from and to branches win when set: with brnF 0,
// brnT 6 and branchId 4, the transfer goes from branch 4 to branch 6.
void TransferPageState::_takeBookDefaults()
{
    branchId = book->brnF() >= 1 ? book->brnF() : book->branchId();
    branchId2 = book->brnT() >= 1 ? book->brnT() : book->branchId();
    debitAcc = book->aidDebt();
    creditAcc = book->aidCredit();
    recAcc = book->aidRec();
    title = L::t("trn.newTitle");
    if (!bookName.isEmpty())
        title += QStringLiteral(" · ") + bookName;
}

// Runs after _takeDoc(), whose mode and number it reads. A document without a number is titled by
// its id instead, so id 12 still shows as 12.
void TransferPageState::_titleExisting()
{
    const bool receiving = mode == TransferMode::Receive;
    title = L::t(receiving ? QStringLiteral("trn.recvTitle") : QStringLiteral("trn.doc")) + u' ' +
            (number.isEmpty() ? QString::number(docId) : number);
    if (receiving)
        subtitle = L::t("trn.recvHint");
    else
        subtitle = L::t(_headerInt(u"IsDelete") == 1 ? QStringLiteral("trn.lockedHint") : QStringLiteral("trn.viewHint"));
}

// Gives 0 when there is no header, so callers can treat a new transfer and an unset key alike.
qint64 TransferPageState::_headerInt(const char16_t *key) const { return header ? header->i(key) : 0; }

QCoro::Task<> TransferPageState::_loadStores()
{
    const std::optional<EssentialsInfo> essentials = co_await ApiReply::quietly(Data::essentials());
    // Cleared before the result is tested, so a failed read leaves no stores and _validate()
    // refuses to send.
    storeIds.clear();
    storeNames.clear();
    if (!essentials)
        co_return;
    for (const auto &[id, name] : trn_stores::of(*essentials)) {
        // The order of this list is the order that fromIdx and toIdx count in; changing it after
        // the pickers are filled would make them point at other stores.
        storeIds.append(id);
        storeNames.insert(id, name);
    }
}

QCoro::Task<> TransferPageState::_loadUsers()
{
    // A failed read becomes an empty list, which leaves no receiver to pick and so blocks sending.
    const std::optional<TransferUsersInfo> found = co_await ApiReply::quietly(Data::transferUsers());
    users = found ? found->users() : QList<TransferUserItem>();
}

// Administrators and main users may pick anyone, themselves included; others do not see
// themselves. userIdx counts in this filtered list, not in users, so it has to be resolved through
// this method too.
QList<TransferUserItem> TransferPageState::_pickUsers() const
{
    if (AppSession::user().isAdmin() || AppSession::perms().isMain())
        return users;
    const qint64 self = AppSession::user().uid();
    QList<TransferUserItem> others;
    for (const TransferUserItem &user : users)
        if (user.id() != self)
            others.append(user);
    return others;
}

void TransferPageState::_fillPickers()
{
    qint64 fromId = 0, toId = 0, userId = 0;
    if (isNew()) {
        if (book) {
            fromId = book->widF();
            toId = book->widT();
            userId = book->toUser();
        }
    } else {
        fromId = _headerInt(u"FromStore");
        toId = _headerInt(u"ToStore");
        userId = _headerInt(u"TUserId");
    }
    // indexOf() gives -1 for a store that is not in the list, which the picker shows as no choice
    // and _fromStore() reads as 0.
    fromIdx = int(storeIds.indexOf(fromId));
    toIdx = int(storeIds.indexOf(toId));
    userIdx = -1;
    const QList<TransferUserItem> picks = _pickUsers();
    // Stops at the first match and is skipped when no user is given. With picks 3, 8, 9 and user
    // 8, userIdx becomes 1.
    for (int i = 0; userId > 0 && i < picks.size() && userIdx < 0; ++i)
        if (picks[i].id() == userId)
            userIdx = i;
    note = isNew() || !header ? QString() : header->s(u"Note");
    noEntry = !isNew() && _headerInt(u"WithEntry") == 1;
}

// The range check covers both the unpicked -1 and an index left over from a longer list. The 0 it
// then returns fails the store checks in _validate().
qint64 TransferPageState::_fromStore() const { return fromIdx >= 0 && fromIdx < storeIds.size() ? storeIds[fromIdx] : 0; }

qint64 TransferPageState::_toStore() const { return toIdx >= 0 && toIdx < storeIds.size() ? storeIds[toIdx] : 0; }

// The document's own Wid wins when it is above 0; otherwise the book's is used, and without a book
// the result is 0.
qint64 TransferPageState::_wayStore() const
{
    if (!isNew() && _headerInt(u"Wid") > 0)
        return _headerInt(u"Wid");
    return book ? book->wid() : 0;
}

qint64 TransferPageState::_priceBranch() const { return branchId > 0 ? branchId : AppSession::user().branchId(); }

// Only Send derives accounts; a stored document keeps those of its header. It starts again from
// the book, so an account found for a previously picked store does not linger. With book credit 10
// and a from store account of 25, the credit becomes 25; if the store has none, it stays 10.
QCoro::Task<> TransferPageState::_resolveAccounts()
{
    if (mode != TransferMode::Send)
        co_return;
    debitAcc = book ? book->aidDebt() : 0;
    creditAcc = book ? book->aidCredit() : 0;
    recAcc = book ? book->aidRec() : 0;
    // Read once before the first wait, so a store picked while the lookups run cannot mix two
    // choices in one pass.
    const qint64 from = _fromStore(), to = _toStore(), way = _wayStore();
    const std::optional<AccInfo> fromAcc = co_await stockAccountOf(from);
    if (fromAcc && fromAcc->aid() > 0) {
        creditAcc = fromAcc->aid();
        creditName = fromAcc->name().value_or(QString());
    }
    const std::optional<AccInfo> toAcc = co_await stockAccountOf(to);
    if (toAcc && toAcc->aid() > 0) {
        recAcc = toAcc->aid();
        recName = toAcc->name().value_or(QString());
    }
    // Unlike the other two, the debit account prefers the book, and the way store only fills the
    // gap when the book names none.
    if (debitAcc >= 1 || way < 1)
        co_return;
    const std::optional<AccInfo> wayAcc = co_await stockAccountOf(way);
    if (wayAcc && wayAcc->aid() > 0) {
        debitAcc = wayAcc->aid();
        debitName = wayAcc->name().value_or(QString());
    }
}

// Uses the book's price list and the transfer's branch, so both must be set first. Without a book,
// priceMap stays as it was.
QCoro::Task<> TransferPageState::_loadPrices()
{
    if (!book)
        co_return;
    priceMap = co_await ApiReply::quietly(Data::itemPricesMap(book->prz(), _priceBranch()));
}

// Sums quantity times price without rounding: 2 at 3.5 and 1 at 4 give 11. Delivered quantities
// play no part, so receiving less does not lower it.
double TransferPageState::_total() const
{
    double total = 0;
    for (const TrnLine &line : lines)
        total += line.qty * line.price;
    return total;
}

double TransferPageState::_deliveredTotal() const
{
    double total = 0;
    for (const TrnLine &line : lines)
        total += line.delivered;
    return total;
}

qint64 TransferPageState::_pickerUserId() const
{
    const QList<TransferUserItem> picks = _pickUsers();
    return userIdx >= 0 && userIdx < picks.size() ? picks[userIdx].id() : 0;
}

std::optional<QString> TransferPageState::_validate() const
{
    if (lines.isEmpty())
        return L::t("trn.needLines");
    // Outside Send the stores, receiver and accounts come from the document, so only the delivered
    // quantities are checked. Delivering 5 of 5 passes; 6 of 5 is refused with the item's name.
    if (mode != TransferMode::Send) {
        for (const TrnLine &line : lines)
            if (line.delivered > line.qty)
                return L::f("trn.overQty", {line.name});
        return std::nullopt;
    }
    if (storeIds.isEmpty())
        return L::t("trn.noStores");
    if (_fromStore() < 1 || _toStore() < 1)
        return L::t("trn.needStores");
    if (_fromStore() == _toStore())
        return L::t("trn.sameStore");
    if (_wayStore() < 1)
        return L::t("trn.needWay");
    const qint64 receiver = _pickerUserId();
    if (receiver < 1)
        return L::t("trn.needToUser");
    // Sending to oneself needs the book's permission; with no book loaded it is refused.
    if (receiver == AppSession::user().uid() && !(book && book->sameUserAllowed()))
        return L::t("trn.sameUser");
    // Without an entry the accounts go out as 0, so neither they nor a positive total are
    // required.
    if (noEntry)
        return std::nullopt;
    if (debitAcc < 1 || creditAcc < 1 || recAcc < 1)
        return L::t("trn.needAccs");
    if (_total() <= 0)
        return L::t("trn.needTotal");
    return std::nullopt;
}

// When receiving, the stores come from the header and not the pickers: a document's store 9 that
// is missing from the store list would read as 0 through _fromStore(). Receive mode also requires
// header to hold a value, as it is dereferenced here.
JsonObjectPtr TransferPageState::_buildPayload() const
{
    const bool receiving = mode == TransferMode::Receive;
    const qint64 fromStore = receiving ? _headerInt(u"FromStore") : _fromStore();
    const qint64 toStore = receiving ? _headerInt(u"ToStore") : _toStore();
    const double total = _total();
    const qint64 entry = noEntry ? 1 : 0;
    auto payload = JsonObject::create();
    payload->insert(QStringLiteral("GetTp"), transferType);
    payload->insert(QStringLiteral("GetIType"), transferType);
    payload->insert(QStringLiteral("GetIID"), docId);
    payload->insert(QStringLiteral("GetPropID"), prop);
    payload->insert(QStringLiteral("GetINum"), number);
    payload->insert(QStringLiteral("GetIDate"), date);
    payload->insert(QStringLiteral("GetIDoc"), receiving ? header->s(u"Doc") : QString());
    payload->insert(QStringLiteral("GetBook"), bookOrA(receiving ? header->s(u"Book") : (book ? book->book() : QString())));
    payload->insert(QStringLiteral("GetCID"), receiving ? _headerInt(u"Cid") : (book ? book->cid() : 0));
    payload->insert(QStringLiteral("GetRate"), qint64(1));
    payload->insert(QStringLiteral("GetNote"), note);
    for (const char *key : {"GetTotal", "GetLTotal", "GetMTotal", "GetMatTotal"})
        payload->insert(QString::fromLatin1(key), total);
    payload->insert(QStringLiteral("GetMatCnt"), qint64(lines.size()));
    payload->insert(QStringLiteral("GetFromStore"), fromStore);
    payload->insert(QStringLiteral("GetToStore"), toStore);
    payload->insert(QStringLiteral("GetWid"), _wayStore());
    payload->insert(QStringLiteral("GetBranchID"), branchId);
    payload->insert(QStringLiteral("GetBranchID2"), branchId2);
    payload->insert(QStringLiteral("GetWithEntry"), entry);
    payload->insert(QStringLiteral("GetNoEntry"), entry);
    payload->insert(QStringLiteral("GetDebt"), accountOrNone(debitAcc, noEntry));
    payload->insert(QStringLiteral("GetCredit"), accountOrNone(creditAcc, noEntry));
    payload->insert(QStringLiteral("GetAccDebt"), accountOrNone(debitAcc, noEntry));
    payload->insert(QStringLiteral("GetAccCredit"), accountOrNone(creditAcc, noEntry));
    payload->insert(QStringLiteral("GetAIDNum"), accountOrNone(recAcc, noEntry));
    payload->insert(QStringLiteral("MatsLS"), _payloadLines(fromStore, toStore));
    _addModeKeys(*payload);
    return payload;
}

// Rows are numbered from 1 in the order of the list. The two store ids are the document's, used
// for lines that have none of their own.
JsonListPtr TransferPageState::_payloadLines(qint64 fromStore, qint64 toStore) const
{
    auto out = JsonList::create();
    qint64 ord = 0;
    for (const TrnLine &line : lines) {
        auto row = JsonObject::create();
        row->insert(QStringLiteral("GetMID"), line.mid);
        row->insert(QStringLiteral("GetANa"), line.name);
        row->insert(QStringLiteral("GetNum"), line.num);
        row->insert(QStringLiteral("GetCode"), line.code);
        row->insert(QStringLiteral("GetUnitName"), line.unitName);
        row->insert(QStringLiteral("GetUID"), line.uid);
        row->insert(QStringLiteral("GetUnit"), line.unit);
        row->insert(QStringLiteral("GetCu"), line.cu);
        row->insert(QStringLiteral("GetOrd"), ++ord);
        row->insert(QStringLiteral("GetQuant"), line.qty);
        row->insert(QStringLiteral("QtyDelivery"), line.delivered);
        row->insert(QStringLiteral("GetPrice"), line.price);
        row->insert(QStringLiteral("GetMyPrice"), line.price);
        // The same product that _total() adds up, so the row totals agree with the document total.
        row->insert(QStringLiteral("GetTotal"), line.qty * line.price);
        // A line's own store wins when it is at least 1: wid 0 with fromStore 4 sends 4, while wid
        // 7 sends 7.
        row->insert(QStringLiteral("GetWID"), line.wid >= 1 ? line.wid : fromStore);
        row->insert(QStringLiteral("GetWidIn"), line.widIn >= 1 ? line.widIn : toStore);
        row->insert(QStringLiteral("GetNote"), line.lineNote);
        row->insert(QStringLiteral("LnGuid"), line.lnGuid);
        row->insert(QStringLiteral("SourceInv"), line.sourceInv);
        row->insert(QStringLiteral("IIDSource"), line.iidSource);
        row->insert(QStringLiteral("GetOOid"), line.oOid);
        row->insert(QStringLiteral("GetSubCode"), line.subCode);
        row->insert(QStringLiteral("GetSubCodeID"), line.subCodeId);
        row->insert(QStringLiteral("GetExpDate"), line.expDate);
        row->insert(QStringLiteral("GetXCenter"), line.xCenter);
        row->insert(QStringLiteral("GetLic"), line.lic);
        row->insert(QStringLiteral("GetSupID"), line.supId);
        row->insert(QStringLiteral("GetLoc"), line.loc);
        row->insert(QStringLiteral("GetuRate"), line.uRate);
        row->insert(QStringLiteral("GetPrice1"), line.price1);
        row->insert(QStringLiteral("GetMPrice"), line.mPrice);
        row->insert(QStringLiteral("GetLPrice"), line.lPrice);
        row->insert(QStringLiteral("GetProjID1"), line.projId1);
        row->insert(QStringLiteral("GetProjID2"), line.projId2);
        out->push_back(JsonValue(row));
    }
    return out;
}

// A sent transfer goes from the current user to the picked one and is marked pending. A received
// one hands back the header's values unchanged, so receiving does not alter who sent it or what it
// refers to.
void TransferPageState::_addModeKeys(JsonObject &payload) const
{
    if (mode != TransferMode::Receive) {
        payload.insert(QStringLiteral("GetFUserID"), AppSession::user().uid());
        payload.insert(QStringLiteral("GetTUserID"), _pickerUserId());
        payload.insert(QStringLiteral("GetTUserID2"), qint64(0));
        payload.insert(QStringLiteral("GetIsPending"), qint64(1));
        payload.insert(QStringLiteral("GetHowBill"), qint64(0));
        return;
    }
    const Js &head = *header;
    payload.insert(QStringLiteral("GetFUserID"), head.i(u"FUserId"));
    payload.insert(QStringLiteral("GetTUserID"), head.i(u"TUserId"));
    payload.insert(QStringLiteral("GetTUserID2"), head.i(u"TUserId2"));
    payload.insert(QStringLiteral("GetIsPending"), head.i(u"IsPending"));
    payload.insert(QStringLiteral("GetHowBill"), head.i(u"HowBill"));
    payload.insert(QStringLiteral("GetOrderID"), head.i(u"OrderId"));
    payload.insert(QStringLiteral("GetRetInv_ID"), head.i(u"InvId"));
    payload.insert(QStringLiteral("GetMyNum"), head.d(u"MyNum"));
    payload.insert(QStringLiteral("GetDrem"), head.s(u"Drem"));
    payload.insert(QStringLiteral("XCenter"), head.s(u"XCenter"));
    payload.insert(QStringLiteral("MyVersion"), head.s(u"MyVersion"));
    payload.insert(QStringLiteral("AgentName"), head.s(u"AgentName"));
}

// Looks at the finished payload rather than the fields, so accounts zeroed by noEntry are judged
// as they will be sent. The name is added only when the account is one whose name was looked up.
std::optional<QString> TransferPageState::_sameAccountRefusal(const JsonObject &payload) const
{
    const qint64 account = AccGuard::offender(payload);
    if (account <= 0)
        return std::nullopt;
    std::optional<QString> name;
    if (account == debitAcc && !debitName.isEmpty())
        name = debitName;
    else if (account == creditAcc && !creditName.isEmpty())
        name = creditName;
    return AccGuard::message(QStringLiteral("acc.sameSave"), account, name);
}

QString TransferPageState::_saveLabel() const
{
    return L::t(mode == TransferMode::Receive ? QStringLiteral("trn.recvTitle") : QStringLiteral("trn.newTitle")) +
           u' ' + number;
}

// There is no wait between testing saving and setting it, so a second call on the same thread
// cannot slip in. A failed check returns before the flag is raised.
QCoro::Task<std::optional<TransferNotice>> TransferPageState::_save()
{
    if (saving)
        co_return std::nullopt;
    const std::optional<QString> problem = _validate();
    if (problem) {
        const TransferNotice warn{QStringLiteral("warn"), *problem};
        co_return warn;
    }
    const FlagScope running(saving);
    // Built before the wait, so edits made while the save runs do not reach what is being sent.
    const JsonObjectPtr payload = _buildPayload();
    const std::optional<QString> refusal = _sameAccountRefusal(*payload);
    if (refusal) {
        const TransferNotice warn{QStringLiteral("warn"), *refusal};
        co_return warn;
    }
    const std::optional<SaveResponse> answer = co_await Data::saveTransfer(payload, prop, _saveLabel(), _total());
    const TransferNotice outcome = _saveOutcome(answer, mode);
    co_return outcome;
}

TransferNotice TransferPageState::_saveOutcome(const std::optional<SaveResponse> &answer, TransferMode mode)
{
    const std::optional<QString> message = answer ? textOrNone(answer->message()) : std::nullopt;
    // An ok answer alone is not enough: it needs a document id of at least 1 or must have been
    // queued. Ok with id 0 fails, but ok with id 0 and queued counts as saved locally.
    const bool saved = answer && answer->ok() && (answer->id() >= 1 || answer->queued());
    if (!saved) {
        // Leaves close at false, so the edits stay on screen and the user can try again.
        TransferNotice failed;
        failed.title = QStringLiteral("error");
        failed.text = message.value_or(L::t("svc.unexpected"));
        return failed;
    }
    const QString fallback = L::t(mode == TransferMode::Receive ? QStringLiteral("trn.savedRecv") : QStringLiteral("trn.saved"));
    return closingNotice(answer->queued() ? QStringLiteral("pos.savedLocal") : QStringLiteral("done"),
                         message.value_or(fallback));
}

// Overwrites partial deliveries as well: a line of 5 with 2 delivered becomes 5. The result passes
// the delivered check in _validate().
void TransferPageState::_receiveAll()
{
    if (mode != TransferMode::Receive)
        return;
    for (TrnLine &line : lines)
        line.delivered = line.qty;
}
