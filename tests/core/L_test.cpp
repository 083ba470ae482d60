/*
 * Checks the interface texts: that the tables are complete and match their JSON resources, that
 * lookup and argument filling give the expected strings, and that a language change is stored and
 * announced. Each key has three texts, in the order Arabic, English, French, and some keys have a
 * second, overlay set that takes over in Orvane mode. Language and mode belong to L and not to the
 * fixture, so a test sets the language it needs before it looks texts up, and Arabic is the one
 * expected when nothing has been chosen.
 */
#include "core/L.h"
#include "core/PrefStore.h"
#include "data/Settings.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

// Unicode isolate marks, which keep the direction of an argument from disturbing the sentence
// around it. lri opens a left-to-right run, rli a right-to-left one, and pdi closes either.
const QString lri = QChar(L::LRI), rli = QChar(L::RLI), pdi = QChar(L::PDI);

// Returns a set, so order and repeats do not count: a translation may put {1} before {0}, but may
// not lose or add a placeholder.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression p(QStringLiteral(R"(\{\d+\})"));
    QSet<QString> found;
    for (auto it = p.globalMatch(text); it.hasNext();)
        found << it.next().captured(0);
    return found;
}

// What the JSON reader makes of a table file: each key's three texts.
QHash<QString, QStringList> readWhole(const QString &file)
{
    QFile table(file);
    EXPECT_TRUE(table.open(QIODevice::ReadOnly)) << file.toStdString();
    QHash<QString, QStringList> rows;
    // Text that is not a JSON array gives an empty array here, and so an empty map.
    for (const auto &item : QJsonDocument::fromJson(table.readAll()).array()) {
        const QJsonArray row = item.toArray();
        // Cell 0 is the key. A key repeated within the file replaces its earlier row.
        rows.insert(row.at(0).toString(), {row.at(1).toString(), row.at(2).toString(), row.at(3).toString()});
    }
    return rows;
}

// The directory is a member, so it is constructed before SetUp runs Settings::init and outlives
// the test body.
class LTest : public ::testing::Test {
protected:
    void SetUp() override { runTask(Settings::init()); }
    void lang(const QString &code) { runTask(L::setLang(code)); }
    TempDataDir dir;
};

}

TEST_F(LTest, TablesAreCompleteInThreeLanguagesWithTheSamePlaceholders)
{
    const QStringList keys = L::mainKeys();
    EXPECT_GE(keys.size(), 834);
    // The keys come as a list, so a key listed twice would make the set smaller than the list.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    for (const QString &key : keys) {
        const QStringList texts = L::textsOf(key, false);
        ASSERT_EQ(texts.size(), 3) << key.toStdString();
        for (const QString &text : texts)
            EXPECT_FALSE(text.trimmed().isEmpty()) << key.toStdString();
        // The Arabic text is the reference for both others; a difference would leave an argument
        // out or a raw {n} on show in one language.
        EXPECT_EQ(placeholders(texts[0]), placeholders(texts[1])) << key.toStdString();
        EXPECT_EQ(placeholders(texts[0]), placeholders(texts[2])) << key.toStdString();
    }
    const QStringList overlay = L::overlayKeys();
    // An exact count, unlike the floor of 834 above: adding or removing an overlay key means
    // changing this number.
    EXPECT_EQ(overlay.size(), 70);
    for (const QString &key : overlay) {
        // An overlay text only stands in for a main one. The assertion ends the test before the
        // main texts of an unknown key are indexed below.
        ASSERT_TRUE(keys.contains(key)) << key.toStdString();
        const QStringList texts = L::textsOf(key, true);
        ASSERT_EQ(texts.size(), 3) << key.toStdString();
        for (const QString &text : texts)
            EXPECT_EQ(placeholders(text), placeholders(L::textsOf(key, false)[0])) << key.toStdString();
    }
}

