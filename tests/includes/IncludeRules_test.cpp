/*
 * Checks IncludeRules against small source trees written to a temporary folder, whose files hold
 * nothing but include lines. One test builds a tree that uses the allowed forms and expects no
 * report. The others plant one forbidden include or one loop of folders per tree and expect
 * exactly one line, so a second rule firing on the same tree fails them too. Most also look for a
 * fragment of the message.
 */
#include "IncludeRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

using testing::HasSubstr;

namespace {

// A small source tree: each file with the include lines it holds.
class Tree {
public:
    // Each include string brings its own quotes or angle brackets and is written as it stands. An
    // empty list still makes a file, which matters because a quoted include resolves only to a
    // file that exists.
    Tree(std::initializer_list<std::pair<QString, QStringList>> files)
    {
        for (const auto &[path, includes] : files) {
            const QString full = dir_.filePath(path);
            // QFile doesn't create missing folders, so the path must be there before open.
            QDir().mkpath(QFileInfo(full).path());
            QFile file(full);
            file.open(QIODevice::WriteOnly);
            for (const QString &include : includes)
                file.write(("#include " + include + "\n").toUtf8());
        }
    }

    QStringList broken() const
    {
        // With no names from this folder, a plain QWidget or qwidget.h include would go unnoticed;
        // only paths that begin with QtWidgets are recognised without it.
        return IncludeRules(dir_.path(), IncludeRules::widgetHeadersIn(QStringLiteral(QEL_QT_WIDGETS_HEADERS))).check();
    }

private:
    QTemporaryDir dir_;
};

std::string joined(const QStringList &lines) { return lines.join('\n').toStdString(); }

}

TEST(IncludeRules, TheLayersAsTheyAreMeantHold)
{
    // Less obvious includes that hold: PosDeskState.h serves PosDeskboardPage.cpp, whose name
    // begins with PosDesk; CartMath.h begins with no screen's name, so all of sales shares it;
    // SerialPreset.h is open to stock because the public PosLaunch.h includes it. Sales and stock
    // include each other without a cycle, since both count as the folder ui/pages.
    const Tree tree{
        {"core/L.h", {"<QString>"}},
        {"net/Api.h", {"\"core/L.h\"", "<QNetworkReply>"}},
        {"data/Data.h", {"\"net/Api.h\"", "\"core/L.h\""}},
        {"print/Engine.cpp", {"\"data/Data.h\"", "<QPrinter>"}},
        {"ui_kit/Theme.h", {"\"core/L.h\"", "<QWidget>"}},
        {"ui/Grid.h", {"\"ui_kit/Theme.h\"", "\"data/Data.h\"", "<QtWidgets/QTableView>"}},
        {"ui/pages/sales/PosPage.h", {"\"ui/Grid.h\""}},
        {"ui/pages/sales/PosPage.cpp", {"\"PosPage.h\"", "\"PosState.h\"", "\"CartMath.h\""}},
        {"ui/pages/sales/PosState.h", {"\"data/Data.h\""}},
        {"ui/pages/sales/PosDeskboardPage.h", {"\"PosDeskState.h\""}},
        {"ui/pages/sales/PosDeskboardPage.cpp", {"\"PosDeskboardPage.h\"", "\"PosDeskState.h\""}},
        {"ui/pages/sales/PosDeskState.h", {}},
        {"ui/pages/sales/CartMath.h", {}},
        {"ui/pages/sales/VoucherPage.h", {}},
        {"ui/pages/sales/VoucherPage.cpp", {"\"CartMath.h\"", "\"ui/pages/stock/SerialPage.h\""}},
        {"ui/pages/stock/SerialPage.h", {}},
        {"ui/pages/stock/SerialPage.cpp",
         {"\"ui/pages/sales/PosPage.h\"", "\"ui/pages/sales/PosLaunch.h\"", "\"ui/pages/sales/SerialPreset.h\""}},
        {"ui/pages/sales/PosLaunch.h", {"\"ui/pages/sales/SerialPreset.h\""}},
        {"ui/pages/sales/SerialPreset.h", {}},
        {"ui/pages/vouchers/TakePayPageState.cpp", {"\"ui/pages/orvane/OrvaneJobs.h\""}},
        {"ui/pages/orvane/OrvaneJobs.h", {"\"ui/pages/orvane/OJob.h\""}},
        {"ui/pages/orvane/OJob.h", {}},
        {"AppRoot.cpp", {"\"ui/pages/sales/PosPage.h\"", "\"ui/Grid.h\""}},
    };
    EXPECT_THAT(tree.broken(), testing::IsEmpty()) << joined(tree.broken());
}

