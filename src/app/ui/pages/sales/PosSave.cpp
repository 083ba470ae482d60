/*
 * Turns the cart held by PosState into a saved document and carries out what follows.
 * _saveFromCheckout checks the cart and accounts, builds the JSON payload and raises the saving
 * flag; _saveRun sends it, closes the checkout, settles whether to print and empties the cart;
 * _printAndSend takes the next number, shows the preview and offers the messaging channels. The
 * state or its page can go during a wait, so these stages take a weak life token and test it
 * before touching a member again. What later steps need from the cart is copied or built before
 * _resetAfterSave clears it.
 */
#include "ui/pages/sales/PosState.h"

#include "core/Clock.h"
#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "core/Slices.h"
#include "data/Data.h"
#include "data/OrvaneStore.h"
#include "data/Settings.h"
#include "net/AccInfo.h"
#include "net/Api.h"
#include "net/Json.h"
#include "net/JsonList.h"
#include "net/SaveResponse.h"
#include "net/UserInfo.h"
#include "net/WaSendResponse.h"
#include "net/WhatsAppInfo.h"
#include "print/NetFormat.h"
#include "print/PrinterSettings.h"
#include "session/AppSession.h"
#include "sync/AccGuard.h"
#include "sync/DocNote.h"
#include "ui/Attempt.h"
#include "ui/ErrorText.h"

#include <QRegularExpression>

namespace {

// Ids from -899999 up to and including 0 mean cash: 0 and -5 do, while 1 and -900000 do not.
bool isCashId(qint64 id) { return id >= -899999 && id <= 0; }

qint64 aidOf(const std::optional<AccInfo> &account) { return account ? account->aid() : 0; }

// Quantity in the base unit: 2 of a unit holding 12 make 24. A cu of 0 or less counts as 1, so
// that such a line keeps its quantity and does not drop to zero.
double baseQty(const PosState::Line &line) { return line.qty * (line.cu > 0 ? line.cu : 1); }

// Quantities are compared after rounding to three decimals, because sums of doubles drift: 0.1 +
// 0.2 comes out just above 0.3, and both round to 0.3 here.
double thousandths(double value) { return net_format::netRoundEven(value * 1000) / 1000; }

// An index outside the list, such as -1 or one left over from a longer list, gives the fallback
// and not an out-of-range read.
template <typename T>
T pickedOf(const QList<T> &list, int index, T fallback)
{
    return index >= 0 && index < list.size() ? list[index] : fallback;
}

// The accounts of the document before a customer takes a side.
struct SaveAccounts {
    qint64 debit = 0;
    qint64 credit = 0;
    qint64 discount = 0;
};

// The chat address the messaging service opens, none for a number that is not one.
std::optional<QUrl> chatLink(const QString &number, const QString &text)
{
    // An optional plus and 5 to 20 digits, nothing else: 12345 passes, while 1234 or a number with
    // spaces gives no link.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{5,20}$"));
    if (!phone.match(number).hasMatch())
        return std::nullopt;
    QUrl url(Settings::str(QStringLiteral("WaChatBase"), QStringLiteral("https://wa.me")));
    url.setPath(u'/' + number);
    // The text is percent-encoded before it joins the query, since a raw & or # would cut the
    // message short: a&b travels as a%26b.
    url.setQuery(QStringLiteral("text=") + QString::fromLatin1(QUrl::toPercentEncoding(text)), QUrl::StrictMode);
    return url;
}

}

// A picked cash account counts as no customer, so the rest of the save must ask this method and
// not just test customer.
bool PosState::_hasCustomer() const { return customer && !isCashId(customer->accountId); }

// A cash sale or return is settled in full, so its payment is the net. A real customer's document
// goes on account, and an order takes no money; both pay 0.
double PosState::_payment(const CartTotals &totals) const
{
    return tp != 37 && !_hasCustomer() ? totals.net : 0.0;
}

QString PosState::_saveTitle() const
{
    return L::t(tp == 23 ? QStringLiteral("tile.saleRet") : tp == 37 ? QStringLiteral("tile.order")
                                                                     : QStringLiteral("tile.sale"));
}

