/*
 * Checks that addresses, known hosts and secrets in a text are replaced by a fixed mark while the
 * rest stays readable. clean is the full scrub; server is lighter and leaves a bare IP address,
 * yet still catches URLs, known hosts and secrets. Hosts and secret values are registered
 * beforehand through addHost and setSecrets and stay registered between calls, so the fixture
 * resets them before and after each test.
 */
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
    // A QString so that the mark can be joined in; the input is raw UTF-8 and is decoded when
    // used.
    QString out;
};

}

TEST_F(SafeTextTest, CleanScrubsAddressesAndLeavesLookalikes)
{
    // A host, address, port or uri field is rewritten with spaces around its equals sign, so
    // HOST=shop.local gives "HOST = " and the mark. A URL ends before a closing bracket or quote.
    // Five dotted groups, a letter right before the digits, a clock time and the :: in std::vector
    // are no addresses.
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
    // The no-break space ends the URL and is itself kept.
    EXPECT_EQ(SafeText::clean(QString::fromUtf8("http://a.b/c\u00a0تم")), M + QString::fromUtf8("\u00a0تم"));
    // \w is ASCII only, so an Arabic letter does not shield an address next to it.
    EXPECT_EQ(SafeText::clean(QString::fromUtf8("خادم10.0.0.1")), QString::fromUtf8("خادم") + M);
}

TEST_F(SafeTextTest, KnownHostsAreScrubbedInAnyCaseEvenInsideWords)
{
    // The name is trimmed and matched in any case. "ab" is too short to count, as it would also
    // cut into "cab".
    SafeText::addHost(" SHOPHOST ");
    SafeText::addHost("ab");
    EXPECT_EQ(SafeText::clean("cannot reach ShopHost.lan or myshophost"), "cannot reach " + M + ".lan or my" + M);
    EXPECT_EQ(SafeText::clean("ab cab"), "ab cab");
    // This host is scrubbed without having been added, right after the reset in SetUp.
    EXPECT_EQ(SafeText::clean("cloud.orvanesoft.com refused"), M + " refused");
}

TEST_F(SafeTextTest, ServerScrubIsLighterButCatchesUriFields)
{
    SafeText::addHost("shophost");
    EXPECT_EQ(SafeText::server("#0 get http://a/b then uri=https://c/d next"),
              "#0 get " + M + " then uri = " + M + " next");
    // The IP address stays here, though clean would replace it; the registered host goes in both.
    EXPECT_EQ(SafeText::server("at 10.0.0.7 on shophost"), "at 10.0.0.7 on " + M);
    EXPECT_EQ(SafeText::server(""), "");
}

TEST_F(SafeTextTest, SecretsAreScrubbedByFieldNameInEveryShapeAServerMayEchoThem)
{
    // Only the value goes; the field name and the other fields stay. It ends at the quote of its
    // own escaping level, so the \" inside the first password does not cut it short; in a form it
    // ends at &, in a cookie header at the line's end. A bare number comes out quoted. "password
    // is" has no separator and "passwords" is another word, so both stay.
    const Case cases[] = {
        {R"({"Server":"demo","UserName":"rep1","Password":"p@ss \"1\"","SecretKey":"77","Timeout":60})",
         R"({"Server":"demo","UserName":"rep1","Password":")" + M + R"(","SecretKey":")" + M + R"(","Timeout":60})"},
        {R"({"password": 1234, "x":1})", R"({"password":")" + M + R"(", "x":1})"},
        {R"(Message: {\"Password\":\"hunter2\",\"secret_key\":\"k\"})",
         R"(Message: {\"Password\":\")" + M + R"(\",\"secret_key\":\")" + M + R"(\"})"},
        {"<pre>{&quot;Password&quot;:&quot;hunter2&quot;}</pre>", "<pre>{&quot;Password&quot;:&quot;" + M + "&quot;}</pre>"},
        {"Server=demo&UserName=rep1&password=p%40ss&SecretKey=77", "Server=demo&UserName=rep1&password=" + M + "&SecretKey=" + M},
        {"Cookie: ASP.NET_SessionId=abc; .ASPXAUTH=def\nHost: x", "Cookie: " + M + "\nHost: x"},
        {"set-cookie: .ASPXAUTH=def; path=/", "set-cookie: " + M},
        {"Cookie=ASP.NET_SessionId%3Dabc&next=1", "Cookie=" + M + "&next=1"},
        {"the password is too short; passwords: none", "the password is too short; passwords: none"},
        {"UserName=rep1&Total=1111", "UserName=rep1&Total=1111"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SafeText::clean(QString::fromUtf8(c.in)), c.out) << c.in;
        EXPECT_EQ(SafeText::server(QString::fromUtf8(c.in)), c.out) << c.in;
    }
}

