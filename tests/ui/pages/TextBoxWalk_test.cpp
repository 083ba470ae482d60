/*
 * Finds the text boxes of many screens and types into them while server answers are still
 * arriving, to prove that a late answer neither rebuilds a box, takes its keyboard focus nor
 * changes its text. Each screen is opened twice: discover lists the boxes as names or tree paths
 * once loading has ended, then walk reopens the screen with delayed answers and finds each box
 * again by that place. The server's request list and NetLog are compared to tell how many answers
 * are still due, so walk clears them together. The last test checks that scanner bursts and
 * ordinary typing are told apart.
 */
#include "data/Data.h"
#include "fake_server/Answer.h"
#include "net/NetLog.h"
#include "scan/ScanTargets.h"
#include "session/AppSession.h"
#include "support/SimGeo.h"
#include "ui/pages/sales/CustomersPage.h"
#include "ui/pages/sales/DailyMovesPage.h"
#include "ui/pages/sales/ItemBalancePage.h"
#include "ui/pages/sales/LedgerPage.h"
#include "ui/pages/sales/PosPage.h"
#include "ui/pages/service/SrvSignPage.h"
#include "ui/pages/service/SrvVisitPage.h"
#include "ui/pages/service/SrvVisitsPage.h"
#include "ui/pages/service/VisitsPage.h"
#include "ui/pages/shell/LoginPage.h"
#include "ui/pages/shell/SettingsPage.h"
#include "ui/pages/stock/SerialDashboardPage.h"
#include "ui/pages/stock/SerialFormPage.h"
#include "ui/pages/stock/SerialReportPage.h"
#include "ui/pages/stock/StockCountPage.h"
#include "ui/pages/stock/ScreenDriver.h"
#include "ui/pages/stock/StockSession.h"
#include "ui/pages/stock/TransferListPage.h"
#include "ui/pages/stock/TransferPage.h"
#include "ui/pages/vouchers/OpenInvoices.h"
#include "ui/pages/vouchers/TakePayPage.h"
#include "ui/widgets.h"
#include "RorodApp.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QTimeEdit>
#include <QValidator>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>

using namespace test_support;