// The book's own store wins over the one picked on the page; 0 means that neither gives one.
qint64 PosState::_saveStore() const
{
    if (book && book->wid() >= 1)
        return book->wid();
    return pickedOf<qint64>(storeIds, storeSel, 0);
}

// Returns the first reason not to save, already translated, or nothing when the save may go on.
// The checks on quantities apply only to a return that names its source invoice.
std::optional<QString> PosState::_saveRefusal() const
{
    if (lines.isEmpty())
        return L::t(QStringLiteral("pos.emptyCart"));
    if (tp == 37 && !_hasCustomer())
        return L::t(QStringLiteral("pos.orderNeedsCust"));
    if (tp != 37 && !_hasCustomer() && !AppSession::entryWithoutClient())
        return L::t(QStringLiteral("pos.needCustPerm"));
    if (tp == 23 && book && book->retSrcRequired() && retInvId < 1)
        return L::t(QStringLiteral("pos.retSrcNone"));
    if (tp != 23 || retInvId < 1)
        return std::nullopt;
    // QHash has no fixed order, so the ids are also listed as they first appear in the cart; the
    // refusal then names the first offending item from the top.
    QList<qint64> order;
    QHash<qint64, double> wanted;
    QHash<qint64, QString> names;
    for (const LinePtr &line : lines) {
        if (!wanted.contains(line->mid)) {
            order.append(line->mid);
            names.insert(line->mid, line->name);
        }
        // The same item may stand on several lines, so their quantities are summed before the
        // comparison. With 10 in the source, lines of 6 and 5 are refused at 11 although each
        // would fit alone.
        wanted[line->mid] += baseQty(*line);
    }
    for (const qint64 mid : order) {
        if (!retSrc.contains(mid))
            return L::f(QStringLiteral("pos.retNotInSrc"), {names.value(mid)});
        const double source = retSrc.value(mid);
        if (thousandths(wanted.value(mid)) > thousandths(source))
            return L::f(QStringLiteral("pos.retQtyOver"), {names.value(mid), Fmt::upTo(source)});
    }
    return std::nullopt;
}