TEST_F(LTest, EveryTextIsTheOneItsTableWritesEscapesIncluded)
{
    QHash<QString, QStringList> mainRows = readWhole(":/texts/main.json");
    const QDir screens(":/texts/screens");
    // The main table is main.json and the screen files merged. A key found in two files leaves one
    // entry here, so the size check below fails if L lists it twice.
    for (const QString &name : screens.entryList({"*.json"}, QDir::Files, QDir::Name))
        mainRows.insert(readWhole(screens.filePath(name)));
    const QHash<QString, QStringList> overlayRows = readWhole(":/texts/overlay.json");
    EXPECT_EQ(L::mainKeys().size(), mainRows.size());
    EXPECT_EQ(L::overlayKeys().size(), overlayRows.size());
    // Counts rows with a quote or a line break, which JSON can write only as escapes. Without any
    // such row, the comparison would prove nothing about how L decodes them.
    int escaped = 0;
    using Rows = const QHash<QString, QStringList> *;
    for (const auto &[rows, overlay] : {std::pair<Rows, bool>(&mainRows, false), std::pair<Rows, bool>(&overlayRows, true)})
        for (auto it = rows->cbegin(); it != rows->cend(); ++it) {
            EXPECT_EQ(L::textsOf(it.key(), overlay), it.value()) << it.key().toStdString();
            const QString all = it.value().join(QString());
            escaped += all.contains('"') || all.contains('\n');
        }
    EXPECT_GT(escaped, 0) << "some texts are written with escapes";
}

TEST_F(LTest, LookupByLanguage)
{
    EXPECT_EQ(L::lang(), "ar");
    EXPECT_EQ(L::t("ok"), QString::fromUtf8("موافق"));
    // An unknown key comes back as its own text, and arguments given with it are ignored.
    EXPECT_EQ(L::t("no.such.key"), "no.such.key");
    EXPECT_EQ(L::f("no.such.key", {1, 2}), "no.such.key");
    EXPECT_EQ(L::t("login.appTitle"), "Qel Didov");
    lang("en");
    EXPECT_EQ(L::t("ok"), "OK");
    EXPECT_EQ(L::t("svc.queuedSave"),
              QString::fromUtf8("No server connection — saved on the device and will sync automatically when online"));
    lang("fr");
    EXPECT_EQ(L::t("ok"), "OK");
    EXPECT_EQ(L::t("login.appTitle"), "Qel Didov");
    for (const QString code : {"ar", "en", "fr"}) {
        lang(code);
        // The leading line break is part of the text, so trimming the table's cells would be
        // noticed here.
        EXPECT_TRUE(L::t("main.logoutPending").startsWith('\n')) << code.toStdString();
    }
}

TEST_F(LTest, LanguageIsNormalisedStoredAndPublishedOnce)
{
    QSignalSpy spy(L::changed(), &LangNotifier::changed);
    // Codes are case-sensitive: "EN" is not recognised and becomes "ar", which is already current,
    // so no signal follows.
    lang("EN");
    EXPECT_EQ(L::lang(), "ar");
    EXPECT_EQ(spy.count(), 0);
    lang("fr");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "fr");
    lang("fr");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(Settings::str("AppLang"), "fr");
    EXPECT_EQ(L::dir(), Qt::LeftToRight);

    // Without this reset "fr" could still be held in memory, and load would prove nothing about
    // the stored setting.
    L::resetForTest();
    runTask(L::load());
    EXPECT_EQ(L::lang(), "fr");
    // Written directly because setLang would normalise "de" before storing it; here load itself
    // has to fall back to Arabic.
    PrefStore::write("AppLang", QString("de"));
    runTask(L::load());
    EXPECT_EQ(L::lang(), "ar");
    EXPECT_EQ(L::dir(), Qt::RightToLeft);
}

TEST_F(LTest, ArgumentsAreIsolatedByKind)
{
    // In Arabic, codes and numbers get a left-to-right isolate, while words get one in the
    // direction of the interface, even Latin words such as "Main cash".
    const QString arText = L::t("acc.sameSave");
    EXPECT_EQ(L::f("acc.sameSave", {"#12"}), QString(arText).replace("{0}", lri + "#12" + pdi));
    EXPECT_EQ(L::f("acc.sameSave", {"Main cash"}), QString(arText).replace("{0}", rli + "Main cash" + pdi));
    EXPECT_EQ(L::f("acc.sameSave", {5}), QString(arText).replace("{0}", lri + "5" + pdi));
    // A bare dash pair goes in unwrapped, a null argument becomes empty text, and an argument that
    // already carries isolates is not wrapped twice.
    EXPECT_EQ(L::f("acc.sameSave", {"--"}), QString(arText).replace("{0}", "--"));
    EXPECT_EQ(L::f("acc.sameSave", {QVariant()}), QString(arText).replace("{0}", ""));
    const QString isolated = lri + "x" + pdi;
    EXPECT_EQ(L::f("acc.sameSave", {isolated}), QString(arText).replace("{0}", isolated));

    lang("en");
    const QString enText = L::t("acc.sameSave");
    // In a left-to-right language codes and numbers already run the right way and go in bare;
    // words are still isolated, now with lri.
    EXPECT_EQ(L::f("acc.sameSave", {"#12"}), QString(enText).replace("{0}", "#12"));
    EXPECT_EQ(L::f("acc.sameSave", {"Main cash"}), QString(enText).replace("{0}", lri + "Main cash" + pdi));
    EXPECT_EQ(L::f("acc.sameSave", {5}), QString(enText).replace("{0}", "5"));
    EXPECT_EQ(L::f("acc.sameSave", {"--"}), QString(enText).replace("{0}", "--"));
    // Arguments beyond the last placeholder are ignored.
    EXPECT_EQ(L::f("acc.sameSave", {"x", "extra"}), QString(enText).replace("{0}", lri + "x" + pdi));
}

