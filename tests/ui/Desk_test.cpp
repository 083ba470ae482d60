/*
 * Checks what the desktop does in place of a phone's dialling and sharing: a number goes to the
 * clipboard, and a file goes to an export folder and is then shown in the file manager. The
 * fixture puts a fake in place of the file manager and scripts the messages, with the data and
 * home folders being temporary. Tasks that end in a message are started, answered and only then
 * awaited, since waiting first would block on a message nobody closes. Others run straight
 * through, and failures come out of runTask as exceptions.
 */
#include "core/FileError.h"
#include "core/L.h"
#include "data/Settings.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDataDir.h"
#include "support/TempHome.h"
#include "sync/Completion.h"
#include "ui/Desk.h"
#include "ui/FileReveal.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using test_support::runTask;
using test_support::TempDataDir;
using test_support::TempHome;
using test_support::waitUntil;

namespace {

// The file manager: notes what it was asked to show, answers as told, and
// can hold its answer until the test lets it go.
class FakeReveal : public FileReveal {
public:
    QStringList shown;
    bool answer = true;
    // When null, the answer is given at once. Otherwise reveal records the path and then suspends
    // until this completes.
    std::shared_ptr<Completion> hold;

    QCoro::Task<bool> reveal(QString path) override
    {
        shown << path;
        if (hold) {
            // The local copy keeps the completion alive during the wait, even if the test replaces
            // or clears the member.
            const std::shared_ptr<Completion> wait = hold;
            co_await Completion::wait(wait);
        }
        co_return answer;
    }
};

// Hidden and system entries are included, so a temporary file left behind by saving would break
// the comparisons.
QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System); }

// A file that can't be opened looks like an empty one here, so tests compare with content that
// isn't empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        runTask(Settings::init());
        runTask(L::setLang(QStringLiteral("en")));
        Desk::useRevealForTest(reveal);
        Dialogs::use(dialogs);
        page->show();
    }

    // Closes the message the task is waiting on, the standard one; its title
    // and text, or nothing when none opened.
    std::optional<std::pair<QString, QString>> answerMessage()
    {
        // Nothing opening within the wait is reported as an empty result, and the caller's
        // assertion then stops the test before it reads the texts.
        if (!waitUntil([this] { return dialogs->waiting() > 0; }))
            return std::nullopt;
        // Copied before answering, because the answer lets the task run on and it may ask
        // something else.
        const test_support::ScriptedDialogs::Asked said = dialogs->asked().last();
        EXPECT_EQ(said.kind, "message");
        dialogs->answer();
        return std::make_pair(said.title, said.body);
    }

    bool nothingAsked() const { return dialogs->asked().isEmpty(); }

    TempDataDir dir;
    TempHome home;
    std::shared_ptr<FakeReveal> reveal = std::make_shared<FakeReveal>();
    std::shared_ptr<test_support::ScriptedDialogs> dialogs = std::make_shared<test_support::ScriptedDialogs>();
    // Held by pointer so that a test can destroy the page while a task is still using it.
    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
};

