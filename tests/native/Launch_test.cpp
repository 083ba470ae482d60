/*
 * Checks which addresses Launch passes on to the desktop and which it turns away, without a real
 * program starting. A Desktop registers itself with QDesktopServices, Launch is called, and the
 * test compares the returned flag with the addresses that arrived. The Desktop must be built
 * before the call, because the handlers live as long as it does.
 */
#include "native/Launch.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's programs: every address handed to them lands here.
class Desktop : public QObject {
    Q_OBJECT
public:
    Desktop()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~Desktop() override
    {
        // Handlers belong to the whole process, so one left behind would point at a destroyed
        // object in the next test.
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> opened;

public slots:
    // Looked up by the name given to setUrlHandler, so the two must change together.
    void open(const QUrl &url) { opened.append(url); }

private:
    // Includes schemes that Launch refuses, so that one let through by mistake is recorded instead
    // of starting a program.
    static constexpr const char *schemes[] = {"http", "https", "file", "javascript", "mailto", "ftp"};
};

TEST(Launch, WebAddressesReachTheBrowserExactly)
{
    Desktop desktop;
    const QUrl map(QStringLiteral("https://maps.example.org/?q=24.7136%2C46.6753"));
    const QUrl chat(QStringLiteral("http://chat.example.org/966500000000?text=%D8%B4%D9%83%D8%B1%D8%A7%20%26%20more"));
    EXPECT_TRUE(Launch::openUrl(map));
    EXPECT_TRUE(Launch::openUrl(chat));
    ASSERT_EQ(desktop.opened.size(), 2);
    // Compared in encoded form, where a %26 turned into a bare & would show.
    EXPECT_EQ(desktop.opened[0].toString(QUrl::FullyEncoded), map.toString(QUrl::FullyEncoded));
    EXPECT_EQ(desktop.opened[1].toString(QUrl::FullyEncoded), chat.toString(QUrl::FullyEncoded));
}

TEST(Launch, AddressesOfOtherKindsAreNeverOpened)
{
    Desktop desktop;
    const char *refused[] = {
        "file:///usr/bin/env",
        "javascript:alert(1)",
        "mailto:someone@example.org",
        "ftp://files.example.org/x",
        "https:no-host",
        "maps.example.org/?q=1",
        "",
    };
    for (const char *address : refused)
        EXPECT_FALSE(Launch::openUrl(QUrl(QString::fromLatin1(address)))) << address;
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(Launch, RevealingAFileOpensItsFolderAndAMissingFileNothing)
{
    Desktop desktop;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Jard_W1_20240105_0930.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_TRUE(Launch::revealFile(path));
    EXPECT_FALSE(Launch::revealFile(folder.filePath(QStringLiteral("missing.xlsx"))));
    EXPECT_FALSE(Launch::revealFile(folder.path())) << "a folder is not a saved file";
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(folder.path()));
}

}

#include "Launch_test.moc"