TEST_F(SafeTextTest, TheSignInsOwnValuesAreScrubbedWhereverTheyStandWhenLongEnough)
{
    // A registered value is also found form-encoded and JSON-escaped: its space may come as +, its
    // @ as %40 and its quote as %22 or \". "1111" is too short to be used, so k=1111 stays.
    SafeText::setSecrets(SafeText::Secrets::SignIn, {"p@ss word\"1", "1111"});
    SafeText::setSecrets(SafeText::Secrets::Cookies, {"ar", "0f3e06dc0d453055"});
    const Case cases[] = {
        {"echo: p@ss word\"1 then", "echo: " + M + " then"},
        {"form: u=rep1&p=p%40ss+word%221&k=1111", "form: u=rep1&p=" + M + "&k=1111"},
        {"json: [\"p@ss word\\\"1\"]", "json: [\"" + M + "\"]"},
        {"session 0f3e06dc0d453055 expired", "session " + M + " expired"},
        // Short ones would rewrite amounts and languages.
        {"total 11110.50 in ar", "total 11110.50 in ar"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SafeText::clean(QString::fromUtf8(c.in)), c.out) << c.in;

    // A new sign-in replaces the old values; the cookies stay until their own source changes.
    SafeText::setSecrets(SafeText::Secrets::SignIn, {"another-one"});
    // Each source is replaced as a whole and on its own: the old password is no longer masked, the
    // cookie still is.
    EXPECT_EQ(SafeText::clean("p@ss word\"1 / another-one / 0f3e06dc0d453055"), "p@ss word\"1 / " + M + " / " + M);
}

TEST_F(SafeTextTest, EscapedFieldNamesAndValuesAreScrubbedToo)
{
    // The <, >, ö and ' give the value characters that HTML and JSON can write as escapes, in
    // decimal, hexadecimal or by name.
    SafeText::setSecrets(SafeText::Secrets::SignIn, {"p@ss<wörd>'1"});
    SafeText::setSecrets(SafeText::Secrets::Cookies, {"0f3e06dc0d453055"});
    const Case cases[] = {
        {"{&#34;Password&#34;:&#34;hunter2&#34;,&#34;x&#34;:1}", "{&#34;Password&#34;:" + M + ",&#34;x&#34;:1}"},
        {"{&#x22;SecretKey&#x22;&#x3A;&#x22;k9&#x22;}", "{&#x22;SecretKey&#x22;&#x3A;" + M + "}"},
        {R"({\u0022password\u0022:\u0022hunter2\u0022})", R"({\u0022password\u0022:)" + M + "}"},
        {R"({"Pass\u0077ord":"hunter2"})", R"({"Pass\u0077ord":)" + M + "}"},
        {"pass&#119;ord=hunter2&next=1", "pass&#119;ord=" + M + "&next=1"},
        {"Set&#45;Cookie&#58; .ASPXAUTH=def", "Set&#45;Cookie&#58; " + M},
        {"echo p@ss&lt;w&#246;rd&gt;&#39;1 done", "echo " + M + " done"},
        {"echo p@ss&#x3c;w&#xF6;rd&#x3E;&apos;1 done", "echo " + M + " done"},
        {R"(echo p@ss\u003cw\u00f6rd\u003E\u00271 done)", "echo " + M + " done"},
        {"echo \\u0070@ss<w\\u00F6rd>'1 done", "echo " + M + " done"},
        {"id &#48;f3c9a77d1e24b5c", "id " + M},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SafeText::clean(QString::fromUtf8(c.in)), c.out) << c.in;
        EXPECT_EQ(SafeText::server(QString::fromUtf8(c.in)), c.out) << c.in;
    }
}
