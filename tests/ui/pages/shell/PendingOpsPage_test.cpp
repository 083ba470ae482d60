/*
 * Drives the pending operations page from the user's side: operations are queued, often run
 * through one sync with scripted server answers, and then handled through the buttons on their
 * cards. Each test checks three places against each other: the rows on the page, the record in the
 * local store and the documents on the fake server. Scripts have to be set before the sync they
 * are meant for, and the tax test installs its own account picker before it presses the button.
 * Changes on the page arrive after the dialog is answered, so the tests wait for the rows instead
 * of reading them at once.
 */
#include "PendingFixture.h"

#include "core/Fmt.h"
#include "fake_server/Answer.h"
#include "sync/SyncService.h"
#include "ui/AccountPick.h"
#include "ui/IcText.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodPage.h"
#include "ui/widgets.h"

#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using shell_test::PendingScreen;
using test_support::runTask;

namespace {

// Stands in for the account picker of the sales screens: a page with the tax
// account to tap and a way out without one.
class StandInPicker : public RorodPage {
public:
    // The choice travels through a shared pointer, because the page may be gone by the time the
    // caller reads it.
    explicit StandInPicker(std::shared_ptr<std::optional<Picked>> chosen)
    {
        setObjectName(QStringLiteral("standin.picker"));
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *pick = new PrimaryButton(QStringLiteral("VAT 2201"), QStringLiteral("standin.pick"));
        // The choice is written before the page is popped, since the pop is what lets the waiting
        // caller go on and read it.
        connect(pick, &QAbstractButton::clicked, this, [this, chosen] {
            Picked tax;
            tax.accountId = 2201;
            tax.name = QStringLiteral("ضريبة القيمة المضافة");
            *chosen = tax;
            widgets::pop(this);
        });
        column->addWidget(pick);
        auto *none = new PrimaryButton(QStringLiteral("Close"), QStringLiteral("standin.none"));
        // Leaves the shared choice empty, which the caller sees as "nothing picked".
        connect(none, &QAbstractButton::clicked, this, [this] { widgets::pop(this); });
        column->addWidget(none);
        setBody(body);
    }
};

// Keeps the last request given to the picker so the test can examine it. Being static, it outlives
// a single test.
std::optional<AccountPick::Request> &askedPicker()
{
    static std::optional<AccountPick::Request> asked;
    return asked;
}

QCoro::Task<std::optional<Picked>> standInPick(QPointer<QWidget> context, AccountPick::Request request)
{
    askedPicker() = request;
    auto chosen = std::make_shared<std::optional<Picked>>();
    co_await widgets::push(context, new StandInPicker(chosen));
    const std::optional<Picked> picked = *chosen;
    co_return picked;
}

// The keys of a JSON object's text, in their order.
QStringList keysOf(const QByteArray &json)
{
    QStringList keys;
    // Uses the project's own parser because QJsonObject sorts its keys and would hide a change of
    // order. The parsed value is held in a local so that it outlives the loop over its members.
    const JsonValue parsed = Json::parse(json);
    for (const auto &[key, value] : *parsed.object())
        keys << key;
    return keys;
}

// Serves both as the scripted server answer and, through refuse(), as the stored error of a sale
// that was never sent.
const QString taxRefusal = QStringLiteral("يجب تحديد حساب الضريبة للفاتورة");

}