TEST_F(LTest, PlaceholdersFillInOrderAndMissingOnesStay)
{
    lang("en");
    // Placeholders are filled one after another over the whole text: the first argument puts {1}
    // in place of {0}, and the next step turns both into 7.
    EXPECT_EQ(L::f("sync.stTrnDocs", {"{1}", 7}), "Incoming transfer details (7 of 7)");
    EXPECT_EQ(L::f("sync.stTrnDocs", {3}), "Incoming transfer details (3 of {1})");
}

TEST_F(LTest, IsolatesAndNumbers)
{
    EXPECT_EQ(L::iso(""), "");
    // iso takes its direction from the interface language, not from the letters: "abc" is wrapped
    // right-to-left in Arabic.
    EXPECT_EQ(L::iso("abc"), rli + "abc" + pdi);
    EXPECT_EQ(L::ltr("12:30"), lri + "12:30" + pdi);
    EXPECT_EQ(L::ltr(QString::fromUtf8("3 × 4 → 12")), lri + QString::fromUtf8("3 × 4 → 12") + pdi);
    // ltr wraps figures and the signs between them. Text without digits, or with a letter as in
    // "12a", comes back unchanged.
    EXPECT_EQ(L::ltr("--"), "--");
    EXPECT_EQ(L::ltr("12a"), "12a");
    EXPECT_EQ(L::part(""), "");
    lang("en");
    EXPECT_EQ(L::iso("abc"), lri + "abc" + pdi);
    EXPECT_EQ(L::ltr("12:30"), "12:30");
    EXPECT_EQ(L::part("2024-03-05"), "2024-03-05");
}

TEST_F(LTest, OrvaneModeOverlayAndTheFullerWording)
{
    lang("en");
    EXPECT_EQ(L::t("svc.syncPartial"), "{0} posted, {1} rejected by the server — kept on the device with the reason");
    // Taken while the mode is off, this is the full wording that longOf must return later for the
    // same arguments.
    const QString longShown = L::f("svc.syncPartial", {3, 1});
    EXPECT_FALSE(L::longOf(longShown).has_value());
    L::setOrvaneMode(true);
    EXPECT_EQ(L::t("svc.syncPartial"), "{0} posted, {1} rejected");
    ASSERT_EQ(L::textsOf("svc.syncPartial", false).size(), 3);
    // longText keeps giving the main wording while t gives the overlay's; index 1 is English, the
    // current language.
    EXPECT_EQ(L::longText("svc.syncPartial"), L::textsOf("svc.syncPartial", false)[1]);
    const QString shown = L::f("svc.syncPartial", {3, 1});
    EXPECT_EQ(shown, "3 posted, 1 rejected");
    // longOf is asked with the finished text, not the key, and answers with the full wording, its
    // arguments filled in. Text that f did not produce has no such partner.
    EXPECT_EQ(L::longOf(shown), std::optional<QString>(longShown));
    EXPECT_FALSE(L::longOf("nothing like it").has_value());
    // A key without an overlay text keeps its main one in this mode.
    EXPECT_EQ(L::t("ok"), "OK");

    lang("ar");
    const QString arShown = L::f("svc.syncPartial", {3, 1});
    EXPECT_TRUE(arShown.contains(lri + "3" + pdi));
    const auto arLong = L::longOf(arShown);
    ASSERT_TRUE(arLong.has_value());
    // The full wording carries the same isolates around 3 and 1 as the short one shown.
    EXPECT_EQ(*arLong, QString(L::longText("svc.syncPartial"))
                           .replace("{0}", lri + "3" + pdi)
                           .replace("{1}", lri + "1" + pdi));
}