namespace {

// How the walk opens a screen: the page whose boxes it walks, shown on top.
using Opener = std::function<QWidget *()>;

struct Screen {
    const char *name;
    // Called twice in a walk, once to list the boxes and once to type, so it has to make a new
    // page each time.
    Opener open;
    // Steps a user takes once the screen shows, to bring out more boxes (a line in the cart, the checkout).
    std::function<void(QWidget *)> then = {};
    // Values some boxes need: an amount large enough for the boxes typed after it.
    QHash<QString, QString> values = {};
};

bool isTextBox(const QWidget *w)
{
    if (!w->isVisible() || !w->isEnabled())
        return false;
    // The inner line edit of a spin box is left out because the spin box itself counts as the box.
    // One inside a combo box is left out too, and the combo box is not counted either.
    if (auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(w->parentWidget())
               && !qobject_cast<QComboBox *>(w->parentWidget());
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    return false;
}

// Whether a click on the box, scrolled into view, reaches it: a panel over it (the checkout) hides it.
bool reachable(QWidget *box)
{
    // Goes through every scroll area around the box, innermost first, since a box in nested areas
    // can be scrolled out of sight in more than one of them.
    for (QWidget *up = box->parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->widget() && area->widget()->isAncestorOf(box))
            area->ensureWidgetVisible(box);
    // Delivers pending layout requests now, so that the position taken below is the one after
    // scrolling.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *window = box->window();
    // childAt gives the deepest visible child at that point, which for a spin box may be its inner
    // line edit; a descendant of the box therefore counts as the box. It gives null when the
    // centre lies outside the window or over no child.
    const QWidget *under = window->childAt(box->mapTo(window, box->rect().center()));
    return under && (under == box || box->isAncestorOf(under));
}

// Depth first in child order, so the same tree gives the same sequence. It does not go below a
// text box, and it skips child windows such as dialogs.
void collect(QWidget *under, QList<QWidget *> &found)
{
    for (QObject *child : under->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (isTextBox(w)) {
            if (reachable(w))
                found << w;
            continue;
        }
        collect(w, found);
    }
}

// A box's identifier, or its place in the tree below the page when it has none.
QString placeOf(QWidget *box, QWidget *page)
{
    if (!box->objectName().isEmpty())
        return box->objectName();
    QStringList steps;
    // Each step is the class name and the number of earlier siblings of exactly that class. With
    // children QLabel, QLineEdit, QLineEdit, the last one gives "QLineEdit[1]", and inside a first
    // QFrame the whole path is "QFrame[0]/QLineEdit[1]".
    for (QWidget *w = box; w && w != page; w = w->parentWidget()) {
        const QWidget *up = w->parentWidget();
        int index = 0;
        for (QObject *sibling : up->children()) {
            if (sibling == w)
                break;
            if (sibling->metaObject() == w->metaObject())
                ++index;
        }
        steps.prepend(QStringLiteral("%1[%2]").arg(QString::fromLatin1(w->metaObject()->className())).arg(index));
    }
    return steps.join(u'/');
}

QWidget *boxAt(QWidget *page, const QString &place)
{
    // The search is made afresh on each call because a late answer may have replaced the widgets.
    // A box that is hidden, disabled, read-only or covered is not collected, so the result is then
    // null.
    QList<QWidget *> boxes;
    collect(page, boxes);
    for (QWidget *box : boxes)
        if (placeOf(box, page) == place)
            return box;
    return nullptr;
}

// Why the walk did not find the box again: what the page holds under its name now.
QString whyNot(QWidget *page, const QString &place)
{
    // The place is looked up as an object name, so a box known by its tree path is reported as
    // gone whatever became of it.
    auto *named = page ? page->findChild<QWidget *>(place) : nullptr;
    if (!named)
        return QStringLiteral("gone");
    if (!named->isVisible())
        return QStringLiteral("hidden");
    if (!named->isEnabled())
        return QStringLiteral("disabled");
    if (auto *line = qobject_cast<QLineEdit *>(named); line && line->isReadOnly())
        return QStringLiteral("read-only");
    // Reached by elimination: the widget exists, is visible and enabled, and is not a read-only
    // line edit.
    return QStringLiteral("covered");
}

QString textOf(QWidget *box)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
        return spin->text();
    if (auto *text = qobject_cast<QTextEdit *>(box))
        return text->toPlainText();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        return plain->toPlainText();
    return QString();
}

// What is typed: a number where the box takes only numbers, else letters of three scripts.
QString valueFor(QWidget *box)
{
    // Digits without a separator, two for the hour and two for the minute; shownAfter turns them
    // into the displayed form.
    if (qobject_cast<QTimeEdit *>(box))
        return QStringLiteral("0930");
    // The candidates go from most to least demanding. A validator for whole numbers from 0 to 99
    // refuses "12.5" and "125" and accepts "12". The loop variable is a copy because validate may
    // change the string it is given. If none is acceptable, the mixed letters below are used.
    if (auto *line = qobject_cast<QLineEdit *>(box); line && line->validator())
        for (QString v : {QStringLiteral("12.5"), QStringLiteral("125"), QStringLiteral("12")}) {
            int at = 0;
            if (line->validator()->validate(v, at) == QValidator::Acceptable)
                return v;
        }
    return QString::fromUtf8("Ab ج7é");
}

QString shownAfter(QWidget *box, const QString &value)
{
    // A time box shows its own format, so "0930" is expected back as "09:30" when the format is
    // "HH:mm".
    if (auto *time = qobject_cast<QTimeEdit *>(box))
        return QTime::fromString(value, QStringLiteral("hhmm")).toString(time->displayFormat());
    return value;
}

bool holds(const QWidget *box)
{
    // Focus can sit on a child, as with the line edit inside a spin box, so a focused descendant
    // counts as the box holding the keyboard.
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == box || box->isAncestorOf(focus));
}

class TextBoxWalk : public StockScreenTest {
protected:
    void SetUp() override
    {
        StockScreenTest::SetUp();
        geo = SimGeo::install();
        quietSync();
    }