namespace {

// Accounts from resetAccs come first, and the book fills in those below 1. Without a book nothing
// is filled in, and a missing account stays 0.
SaveAccounts accountsOf(const PosState &s)
{
    SaveAccounts a;
    if (s.resetAccs) {
        a.debit = aidOf(s.resetAccs->debit());
        a.credit = aidOf(s.resetAccs->credit());
        a.discount = aidOf(s.resetAccs->discount());
    }
    if (!s.book)
        return a;
    // A return swaps the book's two accounts: a sale debits the box and credits the sales account,
    // a return does the opposite. An order gets no credit account from the book.
    const bool ret = s.tp == 23;
    if (a.debit < 1)
        a.debit = ret ? s.book->aidSale() : s.book->aidBox();
    if (a.credit < 1 && s.tp != 37)
        a.credit = ret ? s.book->aidBox() : s.book->aidSale();
    if (a.discount < 1)
        a.discount = s.book->aidDis();
    return a;
}

// Describes the single piece behind a serial number, with Quant fixed at 1 whatever the line's
// quantity. The list is returned as encoded text, because SerialJSON carries a string and not a
// nested array.
JsonValue serialBlock(const PosState::Line &line, qint64 store)
{
    auto entry = JsonObject::create();
    entry->insert(QStringLiteral("Selected"), true);
    entry->insert(QStringLiteral("Serial"), line.serial);
    entry->insert(QStringLiteral("MID"), line.mid);
    entry->insert(QStringLiteral("WID"), store);
    entry->insert(QStringLiteral("ColorID"), line.colorId);
    entry->insert(QStringLiteral("SizeID"), line.sizeId);
    entry->insert(QStringLiteral("Quant"), 1.0);
    entry->insert(QStringLiteral("Price"), line.price);
    entry->insert(QStringLiteral("Expense"), line.cost);
    entry->insert(QStringLiteral("SaleVal"), line.price);
    entry->insert(QStringLiteral("OnOrder"), 1);
    entry->insert(QStringLiteral("Blocked"), 1);
    auto list = JsonList::create();
    list->push_back(JsonValue(entry));
    return QString::fromUtf8(Json::encode(JsonValue(list)));
}

JsonValue lineObject(const PosState::Line &line, qint64 store, double pageRate, bool inclusive)
{
    auto o = JsonObject::create();
    o->insert(QStringLiteral("GetMID"), line.mid);
    o->insert(QStringLiteral("GetANa"), line.name);
    o->insert(QStringLiteral("GetQuant"), line.qty);
    o->insert(QStringLiteral("GetPrice"), line.price);
    o->insert(QStringLiteral("GetMyPrice"), line.price);
    o->insert(QStringLiteral("GetWID"), store);
    o->insert(QStringLiteral("GetUID"), line.uid);
    o->insert(QStringLiteral("GetUnit"), line.unit);
    o->insert(QStringLiteral("GetCu"), line.cu);
    // The line's own tax rate is used when it is above 0, otherwise the document's; GetTaxRate
    // next to it carries the document's rate in either case.
    o->insert(QStringLiteral("GetTaxRateLn"), line.taxRateLn > 0 ? line.taxRateLn : pageRate);
    o->insert(QStringLiteral("GetTaxRate"), pageRate);
    o->insert(QStringLiteral("GetClassTax"), line.classTax);
    o->insert(QStringLiteral("GetTaxTotal"), line.taxTotal);
    o->insert(QStringLiteral("GetDis"), line.disPct);
    o->insert(QStringLiteral("GetDis2"), line.dis2);
    // The tax of a row is sent only when prices include tax, and is 0 otherwise; GetTaxTotal
    // carries the line's figure in both cases.
    o->insert(QStringLiteral("GetRowTax"), inclusive ? line.rowTax : 0.0);
    o->insert(QStringLiteral("GetTotal"), line.total);
    o->insert(QStringLiteral("GetNote"), QString());
    o->insert(QStringLiteral("SerialRow"), line.serial);
    o->insert(QStringLiteral("SerialJSON"), line.serial.isEmpty() ? JsonValue(QString()) : serialBlock(line, store));
    return JsonValue(o);
}

}

// The order of the parts matters: _payloadCustomer comes last, because it sets again GetHowBill
// and the accounts of one side that _payloadParties has filled for a cash document.
JsonObjectPtr PosState::_savePayload(const CartTotals &totals, double payment) const
{
    auto p = JsonObject::create();
    _payloadHead(*p);
    _payloadParties(*p);
    _payloadAmounts(*p, totals, payment);
    if (!_hasCustomer()) {
        p->insert(QStringLiteral("GetCSAID"), 0);
        return p;
    }
    _payloadCustomer(*p);
    return p;
}

void PosState::_payloadHead(JsonObject &p) const
{
    // The clock is read once, so that the date and the time agree even when a save falls at
    // midnight.
    const QDateTime now = Clock::now();
    const QString clock = now.toString(QStringLiteral("HH:mm"));
    const QString number = invNum.isEmpty() ? Data::offlineNumber : invNum;
    // The offline number is a placeholder shared by unnumbered documents, so the note is stamped
    // without a number then.
    const std::optional<QString> stampNumber =
        number == Data::offlineNumber ? std::nullopt : std::optional<QString>(number);
    p.insert(QStringLiteral("GetTp"), tp);
    p.insert(QStringLiteral("GetIType"), tp);
    p.insert(QStringLiteral("GetIID"), 0);
    p.insert(QStringLiteral("GetINum"), number);
    p.insert(QStringLiteral("GetNote"), DocNote::stamp(_saveTitle(), stampNumber, noteC));
    p.insert(QStringLiteral("GetPubNum"), pubNum);
    p.insert(QStringLiteral("GetsINum"), 1);
    p.insert(QStringLiteral("GetBook"),
             book && !book->book().trimmed().isEmpty() ? book->book() : QStringLiteral("A"));
    p.insert(QStringLiteral("GetIDate"), Fmt::day(now));
    p.insert(QStringLiteral("GetClientTime"), clock);
    p.insert(QStringLiteral("GetITime"), clock);
}

