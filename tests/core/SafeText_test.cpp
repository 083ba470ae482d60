#include "core/SafeText.h"

#include <gtest/gtest.h>

namespace {

const QString M = QStringLiteral("•••");

class SafeTextTest : public ::testing::Test {
protected:
    void SetUp() override { SafeText::resetForTest(); }
    void TearDown() override { SafeText::resetForTest(); }
};

struct Case {
    const char *in;
    QString out;
};

}

TEST_F(SafeTextTest, CleanScrubsAddressesAndLeavesLookalikes)
{
    const Case cases[] = {
        {"Failed host lookup: 'srv.example.org' (OS Error: nodename nor servname)",
         "Failed host lookup: '" + M + "' (OS Error: nodename nor servname)"},
        {"Connection refused, address = 10.0.0.7, port = 8080", "Connection refused, address = " + M + ", port = " + M},
        {"HOST=shop.local; Uri = x", "HOST = " + M + "; Uri = " + M},
        {"see https://a.b/c?d=1 now", "see " + M + " now"},
        {"(http://x.y/z) and 'ftp://q/r' <ws://s:1/t>", "(" + M + ") and '" + M + "' <" + M + ">"},
        {"[http://x.y/z]", "[" + M + "]"},
        {"connect to 192.168.1.20:56190 timed out", "connect to " + M + " timed out"},
        {"version 1.2.3.4.5", "version 1.2.3.4.5"},
        {"build a1.2.3.4", "build a1.2.3.4"},
        {"peer [fe80::1]:8080 gone", "peer " + M + " gone"},
        {"fe80::1 and ::1 alone", M + " and " + M + " alone"},
        {"2001:0db8:85a3:0000:0000:8a2e:0370:7334!", M + "!"},
        {"at 12:30:45 sharp", "at 12:30:45 sharp"},
        {"std::vector<int>", "std::vector<int>"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeText::clean(QString::fromUtf8(c.in)), c.out) << c.in;
}

TEST_F(SafeTextTest, UnicodeBlanksEndAUrlButUnicodeLettersAreNotWordCharacters)
{
    EXPECT_EQ(SafeText::clean(QString::fromUtf8("http://a.b/c\u00a0تم")), M + QString::fromUtf8("\u00a0تم"));
    // \w is ASCII only, so an Arabic letter does not shield an address next to it.
    EXPECT_EQ(SafeText::clean(QString::fromUtf8("خادم10.0.0.1")), QString::fromUtf8("خادم") + M);
}

TEST_F(SafeTextTest, KnownHostsAreScrubbedInAnyCaseEvenInsideWords)
{
    SafeText::addHost(" SHOPHOST ");
    SafeText::addHost("ab");
    EXPECT_EQ(SafeText::clean("cannot reach ShopHost.lan or myshophost"), "cannot reach " + M + ".lan or my" + M);
    EXPECT_EQ(SafeText::clean("ab cab"), "ab cab");
    EXPECT_EQ(SafeText::clean("cloud.orvanesoft.com refused"), M + " refused");
}

TEST_F(SafeTextTest, ServerScrubIsLighterButCatchesUriFields)
{
    SafeText::addHost("shophost");
    EXPECT_EQ(SafeText::server("#0 get http://a/b then uri=https://c/d next"),
              "#0 get " + M + " then uri = " + M + " next");
    EXPECT_EQ(SafeText::server("at 10.0.0.7 on shophost"), "at 10.0.0.7 on " + M);
    EXPECT_EQ(SafeText::server(""), "");
}