TEST(IncludeRules, ServicesNeverReachTheWidgetsOrTheScreens)
{
    struct Case {
        const char *name;
        QString file;
        QString include;
        const char *rule;
    } cases[] = {
        {"a widget class header", "print/DocPrinter.cpp", "<QWidget>", "must not use QtWidgets"},
        {"a widget header by its module", "data/Data.cpp", "<QtWidgets/QLabel>", "must not use QtWidgets"},
        {"the whole widgets module", "sync/Sync.cpp", "<QtWidgets>", "must not use QtWidgets"},
        {"the lower-case header", "native/Geo.cpp", "<qwidget.h>", "must not use QtWidgets"},
        {"a file of ui", "core/L.cpp", "\"ui/OrvaneMode.h\"", "must not include the screens' layers"},
        {"a file of the kit", "export/Xlsx.cpp", "\"ui_kit/Theme.h\"", "must not include the screens' layers"},
        {"a screen", "session/AppSession.cpp", "\"ui/pages/sales/PosPage.h\"", "must not include the screens' layers"},
    };
    for (const Case &c : cases) {
        // The three targets exist in each tree, because a quoted include that doesn't resolve has
        // an empty target and breaks no layer rule.
        const Tree tree{{c.file, {c.include}},
                        {"ui/OrvaneMode.h", {}},
                        {"ui_kit/Theme.h", {}},
                        {"ui/pages/sales/PosPage.h", {}}};
        const QStringList broken = tree.broken();
        // The assert leaves the test on failure, so broken[0] is never read from an empty list;
        // the cases after it don't run then.
        ASSERT_EQ(broken.size(), 1) << c.name << "\n" << joined(broken);
        EXPECT_THAT(broken[0].toStdString(), HasSubstr(c.rule)) << c.name;
        EXPECT_THAT(broken[0].toStdString(), HasSubstr(c.file.toStdString())) << c.name;
    }
}

TEST(IncludeRules, TheKitNeverReachesUiOrTheScreens)
{
    // HomePage.h is a public header, so the rule on private screen files stays silent and only the
    // kit rule reports.
    for (const QString &include : {QString("\"ui/Widgets.h\""), QString("\"ui/pages/shell/HomePage.h\"")}) {
        const Tree tree{{"ui_kit/Card.cpp", {include}}, {"ui/Widgets.h", {}}, {"ui/pages/shell/HomePage.h", {}}};
        const QStringList broken = tree.broken();
        ASSERT_EQ(broken.size(), 1) << include.toStdString() << "\n" << joined(broken);
        EXPECT_THAT(broken[0].toStdString(), HasSubstr("the kit must not include ui"));
    }
}

TEST(IncludeRules, AScreenReachesAnotherOnlyThroughItsPublicHeader)
{
    struct Case {
        const char *name;
        QString file;
        QString include;
    } cases[] = {
        {"another area's state", "ui/pages/stock/TransferPage.cpp", "\"ui/pages/sales/PosState.h\""},
        {"another screen's state in the same area", "ui/pages/sales/VoucherPage.cpp", "\"PosState.h\""},
        {"another area's shared helper", "ui/pages/stock/TransferPage.cpp", "\"ui/pages/sales/CartMath.h\""},
        {"a state named shorter than its screen", "ui/pages/sales/VoucherPage.cpp", "\"PosDeskState.h\""},
    };
    for (const Case &c : cases) {
        // PosPage.h includes PosState.h here, which would open any other file of the screens to
        // all of them; a state stays closed even so. No public header includes CartMath.h, so it
        // stays within sales.
        const Tree tree{{c.file, {c.include}},
                        {"ui/pages/stock/TransferPage.h", {}},
                        {"ui/pages/sales/VoucherPage.h", {}},
                        {"ui/pages/sales/PosPage.h", {"\"ui/pages/sales/PosState.h\""}},
                        {"ui/pages/sales/PosState.h", {}},
                        {"ui/pages/sales/CartMath.h", {}},
                        {"ui/pages/sales/PosDeskboardPage.h", {"\"PosDeskState.h\""}},
                        {"ui/pages/sales/PosDeskState.h", {}}};
        const QStringList broken = tree.broken();
        ASSERT_EQ(broken.size(), 1) << c.name << "\n" << joined(broken);
        EXPECT_THAT(broken[0].toStdString(), HasSubstr("another screen's state or private file")) << c.name;
    }
}

TEST(IncludeRules, FoldersThatIncludeEachOtherAreACycleNamedByItsIncludes)
{
    // The files form no loop: SafeText.cpp leads to Api.h, then to L.h, and ends there. The loop
    // is between the folders, core to net and back, and both steps share one line.
    const Tree twoWay{{"core/SafeText.cpp", {"\"net/Api.h\""}}, {"net/Api.h", {"\"core/L.h\""}}, {"core/L.h", {}}};
    const QStringList broken = twoWay.broken();
    ASSERT_EQ(broken.size(), 1) << joined(broken);
    EXPECT_THAT(broken[0].toStdString(), HasSubstr("core → net (core/SafeText.cpp → net/Api.h)"));
    EXPECT_THAT(broken[0].toStdString(), HasSubstr("net → core (net/Api.h → core/L.h)"));

    // Core reaches itself through data and net. The first path marks all three as reported, so the
    // loop isn't listed again from data or net.
    const Tree threeWay{{"core/L.cpp", {"\"data/Store.h\""}},
                        {"data/Store.h", {"\"net/Json.h\""}},
                        {"net/Json.h", {"\"core/Errors.h\""}},
                        {"core/Errors.h", {}}};
    ASSERT_EQ(threeWay.broken().size(), 1) << joined(threeWay.broken());
    EXPECT_THAT(threeWay.broken()[0].toStdString(), HasSubstr("data → net"));

    // ui/pages counts as a folder apart from ui, so this is a loop of two. No layer rule bars ui
    // from a screen's public header, which leaves the cycle as the single line.
    const Tree throughTheScreens{{"ui/Grid.cpp", {"\"ui/pages/shell/HomePage.h\""}},
                                 {"ui/pages/shell/HomePage.h", {"\"ui/Grid.h\""}},
                                 {"ui/Grid.h", {}}};
    ASSERT_EQ(throughTheScreens.broken().size(), 1) << joined(throughTheScreens.broken());
}