void PosState::_payloadParties(JsonObject &p) const
{
    // These are the accounts before a customer takes a side; for a real customer _payloadCustomer
    // replaces one of them afterwards.
    const SaveAccounts accounts = accountsOf(*this);
    const qint64 chosenDelegate = pickedOf<qint64>(delegateIds, delegateSel, 0);
    // With nobody chosen and at most one delegate on offer, the user's own delegate is sent. With
    // several on offer the empty choice stands, and the name is sent only for a delegate who was
    // chosen.
    const qint64 delegate =
        chosenDelegate < 1 && delegateIds.size() <= 1 ? AppSession::user().delegateId() : chosenDelegate;
    const bool order = tp == 37;
    p.insert(QStringLiteral("GetHowBill"), 1);
    p.insert(QStringLiteral("TableID"), 0);
    p.insert(QStringLiteral("TableNo"), 0);
    p.insert(QStringLiteral("GetIsQueue"), 0);
    p.insert(QStringLiteral("GetIsSplit"), 0);
    p.insert(QStringLiteral("GetIsOrder"), order ? 1 : 0);
    p.insert(QStringLiteral("FromMarket"), order && fromMarket ? 1 : 0);
    // The delivery branch and FromMarket belong to orders; for other documents both are 0,
    // whatever was picked.
    p.insert(QStringLiteral("MarketDeliveryBranchID"), order ? pickedOf<qint64>(branchIds, branchSel, 0) : 0);
    p.insert(QStringLiteral("GetDelegateID"), delegate);
    p.insert(QStringLiteral("GetDName"),
             chosenDelegate > 0 ? pickedOf<QString>(delegateNames, delegateSel, QString()) : QString());
    p.insert(QStringLiteral("GetIsPending"), 0);
    p.insert(QStringLiteral("GetIDoc"), QString());
    p.insert(QStringLiteral("GetRate"), 1);
    p.insert(QStringLiteral("GetTaxID"), taxId);
    p.insert(QStringLiteral("GetPropID"), prop);
    p.insert(QStringLiteral("GetBranchID"), book ? AppSession::clampBranch(book->branchId()) : 0);
    p.insert(QStringLiteral("GetCSName"), _hasCustomer() ? customer->name : QString());
    p.insert(QStringLiteral("GetDebt"), accounts.debit);
    p.insert(QStringLiteral("GetCredit"), accounts.credit);
    p.insert(QStringLiteral("GetAccDebt"), accounts.debit);
    p.insert(QStringLiteral("GetAccCredit"), accounts.credit);
    p.insert(QStringLiteral("GetAccDis"), accounts.discount);
    // This is the id of the tax account, not an amount; the amount goes out as GetTaxTotal.
    p.insert(QStringLiteral("GetTax"), resetAccs ? aidOf(resetAccs->tax()) : qint64(0));
}