TEST_F(PendingScreen, ListsAMixedQueueRefusedAndHeldFirstEachNewestFirstWithWhatEachCardSays)
{
    const qint64 sale = queueSale("mixed-sale");                 // never tried
    const qint64 take = queueVoucher(7, "mixed-take");           // refused with a reason
    const qint64 pay = queueVoucher(8, "mixed-pay");             // never tried
    const qint64 visit = enqueue("visit", 0, shell_test::object({{"note", "v"}}));
    // The card of this kind is expected to show the raw kind, "srv", as its name.
    const qint64 part = enqueue("srv", 3, shell_test::object({{"code", "p"}})); // two attempts, no reason
    const qint64 count = enqueue("stockcount", 0, shell_test::object({{"Wid", 1}}));
    const qint64 transfer = enqueue("invoice", 31, shell_test::object({{"GetTp", 31}}));
    const qint64 customer = queueCustomer("عميل الطابور");
    const qint64 order = enqueue("invoice", 37, shell_test::object({{"GetTp", 37}}));
    // Three ways to leave the waiting state: a refusal with a reason, two attempts without a
    // reason, and the mark for an unknown outcome. The last has no attempts at all and is still
    // expected as held, so the mark decides and not the count.
    refuse(take, QStringLiteral("refused at https://erp.example.com:8443/x"));
    refuse(part, std::nullopt, 2);
    refuse(order, PendingOp::outcomeUnknownMark, 0);

    openPage();
    // Refused and held operations form one group at the top, newest first (order, part, take), and
    // the waiting ones follow, also newest first. The held order therefore does not lead because
    // it is held but because it was queued last.
    EXPECT_EQ(shownIds(), (QList<qint64>{order, part, take, customer, transfer, count, visit, pay, sale}));

    const struct {
        qint64 id;
        const char *name;
        PendingCard::Tone tone;
        PendingCard::Note note;
    } cards[] = {
        {order, "Order", PendingCard::Tone::Held, PendingCard::Note::Held},
        {part, "srv", PendingCard::Tone::Refused, PendingCard::Note::None},
        {take, "Receipt voucher", PendingCard::Tone::Refused, PendingCard::Note::Reason},
        {customer, "New customer", PendingCard::Tone::Waiting, PendingCard::Note::Pending},
        {transfer, "Transfer", PendingCard::Tone::Waiting, PendingCard::Note::Pending},
        {count, "Warehouse stocktake", PendingCard::Tone::Waiting, PendingCard::Note::Pending},
        {visit, "Visit", PendingCard::Tone::Waiting, PendingCard::Note::Pending},
        {pay, "Payment voucher", PendingCard::Tone::Waiting, PendingCard::Note::Pending},
        {sale, "Sale invoice", PendingCard::Tone::Waiting, PendingCard::Note::Pending},
    };
    for (const auto &c : cards) {
        SCOPED_TRACE(c.name);
        const PendingCard card = view()->cardOf(c.id);
        EXPECT_EQ(card.name, c.name);
        EXPECT_EQ(card.tone, c.tone);
        EXPECT_EQ(card.note, c.note);
        EXPECT_FALSE(card.taxFix);
        // Sending again is offered just for the held order; the refused cards do not get it.
        EXPECT_EQ(card.sendAgain, c.id == order);
    }
    const PendingCard refused = view()->cardOf(take);
    EXPECT_TRUE(refused.noteText.startsWith("Rejection reason: refused at ")) << refused.noteText.toStdString();
    // The server's address is taken out of the reason before it reaches the card, while the words
    // before it stay.
    EXPECT_FALSE(refused.noteText.contains("example.com"));
    EXPECT_TRUE(refused.timeLine.endsWith("  ·  Attempts: 1")) << refused.timeLine.toStdString();
    EXPECT_TRUE(view()->cardOf(part).timeLine.endsWith("Attempts: 2"));
    EXPECT_EQ(view()->cardOf(sale).noteText, "⏳ Pending sync");
    // With no attempts made, the line is the bare local time; the attempts part is added once
    // there has been one.
    EXPECT_EQ(view()->cardOf(sale).timeLine, Fmt::dayTime(stored(sale)->createdAt.local())) << "no attempts shown";
    EXPECT_EQ(view()->cardOf(sale).total, "20.00");
    const PendingCard held = view()->cardOf(order);
    // The stored mark is internal and must not reach the user, who gets a sentence in its place.
    EXPECT_FALSE(held.noteText.contains(PendingOp::outcomeUnknownMark));
    EXPECT_TRUE(held.noteText.contains("no answer came back")) << held.noteText.toStdString();
}

TEST_F(PendingScreen, AnEmptyQueueSaysSo)
{
    openPage();
    EXPECT_TRUE(waitFor("pend.none"));
    EXPECT_EQ(find<IcText>("pend.none")->text(), "No pending transactions");
    // An empty queue has no list at all, so code that looks for "pend.list" has to cope with null.
    EXPECT_EQ(find("pend.list"), nullptr);
}