// Wordings mended in Arabic and French; the English of the same rows stays as it was.
TEST_F(LTest, MendedWordingsInArabicAndFrench)
{
    struct Case {
        const char *key;
        // Picks the table, since one key can have a row in each: login.credsMismatch is checked in
        // both, with a shorter wording in the overlay.
        bool overlay;
        const char *ar;
        const char *en;
        const char *fr;
    } cases[] = {
        {"login.secret", false, "الرمز السري (إن وُجد)", "Secret key (if any)", "Code secret (le cas échéant)"},
        {"oh.receiptSaved", false, "حُفظ سند القبض {0}", "Receipt {0} saved", "Bon d'encaissement {0} enregistré"},
        {"main.sessionTaken", false, "سجّل المستخدم نفسه الدخول من جهاز آخر",
         "A newer sign-in with the same user took over from another device",
         "Ce même utilisateur s'est connecté depuis un autre appareil"},
        {"login.credsMismatch", false, "اسم المستخدم أو كلمة المرور لا يطابق آخر دخول محفوظ على هذا الجهاز",
         "User name or password does not match the last saved sign-in on this device",
         "Le nom d'utilisateur ou le mot de passe ne correspond pas à la dernière connexion enregistrée sur cet appareil"},
        {"login.credsMismatch", true, "اسم المستخدم أو كلمة المرور لا يطابق", "User name or password does not match",
         "Nom d'utilisateur ou mot de passe non conforme"},
        {"dash.cntInv", false, "عدد الفواتير: {0}", "{0} invoices", "{0} factures"},
        {"dash.cntVoucher", false, "عدد السندات: {0}", "{0} vouchers", "{0} bons"},
        {"dash.cntOrder", false, "عدد الطلبيات: {0}", "{0} orders", "{0} commandes"},
        {"srv.photoCount", false, "عدد الصور: {0}", "{0} photos", "{0} photos"},
        {"oh.nPieces", false, "عدد القطع: {0}", "{0} pcs", "{0} pièces"},
        {"sn.reservedSince", false, "محجوز — عدد الأيام: {0} (منذ {1})", "Reserved for {0} days (since {1})",
         "Réservé depuis {0} jours ({1})"},
        {"main.warming", false, "جارٍ تحديث بيانات العمل دون اتصال…", "Updating offline data...",
         "Mise à jour des données hors ligne…"},
        {"win.prnMissing", false, "الطابعة «{0}» غير مثبتة على هذا الجهاز حالياً",
         "The printer \"{0}\" is not installed on this computer now",
         "L'imprimante « {0} » n'est pas installée sur cet ordinateur actuellement"},
        {"win.silentFail", true, "فشلت الطباعة على «{0}» ({1}). هل تريد فتح نافذة الطباعة؟",
         "Printing on \"{0}\" failed ({1}). Open the print dialog?",
         "L'impression sur « {0} » a échoué ({1}). Ouvrir la boîte de dialogue d'impression ?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(L::textsOf(c.key, c.overlay), (QStringList{QString::fromUtf8(c.ar), c.en, QString::fromUtf8(c.fr)}))
            << c.key << (c.overlay ? " (overlay)" : "");

    const QStringList switchBlocked = L::textsOf("login.switchBlocked", false);
    ASSERT_EQ(switchBlocked.size(), 3);
    // Only the endings are fixed, so the earlier part of these sentences can change without
    // touching the test.
    EXPECT_TRUE(switchBlocked[2].endsWith(", puis changez de serveur")) << switchBlocked[2].toStdString();
    EXPECT_TRUE(switchBlocked[1].endsWith("), then switch")) << switchBlocked[1].toStdString();
}

// Printer texts quote in the way of each language: «…» in Arabic, « … » in French.
TEST_F(LTest, PrinterTextsQuoteAsTheirLanguageDoes)
{
    for (const bool overlay : {false, true}) {
        for (const QString &key : overlay ? L::overlayKeys() : L::mainKeys()) {
            if (!key.startsWith("win."))
                continue;
            const QStringList texts = L::textsOf(key, overlay);
            // Index 1 is left out of this check because the English texts may keep straight
            // quotes.
            EXPECT_FALSE(texts[0].contains('"')) << key.toStdString() << ": " << texts[0].toStdString();
            EXPECT_FALSE(texts[2].contains('"')) << key.toStdString() << ": " << texts[2].toStdString();
            // The English row is the cue: where it quotes {0}, the Arabic must hold the marks
            // tight against the placeholder and the French must have a space inside them.
            if (texts[1].contains("\"{0}\"")) {
                EXPECT_TRUE(texts[0].contains(QString::fromUtf8("«{0}»"))) << key.toStdString();
                EXPECT_TRUE(texts[2].contains(QString::fromUtf8("« {0} »"))) << key.toStdString();
            }
        }
    }
}