TEST_F(DeskTest, DialCopiesTheTrimmedNumberAndSaysSo)
{
    // The task runs at once up to the message, so the clipboard is already filled on the next
    // line.
    QCoro::Task<> dialing = Desk::dial(page.get(), QStringLiteral("  0551234567 \t"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0551234567");
    const auto said = answerMessage();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->first, "");
    EXPECT_EQ(said->second, "Number 0551234567 copied");
    runTask(std::move(dialing));
}

TEST_F(DeskTest, DialWithABlankNumberOrNoPageShowsNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    runTask(Desk::dial(page.get(), QStringLiteral("   ")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");

    // Without a page there is nowhere to show the message, but the number is still copied.
    runTask(Desk::dial(nullptr, QStringLiteral("0551234567")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0551234567");
    EXPECT_TRUE(nothingAsked());
}

TEST_F(DeskTest, ShareFileCreatesTheFolderReplacesTheFileAndRevealsIt)
{
    ASSERT_FALSE(QDir(home.exportFolder()).exists());
    const QString path = home.exportFolder() + "/count.xlsx";
    runTask(Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "first", QStringLiteral("Count")));
    runTask(Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "second", QStringLiteral("Count")));

    EXPECT_EQ(contentOf(path), "second");
    // One entry after two shares: the second replaced the first, and no helper file stayed behind.
    EXPECT_EQ(filesIn(home.exportFolder()), QStringList{"count.xlsx"});
    EXPECT_EQ(reveal->shown, (QStringList{path, path}));
    EXPECT_TRUE(nothingAsked());
}

// Names come from server data (a store's name or id).
TEST_F(DeskTest, ExportNamesNeverLeaveTheFolder)
{
    const QString longStem(300, u'x');
    const QString longArabic(300, QChar(0x0645));
    // Separators and other special characters become underscores, and dots or spaces at the end
    // are cut, with an underscore standing in when nothing is left. Reserved device names get a
    // leading underscore, whatever their case and even with a space before the extension; COM10
    // isn't one of them. Long names are cut to 200 bytes of UTF-8 and keep their extension: 195 +
    // 5 for x, but 97 * 2 + 5 = 199 for the two-byte letter, as 98 would give 201.
    const struct {
        QString given;
        QString saved;
    } names[] = {
        {QStringLiteral("../x"), QStringLiteral(".._x")},
        {QStringLiteral("../../../.bashrc"), QStringLiteral(".._.._.._.bashrc")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("a\\b.xlsx"), QStringLiteral("a_b.xlsx")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {QStringLiteral("CON"), QStringLiteral("_CON")},
        {QStringLiteral("con.xlsx"), QStringLiteral("_con.xlsx")},
        {QStringLiteral("LPT1 .xlsx"), QStringLiteral("_LPT1 .xlsx")},
        {QStringLiteral("COM10.xlsx"), QStringLiteral("COM10.xlsx")},
        {QStringView(u"x\0y.xlsx", 8).toString(), QStringLiteral("x_y.xlsx")},
        {QStringLiteral("store: 7?.xlsx"), QStringLiteral("store_ 7_.xlsx")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral(" name. . "), QStringLiteral("name")},
        {longStem + ".xlsx", QString(195, u'x') + ".xlsx"},
        {longArabic + ".xlsx", QString(97, QChar(0x0645)) + ".xlsx"},
    };
    for (const auto &n : names) {
        SCOPED_TRACE(n.given.toStdString());
        runTask(Desk::shareFile(page.get(), n.given, "bytes", QString()));
        EXPECT_TRUE(QFile::exists(home.exportFolder() + "/" + n.saved)) << filesIn(home.exportFolder()).join(" | ").toStdString();
        // A name that climbed out of the export folder would show up here as a second entry,
        // hidden files included.
        EXPECT_EQ(QDir(home.documents()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{"Qel Didov"});
        // Removed after its check, so the folder being empty at the end proves that no file was
        // saved under another name.
        QFile::remove(home.exportFolder() + "/" + n.saved);
    }
    EXPECT_TRUE(filesIn(home.exportFolder()).isEmpty());
}

TEST_F(DeskTest, ALinkInTheFolderPointingOutsideIsNotWrittenThrough)
{
    // Also creates the documents folder, which must exist for the path through ".." below to
    // resolve.
    QDir().mkpath(home.exportFolder());
    const QString outside = home.documents() + "/../outside.txt";
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("kept");
    target.close();
    ASSERT_TRUE(QFile::link(outside, home.exportFolder() + "/report.xlsx"));

    // The share is refused before anything is shown: the link's target keeps its content and the
    // file manager isn't called.
    EXPECT_THROW(runTask(Desk::shareFile(page.get(), QStringLiteral("report.xlsx"), "bytes", QString())), FileError);
    EXPECT_EQ(contentOf(outside), "kept");
    EXPECT_TRUE(reveal->shown.isEmpty());
}

TEST_F(DeskTest, WithoutAFileManagerTheUserIsToldWhereTheFileIs)
{
    reveal->answer = false;
    QCoro::Task<> sharing = Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "x", QStringLiteral("Stock count"));
    const auto said = answerMessage();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->first, "Stock count");
    // The path keeps its own direction inside the sentence.
    const QString path = QChar(L::LRI) + home.exportFolder() + "/count.xlsx" + QChar(L::PDI);
    EXPECT_EQ(said->second, "The file was saved to:\n" + path);
    runTask(std::move(sharing));
}

TEST_F(DeskTest, APageClosedMeanwhileStillGetsItsFileAndNoMessage)
{
    reveal->answer = false;
    reveal->hold = std::make_shared<Completion>();
    QCoro::Task<> sharing = Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "x", QString());
    // The task is suspended in the held reveal when its page is destroyed. The answer is false,
    // which would normally bring up the message with the path, so silence shows that the lost page
    // was noticed.
    page.reset();
    reveal->hold->complete(true);
    runTask(std::move(sharing));

    EXPECT_EQ(contentOf(home.exportFolder() + "/count.xlsx"), "x");
    EXPECT_EQ(reveal->shown.size(), 1);
    EXPECT_TRUE(nothingAsked());
}

TEST_F(DeskTest, TheFolderAndItsFilesAreTheUsersAloneWhateverTheUmask)
{
    // A mask of 0 removes no permission bits, so the modes measured below are the ones the code
    // sets itself. The mask belongs to the whole process and is put back before the expectations.
    const mode_t before = ::umask(0);
    const auto modeOf = [](const QString &path) {
        struct stat st {};
        // A path that can't be read counts as 0777, which makes the expectation fail instead of
        // passing unnoticed.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0777u;
    };
    runTask(Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "first", QStringLiteral("Count")));
    // Noted now, because the folder is opened up next and the second share changes both again.
    const mode_t folderMade = modeOf(home.exportFolder()), fileMade = modeOf(home.exportFolder() + "/count.xlsx");
    // A folder an earlier run left open is closed again.
    QFile::setPermissions(home.exportFolder(), QFileDevice::Permissions(0x7777));
    runTask(Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "second", QStringLiteral("Count")));
    ::umask(before);
    EXPECT_EQ(folderMade, 0700u);
    EXPECT_EQ(fileMade, 0600u);
    EXPECT_EQ(modeOf(home.exportFolder()), 0700u);
    EXPECT_EQ(modeOf(home.exportFolder() + "/count.xlsx"), 0600u);
}

TEST_F(DeskTest, AFolderThatCannotBeMadeFailsTheShare)
{
    QDir().mkpath(home.documents());
    // An ordinary file takes the folder's place, so creating the folder must fail. Its parent is
    // made first, or the blocker itself couldn't be created.
    QFile blocker(home.exportFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_THROW(runTask(Desk::shareFile(page.get(), QStringLiteral("count.xlsx"), "x", QString())), FileError);
    EXPECT_TRUE(reveal->shown.isEmpty());
}

}
