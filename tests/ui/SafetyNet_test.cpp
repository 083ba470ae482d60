#include "core/Crash.h"
#include "core/L.h"
#include "support/CrashEntries.h"
#include "support/RunTask.h"
#include "support/ScreenLook.h"
#include "support/TempDataDir.h"
#include "support/Widgets.h"
#include "ui/PrimaryButton.h"
#include "ui/safety_net.h"
#include "ui_kit/TextBlock.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(SafetyNet, APartThatThrowsWhileBuiltIsReplacedByTheWarningRowAndTheRestWorks)
{
    test_support::TempDataDir dir;
    test_support::useLook("ar", "teal");
    int notices = 0;
    Crash::notice = [&](std::exception_ptr) { ++notices; };
    QWidget screen;
    auto *column = new QVBoxLayout(&screen);
    column->addWidget(safety_net::safeBuild([]() -> QWidget * { throw std::runtime_error("no rows"); }));
    auto *button = new PrimaryButton("Save", "save");
    int saves = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++saves; });
    column->addWidget(safety_net::safeBuild([button] { return button; }));
    screen.resize(500, 300);
    screen.show();

    QWidget *part = test_support::shown("safe.error");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->layoutDirection(), Qt::RightToLeft);
    bool worded = false;
    for (const TextBlock *text : part->findChildren<TextBlock *>())
        worded = worded || text->text() == L::t("err.part");
    EXPECT_TRUE(worded);
    EXPECT_FALSE(part->findChild<TextBlock *>()->text().contains("no rows")) << "no details in the row";
    EXPECT_EQ(test_support::crashLabels(), QStringList({"Framework"}));
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(test_support::click("save"));
    EXPECT_EQ(saves, 1);
}