void PosState::_payloadAmounts(JsonObject &p, const CartTotals &totals, double payment) const
{
    const qint64 store = _saveStore();
    const bool order = tp == 37;
    bool serials = false;
    double quantity = 0;
    auto mats = JsonList::create();
    for (const LinePtr &line : lines) {
        serials = serials || !line->serial.isEmpty();
        // Sums the quantities in each line's own unit, so 2 boxes of 12 add 2 and not 24, unlike
        // the base quantities in _saveRefusal.
        quantity += line->qty;
        mats->push_back(lineObject(*line, store, taxRate, totals.inclusive));
    }
    // A cash document pays exactly the net, so there is no change. On account, a payment of 0
    // against a net of 80 gives -80, which is sent as 0.
    const double change = payment - totals.net;
    p.insert(QStringLiteral("GetDis"), totals.lineDis);
    // With 3 of line discounts and 5 on the document, GetDis is 3 and GetTotDis is 8.
    p.insert(QStringLiteral("GetTotDis"), totals.docDis + totals.lineDis);
    p.insert(QStringLiteral("GetTotDis2"), 0);
    p.insert(QStringLiteral("GetPayment"), payment);
    for (const char *key : {"GetMatTotal", "GetTotal", "GetLTotal", "GetMTotal"})
        p.insert(QString::fromLatin1(key), totals.gross);
    p.insert(QStringLiteral("GetMatCnt"), qint64(lines.size()));
    p.insert(QStringLiteral("GetTotQuant"), quantity);
    p.insert(QStringLiteral("GetTaxTotal"), totals.tax);
    p.insert(QStringLiteral("GetTotalNet"), totals.net);
    p.insert(QStringLiteral("GetPOS_Payment"), payment);
    p.insert(QStringLiteral("GetPOS_Returned"), change > 0 ? JsonValue(change) : JsonValue(0));
    p.insert(QStringLiteral("GetPOS_Visa"), 0);
    p.insert(QStringLiteral("GetPOS_Banks"), 0);
    p.insert(QStringLiteral("PrzWithTax"), totals.inclusive ? 1 : 0);
    // Only an order blocks its pieces, and only when at least one line has a serial number.
    p.insert(QStringLiteral("IsBlocked"), order && serials ? 1 : 0);
    p.insert(QStringLiteral("GetRetInv_ID"), tp == 23 ? retInvId : 0);
    p.insert(QStringLiteral("MatsLS"), JsonValue(mats));
}

// Call only when _hasCustomer holds, as customer is read without a test. Empty phone and email are
// left out of the payload.
void PosState::_payloadCustomer(JsonObject &p) const
{
    const qint64 aid = customer->accountId;
    p.insert(QStringLiteral("GetHowBill"), 2);
    p.insert(QStringLiteral("GetCSAID"), aid);
    p.insert(QStringLiteral("AgentName"), customer->name);
    const QString phone = customer->phone.value_or(QString());
    if (!phone.isEmpty()) {
        p.insert(QStringLiteral("Phone"), phone);
        p.insert(QStringLiteral("GetCSPhone1"), phone);
    }
    const QString email = customer->email.value_or(QString());
    if (!email.isEmpty()) {
        p.insert(QStringLiteral("Email"), email);
        p.insert(QStringLiteral("GetCSEmail"), email);
    }
    // The customer takes the credit side of a return and the debit side of a sale or an order, in
    // place of the book's account there.
    const QString side = tp == 23 ? QStringLiteral("Credit") : QStringLiteral("Debt");
    p.insert(QStringLiteral("Get") + side, aid);
    p.insert(QStringLiteral("GetAcc") + side, aid);
}

namespace {

// The Orvane home's tallies, written from copies so that a page closed
// meanwhile changes nothing of them.
QCoro::Task<> recordTallies(qint64 tp, double net, std::optional<Picked> customer, bool balanceUnknown)
{
    if (tp == 22)
        co_await OrvaneStore::addSale(net);
    if (!customer || isCashId(customer->accountId))
        co_return;
    // A sale raises the customer's balance, a return lowers it and an order leaves it alone: from
    // 100, a net of 30 gives 130, 70 or 100.
    Picked moved = customer->withBalance(customer->balance + (tp == 22 ? net : tp == 23 ? -net : 0.0));
    // Without a known balance the figure above means nothing, so the one already held among the
    // recent customers is kept, or 0 for a customer not found there.
    if (balanceUnknown) {
        const QList<RecentCustomer> recent = co_await OrvaneStore::recent();
        moved.balance = 0;
        for (const RecentCustomer &held : recent)
            if (held.picked.accountId == moved.accountId)
                moved.balance = held.picked.balance;
    }
    const QString job = tp == 23 ? QStringLiteral("ret") : tp == 37 ? QStringLiteral("order") : QStringLiteral("sale");
    co_await OrvaneStore::touch(moved, job);
}

}