    // Answers the server has given that the program has not had yet.
    int inFlight() const { return int(server.requests().size()) - int(NetLog::snapshot().size()); }
    // Lets the next late answer land, when one is on its way.
    void oneAnswer() const
    {
        // The size is read before waiting, so the next entry in the log ends the wait. With
        // nothing on its way the call returns at once, and after five seconds typing goes on
        // without a failure.
        const qsizetype had = NetLog::snapshot().size();
        if (inFlight() > 0)
            waitUntil([&] { return NetLog::snapshot().size() > had || inFlight() <= 0; }, std::chrono::seconds(5));
    }

    QWidget *openPage(QWidget *page)
    {
        opened.emplace(open(page));
        EXPECT_TRUE(waitUntil([this, page] { return top() == page; }));
        return page;
    }

    void close(QWidget *page)
    {
        // The login page is the root of the stack and was not pushed onto it, so it is replaced by
        // an empty widget instead of being popped.
        if (auto *login = qobject_cast<LoginPage *>(page)) {
            Q_UNUSED(login);
            host.setRoot(new QWidget);
        } else if (page) {
            widgets::pop(page);
        }
        // Answers still due are awaited so that they do not fall into the next screen's run, and
        // then the deferred deletes are carried out.
        waitUntil([this] { return inFlight() <= 0; }, std::chrono::seconds(5));
        flushDeletes();
    }

    // The boxes of the screen once its loads have ended, in the order of the tree.
    QStringList discover(const Screen &screen)
    {
        // No delays are scripted yet at this point. The loads are awaited both before and after
        // the extra steps, because those steps can start requests of their own.
        QPointer<QWidget> page = screen.open();
        waitUntil([this] { return inFlight() <= 0; }, std::chrono::seconds(5));
        settle();
        if (screen.then)
            screen.then(page);
        waitUntil([this] { return inFlight() <= 0; }, std::chrono::seconds(5));
        settle();
        QList<QWidget *> boxes;
        collect(page, boxes);
        QStringList places;
        for (QWidget *box : boxes)
            places << placeOf(box, page);
        // The widgets end with the page, which is why places and not pointers are handed back.
        close(page);
        return places;
    }

    // Types into the box key by key; after the first key a late answer lands. The fault, or empty.
    QString typeWhileAnswered(QWidget *box, const QString &value)
    {
        // Becomes null when the widget is deleted, which is how a rebuilt box is noticed even if
        // the new one looks the same.
        const QPointer<QWidget> kept(box);
        if (!clickThrough(box) || !holds(box))
            return QStringLiteral("a click did not give it the keyboard");
        // Selects what the box already holds, so that the first key replaces it and the final
        // comparison sees the typed value alone.
        press(box->window(), Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < value.size(); ++i) {
            typeKeys(value.mid(i, 1));
            // The answer lands with one key typed and the rest to come, the moment at which a
            // reload that rebuilds the form would do harm.
            if (i == 0)
                oneAnswer();
            if (!kept)
                return QStringLiteral("was built again after key %1").arg(i + 1);
            if (!holds(kept))
                return QStringLiteral("lost the keyboard after key %1").arg(i + 1);
        }
        // Work that starts after the last key also gets its chance to replace the box or its text
        // before the final checks.
        settle();
        if (!kept)
            return QStringLiteral("was built again after the typing");
        const QString expected = shownAfter(kept, value);
        if (textOf(kept) != expected)
            return QStringLiteral("holds \"%1\", not \"%2\"").arg(textOf(kept), expected);
        return QString();
    }

