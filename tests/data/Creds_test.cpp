/*
 * Saves a sign-in record as sealed JSON in the data folder and reads it back, in good and in bad
 * conditions. The JSON form and the parser are tested alone on text; the other tests go through
 * Creds::save() and Creds::load(), with the entropy taken from the settings and the key from a
 * file of its own. A load that finds no file, cannot open it or finds something other than a JSON
 * object gives nothing, whereas a save that fails raises FileError.
 */
#include "core/AppPaths.h"
#include "core/Dpapi.h"
#include "core/Errors.h"
#include "core/FileError.h"
#include "data/Creds.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>
#include <sodium.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Quotes, a backslash and Arabic letters make the record depend on right escaping and on UTF-8 all
// the way through.
const SavedCred sample{"acme-trading", "شركة أكمي", "rep.ahmed", "p@ss \"w0rd\" \\ كلمة", "K-778"};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, and an empty array contains no secret. A test that searches
    // the bytes therefore has to check first that there are some.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed assertion leaves this helper only; the calling test goes on, though it is marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class CredsTest : public ::testing::Test {
protected:
    // The folder member is already built when this runs, so the settings are read from the
    // temporary folder.
    void SetUp() override { runTask(Settings::init()); }
    std::optional<SavedCred> load() { return runTask(Creds::load()); }

    TempDataDir dir;
};

}

TEST(SavedCredJson, FixedKeysInOrderCompact)
{
    // An empty field is written as an empty string and not left out, so the record always has its
    // five keys.
    EXPECT_EQ(SavedCred({"s", "n", "u", "p\"q\\", ""}).toJson(),
              R"({"Slug":"s","StoreName":"n","UserName":"u","Password":"p\"q\\","SecretKey":""})");
    EXPECT_EQ(SavedCred::fromJson(QJsonDocument::fromJson(sample.toJson()).object()), sample);
}