// askWith shows the given button texts; the plain ask hook does without them. With neither hook
// set the answer is no.
QCoro::Task<bool> PosState::_question(QString title, QString text, QString yes, QString no)
{
    bool answer = false;
    if (hooks.askWith)
        answer = co_await hooks.askWith(title, text, yes, no);
    else if (hooks.ask)
        answer = co_await hooks.ask(title, text);
    co_return answer;
}

// The tell hook is awaited until the user has read the text, while the message fallback does not
// wait, so the caller then goes on at once.
QCoro::Task<> PosState::_tell(QString title, QString text)
{
    if (hooks.tell)
        co_await hooks.tell(title, text);
    else
        hooks.message(title, text);
}

QCoro::Task<> PosState::_showFailure(std::exception_ptr failure, QString title)
{
    if (hooks.showError)
        co_await hooks.showError(failure, title);
    else
        hooks.message(title, ErrorText::of(failure));
}

QCoro::Task<> PosState::_saveFromCheckout(bool payPrint)
{
    if (saving)
        co_return;
    const QString warn = L::t(QStringLiteral("warn"));
    if (const std::optional<QString> refusal = _saveRefusal()) {
        hooks.message(warn, *refusal);
        co_return;
    }
    const CartTotals totals = _compute();
    const double payment = _payment(totals);
    const SaveAccounts accounts = accountsOf(*this);
    // Both accounts must be present even when a customer will replace one of them. Only an order
    // may go without a credit account.
    if (accounts.debit < 1 || (accounts.credit < 1 && tp != 37)) {
        hooks.message(warn, L::t(QStringLiteral("pos.needBookAccs")));
        co_return;
    }
    const JsonObjectPtr payload = _savePayload(totals, payment);
    // The check reads the finished payload because only there has the customer's account taken its
    // side; the same account as both debit and credit is refused.
    if (const qint64 both = AccGuard::offender(*payload); both >= 1) {
        std::optional<QString> name;
        // Finds a name for the message, the customer's first. An account that came from the book
        // has none here and goes out by its id alone.
        if (_hasCustomer() && customer->accountId == both)
            name = customer->name;
        else if (resetAccs && resetAccs->debit() && resetAccs->debit()->aid() == both)
            name = resetAccs->debit()->name();
        else if (resetAccs && resetAccs->credit() && resetAccs->credit()->aid() == both)
            name = resetAccs->credit()->name();
        hooks.message(warn, AccGuard::message(QStringLiteral("acc.sameSave"), both, name));
        co_return;
    }

    // Raised before the first wait, so a second press stops at the test at the top. After a
    // success or a failure it is lowered again below, as long as the state still exists.
    saving = true;
    hooks.rebuild();
    const std::weak_ptr<char> life = alive();
    // Attempt catches whatever the run throws, so that the lines after it still run and the page
    // does not stay locked.
    const Attempt done = co_await Attempt::of(_saveRun(payPrint, payload, totals, payment));
    if (life.expired())
        co_return;
    if (done.lost)
        hooks.toLogin();
    else if (done.failure && shown())
        co_await _showFailure(done.failure, L::t(QStringLiteral("error")));
    if (life.expired())
        co_return;
    saving = false;
    if (shown())
        hooks.rebuild();
}