    // Opens the screen with its loads answering late and types into every box found before.
    void walk(const Screen &screen)
    {
        // Has to come before the delays are scripted, so that the listing pass sees the finished
        // screen.
        const QStringList places = discover(screen);
        for (int n = 0; n < 12; ++n)
            server.scriptNth(n, fake::Answer::delayed(120 + 40 * n));
        // The two are emptied together because inFlight subtracts the size of one from the other:
        // three requests and one log entry mean two answers due.
        server.clearRequests();
        NetLog::clear();
        // Unlike in discover, the loads are not awaited here; typing is meant to start while they
        // run.
        QPointer<QWidget> page = screen.open();
        if (screen.then)
            screen.then(page);
        QStringList typed;
        for (const QString &place : places) {
            QWidget *box = nullptr;
            // Looks again on each poll, as a box may not exist until a late answer has built it,
            // and the page itself may be gone.
            waitUntil([&] { return page && (box = boxAt(page, place)) != nullptr; });
            if (!box && whyNot(page, place) == QStringLiteral("read-only")) {
                // The screen's own data took the box from the user meanwhile; nothing to type into.
                typed << place + QStringLiteral(" (read-only when typed)");
                continue;
            }
            // A missing box is recorded as a failure, but the walk goes on so that one run reports
            // on the others as well.
            if (!box) {
                ADD_FAILURE() << screen.name << ": the box " << place.toStdString() << " was found but not typed into ("
                              << whyNot(page, place).toStdString() << ")";
                continue;
            }
            const QString value = screen.values.value(place, valueFor(box));
            const QString fault = typeWhileAnswered(box, value);
            EXPECT_TRUE(fault.isEmpty()) << screen.name << ": " << place.toStdString() << " " << fault.toStdString();
            typed << place + (fault.isEmpty() ? QString() : QStringLiteral(" (") + fault + u')');
        }
        std::cout << "walk " << screen.name << ": " << (typed.isEmpty() ? "no text box" : typed.join(", ").toStdString())
                  << std::endl;
        // The next screen's listing pass must start without the leftover delays.
        server.clearScripts();
        close(page);
    }

    // The demo administrator allocating receipts by hand, as the voucher's pay boxes need.
    void allocateByHand()
    {
        // The qualified name reaches the support function; unqualified, it would resolve to this
        // member. The sign-in follows so that the session begins with the server already changed.
        test_support::allocateByHand(server);
        signInAs("admin", "1234");
    }

    Picked customer() const { return Picked{12041, 541, QStringLiteral("C541 — shop"), std::nullopt, std::nullopt, 0}; }

    // A scan, again until its line shows: a page still opening ignores codes.
    void scanned(const QString &code, const QString &line)
    {
        // The code is delivered again after each half second without the line, until the line
        // shows or the outer wait gives up.
        EXPECT_TRUE(waitUntil([&] {
            runTask(ScanTargets::deliver(code));
            return waitFor(line, std::chrono::milliseconds(500));
        })) << code.toStdString();
    }

    std::shared_ptr<SimGeo> geo;
};

TEST_F(TextBoxWalk, SalesScreensKeepEveryBoxAndWhatIsTypedInIt)
{
    // The first two entries open the same page. With the checkout open, the boxes it covers fail
    // the reachable test, so the second entry concerns those left in reach.
    const Screen screens[] = {
        {"point of sale", [this] { return openPage(new PosPage(22, 11, QStringLiteral("Sale"))); },
         [this](QWidget *) { scanned(QStringLiteral("IT-1001"), QStringLiteral("pos.qty.0")); }},
        {"checkout", [this] { return openPage(new PosPage(22, 11, QStringLiteral("Sale"))); },
         [this](QWidget *) {
             // The checkout is opened with a line in the cart, so the scan comes first; each click
             // or listing then waits for its target to exist.
             scanned(QStringLiteral("IT-1001"), QStringLiteral("pos.qty.0"));
             waitFor("pos.save");
             click("pos.save");
             waitFor("chk.note");
         }},
        {"customers", [this] { return openPage(new CustomersPage); }},
        {"statement", [this] { return openPage(new LedgerPage(LedgerState::Args{.aid = 12041, .accName = QStringLiteral("C541")})); }},
        {"item balances", [this] { return openPage(new ItemBalancePage); }},
        {"daily movements", [this] { return openPage(new DailyMovesPage); }},
    };
    for (const Screen &screen : screens)
        walk(screen);
}