TEST_F(PendingScreen, TheTaxFixWritesTheChosenAccountIntoThePayloadAndSendsIt)
{
    // Has to happen before the fix button is pressed, as that is when the page asks for a picker.
    AccountPick::install(&standInPick);
    const qint64 sale = queueSale("tax-fix");
    const qint64 voucher = queueVoucher(7, "tax-voucher");
    // The invoice is refused once and the voucher twice. The first sync uses up the invoice's
    // refusal, so the fixed sale goes through on the next one while the voucher is refused again.
    server.script("Documents/SaveDataInvoice", fake::Answer::refusal(taxRefusal.toStdString()), 1);
    server.script("Documents/SaveDataTakePay", fake::Answer::refusal(taxRefusal.toStdString()), 2);
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(sale) && stored(sale)->rejected());
    ASSERT_TRUE(stored(voucher) && stored(voucher)->rejected());
    // Remembers the key order and the number of sends before the fix, so that the later checks
    // measure just what the fix changed.
    const QStringList keysBefore = keysOf(stored(sale)->payloadJson.toUtf8());
    const int sentBefore = server.countOf("Documents/SaveDataInvoice");

    openPage();
    EXPECT_TRUE(view()->cardOf(sale).taxFix);
    EXPECT_FALSE(view()->cardOf(voucher).taxFix) << "only a sale is given a tax account";
    EXPECT_TRUE(view()->rectOf(QStringLiteral("pend.fixtax.%1").arg(voucher)).isEmpty());

    // Closing the picker without a choice changes nothing.
    ASSERT_TRUE(press(QStringLiteral("pend.fixtax.%1").arg(sale)));
    ASSERT_TRUE(waitFor("standin.none"));
    ASSERT_TRUE(askedPicker());
    // The request has to carry the sale's type, 22, along with the title and scope for choosing a
    // tax account.
    EXPECT_EQ(askedPicker()->kind, "entry");
    EXPECT_EQ(askedPicker()->tp, 22);
    EXPECT_EQ(askedPicker()->scope, 0);
    EXPECT_EQ(askedPicker()->title, "Choose the tax account");
    EXPECT_FALSE(askedPicker()->showScopes);
    click("standin.none");
    ASSERT_TRUE(waitFor("pend.list"));
    settle();
    // Leaving the picker empty-handed must neither clear the refusal nor send anything.
    EXPECT_TRUE(stored(sale)->rejected());
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), sentBefore);

    ASSERT_TRUE(press(QStringLiteral("pend.fixtax.%1").arg(sale)));
    ASSERT_TRUE(waitFor("standin.pick"));
    click("standin.pick");
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().kind, "message");
    EXPECT_EQ(dialogs().asked().last().title, "Sync failed") << "the voucher is still refused";
    answer();

    // Exactly one more send, so the fix does not save the invoice twice.
    ASSERT_EQ(server.countOf("Documents/SaveDataInvoice"), sentBefore + 1);
    const fake::Request sent = server.requestsTo("Documents/SaveDataInvoice").back();
    EXPECT_EQ(sent.json().value("GetTax").toInteger(), 2201);
    // GetTax is appended after the existing keys, and the others keep their order, so the stored
    // payload is extended and not rebuilt.
    EXPECT_EQ(keysOf(sent.bodyBytes()), keysBefore + QStringList{"GetTax"}) << sent.body;
    EXPECT_TRUE(sent.body.find("\"GetDiscount\":0.0") != std::string::npos) << "reals stay reals: " << sent.body;
    EXPECT_EQ(documentsTagged("tax-fix").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return !shownIds().contains(sale); }));
    EXPECT_EQ(shownIds(), QList<qint64>{voucher});
}

TEST_F(PendingScreen, DeleteAsksFirstAndRemovesOnlyOnYes)
{
    const qint64 kept = queueSale("delete-kept");
    const qint64 gone = queueSale("delete-gone");
    // The sales were written straight to the store, so the service has to recount before its
    // number can be trusted as a starting point.
    runTask(SyncService::refreshPending());
    ASSERT_EQ(SyncService::pendingCount(), 2);
    openPage();

    ASSERT_TRUE(press(QStringLiteral("pend.del.%1").arg(gone)));
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().kind, "ask");
    EXPECT_EQ(dialogs().asked().last().title, "Delete");
    EXPECT_EQ(dialogs().asked().last().body, "Permanently delete this pending transaction from the device?");
    answer(false);
    settle();
    // Answering no leaves the operation stored.
    EXPECT_TRUE(stored(gone));

    ASSERT_TRUE(press(QStringLiteral("pend.del.%1").arg(gone)));
    ASSERT_TRUE(waitForDialog());
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QList<qint64>{kept}; }));
    EXPECT_FALSE(stored(gone));
    // The count has dropped without another refresh from the test, so deleting through the page
    // updates the service too.
    EXPECT_EQ(SyncService::pendingCount(), 1);
}