QCoro::Task<> PosState::_saveRun(bool payPrint, JsonObjectPtr payload, CartTotals totals, double payment)
{
    const std::weak_ptr<char> life = alive();
    const QString description = _saveDescription();
    // The buyer, the balance flag and the type are copied before the wait, since the state may be
    // gone when the answer comes.
    const std::optional<Picked> buyer = customer;
    const bool balanceUnknown = custBalanceUnknown;
    const qint64 kind = tp;
    const std::optional<SaveResponse> answer = co_await Data::saveInvoice(payload, tp, prop, description, totals.net);
    const bool saved = answer && answer->ok() && answer->id() > 0;
    // Stands before the life test on purpose: the document is saved, so the tallies must be
    // written even if the page was closed meanwhile.
    if (saved)
        Crash::run(recordTallies(kind, totals.net, buyer, balanceUnknown), QStringLiteral("pos.tallies"));
    if (life.expired() || !shown())
        co_return;
    if (!saved) {
        // Both a missing answer and a refused one end here. The server's message is shown when
        // there is one, and the cart stays untouched for another try.
        const std::optional<QString> why = answer ? answer->message() : std::nullopt;
        const QString text = why.value_or(L::t(QStringLiteral("pos.unexpected")));
        co_await _tell(L::t(QStringLiteral("pos.saveFail")), text);
        co_return;
    }
    const bool queued = answer->queued();
    std::optional<LocalDoc> doc;
    // The local document must be built now, while the cart still has its lines; _resetAfterSave
    // empties them further down.
    if (queued)
        doc = _buildLocalDoc(totals, *payload, payment);
    const QString usedNumber = invNum.isEmpty() ? Data::offlineNumber : invNum;
    checkoutOpen = false;
    hooks.rebuild();
    // The page shows itself without the checkout in a turn of its own before a question opens over it.
    co_await Slices::yield();
    if (life.expired() || !shown())
        co_return;

    bool print = payPrint || (book && book->printAfterSave());
    // The server may have it already: the user hears so before anything else, whatever prints.
    const bool held = answer->held();
    // Told apart only when printing follows, because otherwise the question below carries the same
    // message.
    if (held && print) {
        co_await _tell(L::t(QStringLiteral("pos.savedLocal")), answer->message().value_or(QString()));
        if (life.expired() || !shown())
            co_return;
    }
    if (!print) {
        const QString title = L::t(queued ? QStringLiteral("pos.savedLocal") : QStringLiteral("done"));
        const QString text = answer->message().value_or(L::t(QStringLiteral("pos.savedOk")));
        print = co_await _question(title, text, L::t(QStringLiteral("prn.print")), L::t(QStringLiteral("ok")));
        if (life.expired() || !shown())
            co_return;
    }
    // From here on the state belongs to the next sale, so _printAndSend gets the answer, the local
    // document and the used number as arguments.
    _resetAfterSave();
    co_await _printAndSend(print, *answer, doc, usedNumber);
}

QCoro::Task<> PosState::_printAndSend(bool print, SaveResponse answer, std::optional<LocalDoc> doc, QString usedNumber)
{
    const std::weak_ptr<char> life = alive();
    const bool queued = answer.queued();
    // A failed read of the next number must not disturb a finished save: it comes back empty, and
    // the offline number is shown.
    const std::optional<QString> read = co_await Attempt::orNothing(Data::maxNumInvoice(tp, prop));
    if (life.expired() || !shown())
        co_return;
    _takeNextNumber(read.value_or(QString()));

    bool printed = false;
    if (print && hooks.preview) {
        const PrintPreviewArgs args = _previewArgs(doc, answer.id());
        // Only orvane mode waits for the preview to close, because the closing note says whether
        // it printed; otherwise the result is false at once.
        const bool result = co_await hooks.preview(args, orvane);
        if (life.expired())
            co_return;
        printed = orvane && result;
    }

    // Comes before the page test, as the link opens without needing the page.
    _openChat(answer);
    if (!shown())
        co_return;

    // The server sends by the id of a saved invoice, so a queued document is left out. Each
    // channel, WhatsApp first and then Telegram, is offered only when the book sets it to 1.
    if (!queued && book) {
        static constexpr bool channels[] = {false, true};
        for (const bool telegram : channels) {
            if ((telegram ? book->tgSend() : book->waSend()) != 1)
                continue;
            co_await _serverSend(answer.id(), telegram);
            if (life.expired() || !shown())
                co_return;
        }
    }

    if (orvane)
        hooks.closeWith(_savedNote(queued, printed, usedNumber));
}

QString PosState::_saveDescription() const
{
    return _saveTitle() + QStringLiteral(" \u2014 ")
           + (_hasCustomer() ? customer->name : L::t(QStringLiteral("pos.cash")));
}

