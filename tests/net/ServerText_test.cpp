/*
 * Checks how the server's Arabic messages reach a user in the chosen language: Arabic text goes
 * in, and English, French or unchanged Arabic comes out. The fixture initialises Settings before
 * each test body, and the body then picks a language before it looks a text up. Single texts go
 * through ServerText::of, whole JSON replies through ServerText::localize, which changes the reply
 * in place.
 */
#include "core/L.h"
#include "data/Settings.h"
#include "net/Js.h"
#include "net/ServerText.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

class ServerTextTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    void lang(const char *code) { runTask(L::setLang(code)); }
    TempDataDir dir;
};

QString u8(const char *text) { return QString::fromUtf8(text); }

}

TEST_F(ServerTextTest, KnownServerMessagesInEachLanguage)
{
    struct Case {
        const char *arabic, *en, *fr;
    };
    const Case cases[] = {
        {"المشترك غير معروف", "Unknown subscriber", "Abonné inconnu"},
        {"اسم المستخدم أو كلمة المرور غير صحيحة", "Incorrect user name or password",
         "Nom d'utilisateur ou mot de passe incorrect"},
        {"محاولات دخول كثيرة، انتظر قليلاً ثم أعد المحاولة", "Too many sign-in attempts, wait a moment and try again",
         "Trop de tentatives de connexion, patientez un instant puis réessayez"},
        {"لا يمكن تحديد الحساب الأب للعملاء — أنشئ أول عميل من الشاشة الكاملة",
         "Cannot find the customers' parent account — create the first customer in the full web screen",
         "Impossible de trouver le compte parent des clients — créez le premier client depuis l'écran web complet"},
        {"أُضيف العميل", "Customer added", "Client ajouté"},
        {"المناقلة غير موجودة", "Transfer not found", "Transfert introuvable"},
    };
    for (const Case &c : cases) {
        lang("en");
        EXPECT_EQ(ServerText::of(u8(c.arabic)), u8(c.en));
        lang("fr");
        EXPECT_EQ(ServerText::of(u8(c.arabic)), u8(c.fr));
        lang("ar");
        EXPECT_EQ(ServerText::of(u8(c.arabic)), u8(c.arabic));
    }
}

TEST_F(ServerTextTest, LookupIsTrimmedButUnknownTextsComeBackAsSent)
{
    lang("en");
    // Spaces, tabs and newlines around a known message are ignored and do not return with the
    // translation. An unknown text keeps its outer spaces, so trimming may serve the lookup but
    // not the fallback.
    EXPECT_EQ(ServerText::of(u8(" \tالمشترك غير معروف \n")), "Unknown subscriber");
    EXPECT_EQ(ServerText::of(u8(" رسالة لا يعرفها أحد ")), u8(" رسالة لا يعرفها أحد "));
    EXPECT_EQ(ServerText::of(""), "");
}

TEST_F(ServerTextTest, TheApplicationsOwnArabicTextsTranslateLikeThem)
{
    // The texts come in the order Arabic, English, French. The size assertion ends the test before
    // ok[2] could be read out of range.
    const QStringList ok = L::textsOf("ok", false);
    ASSERT_EQ(ok.size(), 3);
    lang("en");
    EXPECT_EQ(ServerText::of(ok[0]), ok[1]);
    lang("fr");
    EXPECT_EQ(ServerText::of(ok[0]), ok[2]);
}

TEST_F(ServerTextTest, LocalizeTouchesOnlyTopLevelMessageTexts)
{
    lang("en");
    // The key matches in capitals, while message2, the nested Message and the numeric Message stay
    // as sent. "MESSAGE" and "Message" are separate entries of one object.
    const Js reply = Js::parse(R"({"MESSAGE":" المشترك غير معروف ","message2":"المشترك غير معروف",
        "Inner":{"Message":"المشترك غير معروف"},"Message":7})");
    ServerText::localize(reply);
    EXPECT_EQ(reply.s(u"MESSAGE"), "Unknown subscriber");
    EXPECT_EQ(reply.s(u"message2"), u8("المشترك غير معروف"));
    EXPECT_EQ(reply.o(u"Inner").s(u"Message"), u8("المشترك غير معروف"));
    EXPECT_EQ(reply.map()->value(u"Message").integer(), 7);

    lang("ar");
    // With Arabic chosen even the outer spaces survive.
    const Js arabic = Js::parse(R"({"Message":" المشترك غير معروف "})");
    ServerText::localize(arabic);
    EXPECT_EQ(arabic.s(u"Message"), u8(" المشترك غير معروف "));
}