TEST_F(PendingScreen, DeletingAQueuedCustomerNamesTheDocumentsWaitingForItAndTakesThemAlongOnlyWhenTold)
{
    const qint64 customer = queueCustomer("عميل بمستندين");
    const qint64 first = queueSale("for-customer-1", customer);
    const qint64 second = queueVoucher(7, "for-customer-2");
    {
        // A voucher line for the new customer: its temporary account inside the lines.
        std::optional<PendingOp> op = stored(second);
        // Works on the encoded text, so it relies on compact JSON without a space after the colon.
        // For customer operation 5 the line's account becomes -1000005, the same temporary account
        // that queueSale() writes.
        op->payloadJson.replace("\"GetAccount\":12001", QStringLiteral("\"GetAccount\":%1").arg(-customer - 1000000));
        runTask(LocalStore::updateOp(*op));
    }
    const qint64 other = queueSale("not-for-customer");
    openPage();

    ASSERT_TRUE(press(QStringLiteral("pend.del.%1").arg(customer)));
    ASSERT_TRUE(waitForDialog());
    const auto asked = dialogs().asked().last();
    // The sale refers to the customer at the top of its payload and the voucher inside its lines;
    // a count of 2 shows that both places are searched. The unrelated sale is not counted.
    EXPECT_EQ(asked.body, "2 documents waiting in the queue were made for this new customer and cannot be sent "
                          "without it. Delete the customer and these 2 documents too?");
    EXPECT_EQ(asked.yes, "Delete all");
    EXPECT_EQ(asked.no, "Keep all");
    answer(false);
    settle();
    // Keeping means keeping all three; a partial delete would leave documents whose customer can
    // never be resolved.
    EXPECT_TRUE(stored(customer) && stored(first) && stored(second));

    ASSERT_TRUE(press(QStringLiteral("pend.del.%1").arg(customer)));
    ASSERT_TRUE(waitForDialog());
    answer(true);
    ASSERT_TRUE(waitUntil([&] { return shownIds() == QList<qint64>{other}; }));
    EXPECT_FALSE(stored(customer) || stored(first) || stored(second));
}

TEST_F(PendingScreen, AHeldSaleShowsItsStateAndSendAgainSendsItOnce)
{
    const qint64 sale = queueSale("held-sale");
    server.scriptNth(2, fake::Answer::resetBeforeHeaders()); // the save, after the ping and the number
    runTask(SyncService::trySync());
    // The connection broke after the save was sent, so the device cannot tell whether the server
    // has the sale. It is held rather than counted as refused.
    ASSERT_TRUE(stored(sale) && stored(sale)->outcomeUnknown());
    const int sends = server.countOf("Documents/SaveDataInvoice");
    openPage();
    EXPECT_TRUE(view()->cardOf(sale).sendAgain);
    EXPECT_FALSE(view()->rectOf(QStringLiteral("pend.reason.%1").arg(sale)).isEmpty());

    // The header's sync leaves it held.
    ASSERT_TRUE(click("pend.sync"));
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().title, "Sync failed");
    answer();
    // An ordinary sync must not resend a held sale, because that could create a second document.
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), sends);
    // The answered dialog does not show that the page is done, so the test waits for the sync
    // state to end before pressing a card button.
    ASSERT_TRUE(waitUntil([&] { return !find<PendingOpsPage>("pend.page")->state().syncing; }));

    ASSERT_TRUE(press(QStringLiteral("pend.again.%1").arg(sale)));
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().kind, "ask");
    EXPECT_EQ(dialogs().asked().last().title, "Send again");
    answer(false);
    settle();
    EXPECT_TRUE(stored(sale)->outcomeUnknown()) << "no word, no send";

    ASSERT_TRUE(press(QStringLiteral("pend.again.%1").arg(sale)));
    ASSERT_TRUE(waitForDialog());
    answer(true);
    // The first dialog asked for consent and this second one reports the result of the sync it
    // started.
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().title, "Sync");
    answer();
    EXPECT_EQ(server.countOf("Documents/SaveDataInvoice"), sends + 1);
    // One document on the server after one further send: the broken attempt had stored nothing.
    EXPECT_EQ(documentsTagged("held-sale").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return shownIds().isEmpty(); }));
}