void PosState::_takeNextNumber(const QString &next)
{
    invNum = next.isEmpty() ? Data::offlineNumber : next;
    // The next document gets a new public number as well, so that it does not share one with the
    // document just saved.
    pubNum = _newPubNum();
    headerSub = _numText();
    hooks.rebuild();
}

PrintPreviewArgs PosState::_previewArgs(const std::optional<LocalDoc> &doc, qint64 savedId) const
{
    // Direct printing comes from the book's setting or, in orvane mode, from having a printer set
    // up. Only orvane mode also closes the preview after such a print.
    const bool direct =
        (book && book->sendToPrinter())
        || (orvane && (PrinterSettings::hasDefault() || !Settings::str(QStringLiteral("WinSheetPrinter")).isEmpty()));
    PrintPreviewArgs args;
    args.tp = tp;
    // A local document is printed from its own data with docId 0; otherwise the preview gets the
    // saved id.
    args.docId = doc ? 0 : savedId;
    args.propId = prop;
    args.localDoc = doc;
    args.direct = direct;
    args.popAfterPrint = orvane && direct;
    return args;
}

void PosState::_openChat(const SaveResponse &answer)
{
    if (const std::optional<WhatsAppInfo> chat = answer.whatsApp()) {
        if (const std::optional<QUrl> link =
                chatLink(chat->number().value_or(QString()), chat->text().value_or(QString())))
            hooks.openLink(*link);
    }
}

// The number is passed in because invNum already holds the next one. The text for a queued
// document takes no number.
QString PosState::_savedNote(bool queued, bool printed, const QString &usedNumber)
{
    return queued ? L::t(QStringLiteral("oh.savedLocal"))
                  : L::f(printed ? QStringLiteral("oh.savedPrinted") : QStringLiteral("oh.saved"), {usedNumber});
}

QCoro::Task<> PosState::_serverSend(qint64 id, bool telegram)
{
    const std::weak_ptr<char> life = alive();
    const QString title = L::t(telegram ? QStringLiteral("tg.title") : QStringLiteral("wa.title"));
    const QString question = L::t(telegram ? QStringLiteral("tg.ask") : QStringLiteral("wa.ask"));
    const bool yes = co_await _question(title, question, L::t(QStringLiteral("yes")), L::t(QStringLiteral("no")));
    if (!yes || life.expired() || !shown())
        co_return;
    QCoro::Task<std::optional<WaSendResponse>> sending =
        telegram ? Api::tgSendInvoice(id, tp, prop) : Api::waSendInvoice(id, tp, prop);
    const Attempted<std::optional<WaSendResponse>> sent = co_await Attempt::of(std::move(sending));
    // A lost session is raised again, so that it reaches _saveFromCheckout and leads to the login;
    // other failures are shown here and go no further.
    sent.raiseLost();
    if (life.expired() || !shown())
        co_return;
    if (sent.failure) {
        co_await _showFailure(sent.failure, title);
        co_return;
    }
    const std::optional<WaSendResponse> &reply = sent.value;
    const std::optional<QString> said = reply ? reply->message() : std::nullopt;
    const QString text = said.value_or(L::t(QStringLiteral("pos.unexpected")));
    co_await _tell(title, text);
}

// Readies the page for the next cash sale. The book and the picked store, delegate and branch are
// not cleared here, so they carry over; the document's number is replaced later by
// _takeNextNumber.
void PosState::_resetAfterSave()
{
    lines.clear();
    customer.reset();
    custBalanceUnknown = false;
    custVat.clear();
    custAddress.clear();
    custAccNo.clear();
    creditLimit.reset();
    docDisC = QStringLiteral("0");
    chkDisC = QStringLiteral("0");
    noteC.clear();
    fromMarket = false;
    retInvId = 0;
    retSrc.clear();
    retLabel.clear();
    retInvNum.clear();
    cartShown = false;
    hooks.rebuild();
    _updateBadges();
}