TEST_F(TextBoxWalk, VouchersInBothLayoutsKeepEveryBoxAndWhatIsTypedInIt)
{
    // Both invoices belong to the account that customer() returns and must exist before the
    // voucher opens. They leave 120.5 and 70, together 190.5; the 150 typed as the amount is more
    // than the first and less than both.
    for (const auto &[id, date, remaining] : {std::tuple{9001, "2026-02-01", 120.5}, {9002, "2026-02-10", 70.0}})
        addOpenInvoice(server, 12041, id, date, remaining);
    allocateByHand();
    const Screen screens[] = {
        {"voucher", [this] { return openPage(new TakePayPage(7, customer())); },
         [this](QWidget *) { waitFor("tp.inv.pay.0.1", std::chrono::seconds(3)); },
         {{QStringLiteral("tp.amount.0"), QStringLiteral("150")}}},
        {"voucher, Orvane layout", [this] { return openPage(new TakePayPage(7, customer(), true)); }},
    };
    for (const Screen &screen : screens)
        walk(screen);
}

TEST_F(TextBoxWalk, StockScreensKeepEveryBoxAndWhatIsTypedInIt)
{
    const Screen screens[] = {
        {"transfers", [this] { return openPage(new TransferListPage); }},
        {"transfer", [this] { return openPage(new TransferPage(0, 17, QStringLiteral("Vans"))); },
         [this](QWidget *) { scanned(QStringLiteral("IT-1001"), QStringLiteral("trn.qty.0")); }},
        {"stock count", [this] { return openPage(new StockCountPage); },
         [this](QWidget *) { scanned(QStringLiteral("IT-1001"), QStringLiteral("jr.qty.1001")); }},
        {"serial numbers", [this] { return openPage(new SerialDashboardPage); }},
        {"serial report", [this] { return openPage(new SerialReportPage); }},
        {"serial card",
         [this] {
             // Read again at each opening, and expected to give at least one row for the card.
             const QList<SerialDashRow> rows = runTask(Data::serialDash(0));
             return openPage(new SerialFormPage(rows.first()));
         }},
    };
    for (const Screen &screen : screens)
        walk(screen);
}

TEST_F(TextBoxWalk, VisitLoginAndSettingsScreensKeepEveryBoxAndWhatIsTypedInIt)
{
    // The array order is the walking order. Login stands last because opening it signs the session
    // out, which the screens before it rely on.
    const Screen screens[] = {
        {"visit", [this] { return openPage(new VisitsPage(true, customer())); }},
        {"service visits", [this] { return openPage(new SrvVisitsPage); }},
        {"service visit", [this] { return openPage(new SrvVisitPage(9101, QStringLiteral("Visit"))); }},
        {"service signature", [this] { return openPage(new SrvSignPage(QString())); }},
        {"settings", [this] { return openPage(new SettingsPage); }},
        {"login",
         [this]() -> QWidget * {
             // The page factory is set before the app becomes the root, so the app can use it for
             // a signed-out session. The page is then taken from the top of the stack, without
             // openPage.
             AppSession::signOut();
             RorodApp::loginPage = [] { return new LoginPage; };
             host.setRoot(new RorodApp);
             waitFor("login.btn");
             return top();
         }},
    };
    for (const Screen &screen : screens)
        walk(screen);
}

}

// The helpers against the wedge: a burst is a scan wherever the keyboard is; keys typed at a
// person's pace stay in the box, and Enter submits what it holds.
TEST_F(TextBoxWalk, AScannersBurstIsAScanAndKeysTypedStayInTheBox)
{
    auto *page = qobject_cast<StockCountPage *>(openPage(new StockCountPage));
    // A page that is still opening ignores codes, so the burst has to wait for this.
    ASSERT_TRUE(waitUntil([&] { return page->state().ready; }));
    // Puts the keyboard in the search box first, to show that the burst is recognised even there.
    ASSERT_TRUE(type("jr.search", "ab"));
    scan(QStringLiteral("IT-1001"));
    ASSERT_TRUE(waitFor("jr.qty.1001")) << "the burst was taken for a scan";

    ASSERT_TRUE(typeOver("jr.search", "zz-99"));
    EXPECT_EQ(find<QLineEdit>("jr.search")->text(), "zz-99") << "typed keys stay in the box";
    press(page->window(), Qt::Key_Return);
    const auto said = reply();
    ASSERT_TRUE(said) << "Enter submitted the box";
    EXPECT_EQ(said->body, "No item matches this code or name");
    // The one line is the scanned item; the unmatched search added nothing.
    EXPECT_EQ(page->state().lines.size(), 1);
}
