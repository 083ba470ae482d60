/*
 * Each listed page is built while its next body build is set to throw, and the test checks that
 * the page then shows a warning row and that its remaining controls still work. A table row
 * supplies the page's factory, its language, the control to click and what that click should bring
 * up. The shared test sets the language and the failure before calling the factory, opens the
 * page, reads the warning from its body, and finally clicks. Rows without a control end after the
 * warning and the saved picture.
 */
#include "core/Errors.h"
#include "core/L.h"
#include "data/Data.h"
#include "support/CrashEntries.h"
#include "support/RunTask.h"
#include "support/ScreenTest.h"
#include "ui/PageHeader.h"
#include "ui/RorodPage.h"
#include "ui/safety_net.h"
#include "ui/pages/sales/AccountPickerPage.h"
#include "ui/pages/sales/CustomersPage.h"
#include "ui/pages/sales/PosPage.h"
#include "ui/pages/shell/LoginPage.h"
#include "ui/pages/shell/MainPage.h"
#include "ui/pages/shell/ModePage.h"
#include "ui/pages/shell/NetLogPage.h"
#include "ui/pages/shell/PendingOpsPage.h"
#include "ui/pages/shell/StartFailedPage.h"
#include "ui/pages/shell/SyncLogPage.h"
#include "ui/pages/shell/ThemePage.h"
#include "ui/pages/stock/SerialFormPage.h"
#include "ui/pages/stock/TransferPage.h"
#include "ui/pages/vouchers/TakePayPage.h"
#include "ui_kit/TextBlock.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A page whose body throws while it is built, and what of it still works.
struct BrokenPage {
    const char *name;
    const char *area;
    const char *lang;
    // A plain function pointer, so both free functions and lambdas without captures fit. It is
    // called inside the test, after the failure has been set, and has to return a RorodPage
    // because warningIn casts to that type unchecked.
    QWidget *(*make)();
    // Clicked once the page stands; empty when nothing but the body is there.
    const char *control;
    // Shown by that click; empty when the click closes the page.
    const char *shows = "";
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter;
// without it a failing row would be printed as raw bytes.
void PrintTo(const BrokenPage &page, std::ostream *out) { *out << page.name << '-' << page.lang; }

QWidget *accountPicker()
{
    AccountPickerState::Args args;
    args.kind = QStringLiteral("cust");
    args.title = QStringLiteral("Customer");
    return new AccountPickerPage(args);
}

QWidget *serialForm()
{
    // The form needs a real row, so the list is read before the page is made. It must hold at
    // least one row, since first() may not be called on an empty list.
    const QList<SerialDashRow> rows = test_support::runTask(Data::serialDash(0));
    return new SerialFormPage(rows.first());
}

QWidget *startFailed()
{
    return new StartFailedPage(std::make_exception_ptr(StateError("no data folder")), []() -> QCoro::Task<> { co_return; });
}

// Name and language together must be unique, as the test names are made from them: the two "pos"
// rows differ by language alone.
const BrokenPage pages[] = {
    {"pos", "sales", "en", []() -> QWidget * { return new PosPage(22, 11, QStringLiteral("Sale")); }, "back"},
    {"pos", "sales", "ar", []() -> QWidget * { return new PosPage(22, 11, QStringLiteral("Sale")); }, "back"},
    {"takepay", "vouchers", "en", []() -> QWidget * { return new TakePayPage(7); }, "back"},
    {"takepay-orvane", "vouchers", "en", []() -> QWidget * { return new TakePayPage(7, std::nullopt, true); }, "back"},
    {"customers", "sales", "en", []() -> QWidget * { return new CustomersPage; }, "back"},
    {"accountpicker", "sales", "en", accountPicker, "pick.close"},
    {"netlog", "shell", "en", []() -> QWidget * { return new NetLogPage; }, "net.close"},
    {"synclog", "shell", "en", []() -> QWidget * { return new SyncLogPage; }, "back"},
    {"pending", "shell", "en", []() -> QWidget * { return new PendingOpsPage; }, "pend.report", "synclog.page"},
    {"main", "shell", "en", []() -> QWidget * { return new MainPage; }, "main.menu", "main.menu.popup"},
    {"login", "shell", "en", []() -> QWidget * { return new LoginPage; }, ""},
    {"mode", "shell", "en", []() -> QWidget * { return new ModePage; }, "back"},
    {"theme", "shell", "en", []() -> QWidget * { return new ThemePage; }, "back"},
    {"serialform", "stock", "en", serialForm, "back"},
    {"startfailed", "shell", "en", startFailed, ""},
    {"transfer", "stock", "en", []() -> QWidget * { return new TransferPage(0, 17, QStringLiteral("Vans")); }, "back"},
};

class BrokenParts : public test_support::ScreenTest, public testing::WithParamInterface<BrokenPage> {
protected:
    // The warning row's words, when the page's body is that row.
    static QString warningIn(const QWidget *page)
    {
        const QWidget *body = static_cast<const RorodPage *>(page)->body();
        // A body that was built normally gives an empty string, so the caller's search for the
        // warning words fails instead of matching ordinary page text.
        if (!body || body->objectName() != QStringLiteral("safe.error"))
            return {};
        QStringList texts;
        for (const TextBlock *text : body->findChildren<TextBlock *>())
            texts << text->text();
        return texts.join(u' ');
    }
};

}

TEST_P(BrokenParts, ABodyThatThrowsWhileBuiltShowsTheWarningRowAndTheRestOfThePageWorks)
{
    const BrokenPage &broken = GetParam();
    useLang(QString::fromLatin1(broken.lang));
    safety_net::breakNextBuildForTest();
    QWidget *page = broken.make();
    // Copied while the page surely exists, because the message at the end is made after a click
    // meant to close it.
    const QString pageName = page->objectName();
    auto opened = open(page);
    ASSERT_TRUE(waitUntil([&] { return top() == page; }));
    settle();

    ASSERT_NE(test_support::shown("safe.error"), nullptr);
    EXPECT_TRUE(warningIn(page).contains(L::t("err.part"))) << warningIn(page).toStdString();
    // The check above takes its expected words from the same lookup as the page, so it would pass
    // whatever the English wording was; this literal pins it down.
    if (QString::fromLatin1(broken.lang) == QStringLiteral("en")) {
        EXPECT_TRUE(warningIn(page).contains("This part could not be shown"));
    }
    EXPECT_TRUE(test_support::crashLabels().contains("Framework"));
    savePicture(QString::fromLatin1(broken.area), QString::fromLatin1(broken.name) + QStringLiteral("-broken"));
    // Tests the first character, so "" means there is nothing to click. The login and startfailed
    // rows stop here.
    if (!*broken.control)
        return;
    ASSERT_TRUE(click(QString::fromLatin1(broken.control)));
    if (*broken.shows) {
        EXPECT_TRUE(waitFor(QString::fromLatin1(broken.shows)));
        return;
    }
    // With nothing to show, the click must end the page, which completes the pending result of
    // open().
    EXPECT_TRUE(opened.wait()) << pageName.toStdString() << " did not close";
}

INSTANTIATE_TEST_SUITE_P(Pages, BrokenParts, testing::ValuesIn(pages),
                         [](const testing::TestParamInfo<BrokenPage> &info) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // so "takepay-orvane" with "en" becomes "takepay_orvane_en".
                             std::string name = std::string(info.param.name) + '_' + info.param.lang;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