TEST(SavedCredJson, ParseMatchesNamesWithoutCaseAndTakesTextForms)
{
    // Values that are not strings become text: 42 gives "42", true gives "true", null gives an
    // empty string, and lists or objects give their compact JSON. 12345678901 does not fit 32 bits
    // and must keep all its digits. Unknown keys are ignored and missing ones stay empty, but a
    // top level that is not an object gives nothing.
    const struct {
        const char *json;
        std::optional<SavedCred> expected;
    } cases[] = {
        {R"({"slug":"a","storename":"b","USERNAME":"c","PassWord":"d","secretkey":"e","x":1})",
         SavedCred{"a", "b", "c", "d", "e"}},
        {R"({"Slug":42,"UserName":"u","Password":null,"SecretKey":2.5,"StoreName":true})",
         SavedCred{"42", "true", "u", "", "2.5"}},
        {R"({"Slug":12345678901,"StoreName":[1,"a"],"UserName":{"k":1}})",
         SavedCred{"12345678901", R"([1,"a"])", R"({"k":1})", "", ""}},
        {"{}", SavedCred{}},
        {"[]", std::nullopt},
        {"null", std::nullopt},
        {"\"text\"", std::nullopt},
        {"{\"Slug\":", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Creds::parse(QString::fromUtf8(c.json)), c.expected) << c.json;
    EXPECT_EQ(Creds::parse(std::nullopt), std::nullopt);
}

TEST(SavedCredJson, UsableNeedsCompanyAndUser)
{
    EXPECT_TRUE(SavedCred({"s", "", "u", "", ""}).isUsable());
    EXPECT_FALSE(SavedCred({"", "n", "u", "p", "k"}).isUsable());
    EXPECT_FALSE(SavedCred({"s", "n", "", "p", "k"}).isUsable());
}

TEST_F(CredsTest, SavedRecordComesBackFieldForField)
{
    EXPECT_EQ(load(), std::nullopt) << "no file yet";
    runTask(Creds::save(sample));
    EXPECT_EQ(load(), sample);

    // The empty password and key would show leftovers if a save merged into the earlier record
    // instead of replacing it.
    const SavedCred next{"other", "Other Co", "u2", "", ""};
    runTask(Creds::save(next));
    EXPECT_EQ(load(), next) << "a save replaces the record";
}

TEST_F(CredsTest, FileHoldsNoTraceOfTheRecordAndIsOwnerOnly)
{
    runTask(Creds::save(sample));
    const QString path = dir.dataFolder() + "/sec-od-cred.bin";
    EXPECT_EQ(Creds::filePath(), path);
    const QByteArray onDisk = readAll(path);
    ASSERT_FALSE(onDisk.isEmpty());
    // The field name "Slug" is looked for as well, so the JSON around the values must not show
    // either.
    for (const QString &secret : {sample.password, sample.secretKey, sample.userName, QString("Slug")})
        EXPECT_FALSE(onDisk.contains(secret.toUtf8())) << secret.toStdString();
    // No sequence of four password bytes survives either.
    const QByteArray password = sample.password.toUtf8();
    // The windows overlap and count bytes, not letters, since an Arabic letter takes two bytes in
    // UTF-8. The bound stops at the last full window: a shorter one could match by chance.
    for (qsizetype i = 0; i + 4 <= password.size(); ++i)
        EXPECT_FALSE(onDisk.contains(password.mid(i, 4)));
    EXPECT_THROW(Dpapi::unprotect(onDisk, QByteArray()), StateError) << "opening without the entropy";

    // The key file needs the same limits as the record, because the two together open it. The
    // current user's bits are masked out as they repeat the owner's.
    for (const QString &file : {path, Dpapi::keyPath()})
        EXPECT_EQ(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << file.toStdString();
    EXPECT_EQ(QDir(dir.dataFolder()).entryList({"*.tmp"}, QDir::Files), QStringList());
}

TEST_F(CredsTest, FileOfAnotherKeyOrEntropyGivesNothing)
{
    runTask(Creds::save(sample));
    // Both changes act on the very next load, so the entropy is looked up at each load and not
    // kept from the save.
    Settings::put(Creds::entropyKey, "another entropy");
    EXPECT_EQ(load(), std::nullopt);
    Settings::put(Creds::entropyKey, Creds::defaultEntropy);
    EXPECT_EQ(load(), sample) << "the default is the earlier app's text";

    // The new key has the right length and other bytes, so the load fails at opening and not at a
    // check of the key's size.
    QByteArray otherKey(32, '\0');
    randombytes_buf(otherKey.data(), 32);
    writeAll(Dpapi::keyPath(), otherKey);
    EXPECT_EQ(load(), std::nullopt);
}

TEST_F(CredsTest, UnreadableContentsGiveNothing)
{
    const QByteArray entropy = Creds::defaultEntropy.toUtf8();
    AppPaths::dataSync();
    // The first two files cannot be opened at all. The others are sealed with the right key and
    // entropy, so they open and have to be refused by what they contain; the bytes ff and fe never
    // occur in UTF-8.
    const struct {
        const char *what;
        QByteArray fileBytes;
    } cases[] = {
        {"empty file", QByteArray()},
        {"not protected", sample.toJson()},
        {"not UTF-8", Dpapi::protect("{\"Slug\":\"\xff\xfe\"}", entropy)},
        {"not JSON", Dpapi::protect("Slug=acme", entropy)},
        {"a list", Dpapi::protect("[]", entropy)},
        {"null", Dpapi::protect("null", entropy)},
        {"empty text", Dpapi::protect("", entropy)},
    };
    for (const auto &c : cases) {
        writeAll(Creds::filePath(), c.fileBytes);
        EXPECT_EQ(load(), std::nullopt) << c.what;
    }
    // Planted in the same way but with a usable record, this one loads, so the refusals above come
    // from the contents and not from how the files were written.
    writeAll(Creds::filePath(), Dpapi::protect(R"({"SLUG":"a","username":"b"})", entropy));
    EXPECT_EQ(load(), SavedCred({"a", "", "b", "", ""}));
}

TEST_F(CredsTest, FailedWriteRaisesAndLeavesNoTemporaryFile)
{
    runTask(Creds::save(sample));
    QFile::remove(Creds::filePath());
    ASSERT_TRUE(QDir().mkpath(Creds::filePath() + "/inside")); // the rename cannot replace a folder
    EXPECT_THROW(runTask(Creds::save(sample)), FileError);
    // The pattern asks for at least one character after the name, so it finds temporary files
    // beside the record but not the record's own name.
    EXPECT_EQ(QDir(dir.dataFolder()).entryList({"sec-od-cred.bin?*"}, QDir::Files), QStringList())
        << "no temporary file is left behind";
}

// Each save writes a temporary file of its own: one left by another sign-in, under any name,
// is no obstacle, and two processes signing in at once both succeed.
TEST_F(CredsTest, SavesAtOnceDoNotShareATemporaryFile)
{
    runTask(Creds::save(sample));
    // A folder under this name would stop any save that used the plain ".tmp" name for its
    // temporary file.
    ASSERT_TRUE(QDir().mkpath(Creds::filePath() + ".tmp"));
    const SavedCred next{"x", "", "y", "", ""};
    EXPECT_NO_THROW(runTask(Creds::save(next)));
    EXPECT_EQ(load(), next);
    ASSERT_TRUE(QDir().rmdir(Creds::filePath() + ".tmp"));

    QList<std::shared_ptr<QProcess>> savers;
    for (int i = 0; i < 2; ++i) {
        savers << std::make_shared<QProcess>();
        savers.last()->start(CRED_SAVER, {QString::number(i), "150"});
    }
    for (const auto &saver : savers) {
        ASSERT_TRUE(saver->waitForFinished(60000));
        EXPECT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().toStdString();
    }
    const std::optional<SavedCred> last = load();
    ASSERT_TRUE(last);
    // Either process may be the last to replace the file, so both names are right. That the record
    // loads at all shows it is one whole save and not parts of two.
    EXPECT_TRUE(last->userName == "user0" || last->userName == "user1") << last->userName.toStdString();
}

TEST_F(CredsTest, EarlierAppsFileIsReadWithTheSameEntropy)
{
    const QString earlier = dir.root() + "/earlier-cred.bin";
    // Sealed here with the default entropy, which readMauiWindowsFile() has to use as well; the
    // same record under "other" gives nothing.
    writeAll(earlier, Dpapi::protect(sample.toJson(), Creds::defaultEntropy.toUtf8()));
    EXPECT_EQ(Creds::readMauiWindowsFile(earlier), sample);
    writeAll(earlier, Dpapi::protect(sample.toJson(), "other"));
    EXPECT_EQ(Creds::readMauiWindowsFile(earlier), std::nullopt);
    EXPECT_EQ(Creds::readMauiWindowsFile(dir.root() + "/missing.bin"), std::nullopt);
}