TEST_F(PendingScreen, AHeldNewCustomerOffersTheServersMatchBeforeAnySecondCopyIsMade)
{
    const qint64 customer = queueCustomer("عميل محجوز للصفحة", "0555000333");
    const qint64 sale = queueSale("held-customer-page", customer);
    // The server does the work and then sends an empty answer, so the customer exists there while
    // the device has the outcome as unknown.
    server.script("Mobile/AddCustomer", fake::Answer::workDone(fake::Answer::empty()));
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(customer) && stored(customer)->outcomeUnknown());
    const auto onServer = customersNamed("عميل محجوز للصفحة");
    // Confirms the starting point: without the customer on the server there would be no match to
    // offer.
    ASSERT_EQ(onServer.size(), 1);
    openPage();

    ASSERT_TRUE(press(QStringLiteral("pend.again.%1").arg(customer)));
    ASSERT_TRUE(waitForDialog());
    const auto asked = dialogs().asked().last();
    EXPECT_EQ(asked.kind, "choose");
    EXPECT_TRUE(asked.title.contains("عميل محجوز للصفحة")) << asked.title.toStdString();
    EXPECT_TRUE(asked.title.contains("0555000333"));
    ASSERT_EQ(asked.options, (QStringList{"Yes, use that customer", "No, send it as a new customer"}));
    // Takes the existing customer, so the queued one is settled without another AddCustomer
    // creating a copy.
    answer(asked.options.first());
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().title, "Sync");
    answer();

    EXPECT_EQ(customersNamed("عميل محجوز للصفحة").size(), 1) << "no second customer";
    const auto sales = documentsTagged("held-customer-page");
    ASSERT_EQ(sales.size(), 1);
    // The sale was queued with the temporary negative account, and it has to arrive with the
    // account of the matched customer.
    EXPECT_EQ(sales[0].value("GetCSAID").toInteger(), onServer[0].value("Aid").toInteger());
    EXPECT_FALSE(stored(customer) || stored(sale));
}

TEST_F(PendingScreen, PicturesOfTheQueueWithAHeldSale)
{
    const qint64 held = queueSale("picture-held");
    // The script counts requests, so this sale is synced alone, before the others are queued; an
    // earlier operation would shift the reset to another request.
    server.scriptNth(2, fake::Answer::resetBeforeHeaders());
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(held)->outcomeUnknown());
    const qint64 taxed = queueSale("picture-tax");
    // Written straight to the store with two attempts, which gives the picture a refused card
    // without another sync.
    refuse(taxed, taxRefusal, 2);
    queueVoucher(7, "picture-voucher");
    queueCustomer("مؤسسة النور للتجارة");
    for (const QString lang : {"ar", "en"}) {
        useLang(lang);
        auto *page = openPage();
        EXPECT_EQ(page->layoutDirection(), lang == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
        savePicture("shell", "pending");
        widgets::pop(page);
        ASSERT_TRUE(opened->wait());
    }
}

// The server saved the voucher and refused to post it: the card says so and offers "post",
// which posts it without saving it a second time.
TEST_F(PendingScreen, AVoucherSavedAndNotPostedIsPostedFromItsCardWithoutASecondSave)
{
    const qint64 voucher = queueVoucher(7, "saved-not-posted");
    const qint64 sale = queueSale("plain-sale");
    // The voucher's save goes through and the posting is refused. The sale is refused as well, so
    // it stays in the queue as a card to compare with.
    server.script("Documents/PostTakePay", fake::Answer::refusal("الفترة مقفلة"));
    server.script("Documents/SaveDataInvoice", fake::Answer::refusal("الحساب موقوف"));
    runTask(SyncService::trySync());
    ASSERT_TRUE(stored(sale));
    ASSERT_TRUE(stored(voucher));
    // The server did answer, so the voucher is not held: its card offers posting and not sending
    // again.
    EXPECT_FALSE(stored(voucher)->outcomeUnknown());
    EXPECT_TRUE(stored(voucher)->lastError->contains(QStringLiteral("الفترة مقفلة")));
    openPage();
    EXPECT_TRUE(view()->cardOf(voucher).post);
    EXPECT_FALSE(view()->cardOf(voucher).sendAgain);
    EXPECT_FALSE(view()->cardOf(sale).post);

    ASSERT_TRUE(press(QStringLiteral("pend.post.%1").arg(voucher)));
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(dialogs().asked().last().title, "Sync");
    answer();
    // Counted over the whole test, so this one save is the one from the first sync and the button
    // added none.
    EXPECT_EQ(server.countOf("Documents/SaveDataTakePay"), 1) << "saved once";
    const auto vouchers = documentsTagged("saved-not-posted");
    ASSERT_EQ(vouchers.size(), 1);
    EXPECT_TRUE(vouchers[0].value("Posted").toBool());
    // The plain sale is gone too, so pressing "post" on the voucher also sent what else was
    // waiting in the queue.
    ASSERT_TRUE(waitUntil([&] { return shownIds().isEmpty(); }));
}
