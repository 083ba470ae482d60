/*
 * Translates Arabic messages by looking up the whole text, not parts of it. Two tables map an
 * Arabic text to its English and French forms: a fixed one for the server's messages and one
 * gathered from the application's own texts. ServerText::of consults them in that order and
 * returns its input when neither knows it; localize applies it to the message entries of a reply.
 * In Arabic both leave the text as it is.
 */
#include "net/ServerText.h"

#include "core/L.h"
#include "net/Js.h"

#include <QHash>

namespace {

struct Pair {
    QString en, fr;
};

using Table = QHash<QString, Pair>;

// The messages the server itself writes.
const Table &serverTable()
{
    // Built on the first call and unchanged afterwards, so pointers to its entries stay valid.
    static const Table table = [] {
        const char *rows[][3] = {
            {"يرجى إدخال اسم المندوب", "Please enter the representative's name", "Veuillez saisir le nom du représentant"},
            {"المشترك غير معروف", "Unknown subscriber", "Abonné inconnu"},
            {"بيانات ناقصة", "Incomplete data", "Données incomplètes"},
            {"محاولات دخول كثيرة، انتظر قليلاً ثم أعد المحاولة", "Too many sign-in attempts, wait a moment and try again",
             "Trop de tentatives de connexion, patientez un instant puis réessayez"},
            {"تعذر الاتصال بالمشترك", "Could not reach the subscriber", "Impossible de joindre l'abonné"},
            {"اسم المستخدم أو كلمة المرور غير صحيحة", "Incorrect user name or password",
             "Nom d'utilisateur ou mot de passe incorrect"},
            {"الرمز السري غير صحيح", "Incorrect secret code", "Code secret incorrect"},
            {"تعذر الاتصال بقاعدة البيانات", "Could not connect to the database",
             "Impossible de se connecter à la base de données"},
            {"انتهت صلاحية المستخدم", "This user has expired", "Cet utilisateur a expiré"},
            {"لم يتم العثور على الخصائص", "Settings not found", "Paramètres introuvables"},
            {"لا تملك صلاحية إضافة عميل جديد", "You are not allowed to add a new customer",
             "Vous n'êtes pas autorisé à ajouter un nouveau client"},
            {"اسم العميل مطلوب", "The customer name is required", "Le nom du client est obligatoire"},
            {"لا يمكن تحديد الحساب الأب للعملاء — أنشئ أول عميل من الشاشة الكاملة",
             "Cannot find the customers' parent account — create the first customer in the full web screen",
             "Impossible de trouver le compte parent des clients — créez le premier client depuis l'écran web complet"},
            {"أُضيف العميل", "Customer added", "Client ajouté"},
            {"لم يتم العثور على خصائص دفتر المناقلة", "The transfer book settings were not found",
             "Paramètres du carnet de transfert introuvables"},
            {"رقم المناقلة غير صحيح", "Invalid transfer number", "Numéro de transfert invalide"},
            {"المناقلة غير موجودة", "Transfer not found", "Transfert introuvable"},
        };
        Table t;
        for (const auto &row : rows)
            t.insert(QString::fromUtf8(row[0]), {QString::fromUtf8(row[1]), QString::fromUtf8(row[2])});
        return t;
    }();
    return table;
}

// The application's own texts, so a server message that repeats one is translated alike.
// Texts with placeholders never enter: their Arabic form is not a whole message.
const Table &appTable()
{
    // Also built once, and it holds every language's texts, so a later change of language needs no
    // rebuild.
    static const Table table = [] {
        Table t;
        for (const QString &key : L::mainKeys()) {
            const QStringList texts = L::textsOf(key, false);
            // A key enters only with all three texts filled, so a match cannot turn a message into
            // an empty one.
            if (texts.size() != 3 || texts[0].isEmpty() || texts[1].isEmpty() || texts[2].isEmpty())
                continue;
            // When several keys share one Arabic text, the first in the order of mainKeys keeps
            // its translation.
            if (texts[0].contains('{') || t.contains(texts[0]))
                continue;
            t.insert(texts[0], {texts[1], texts[2]});
        }
        return t;
    }();
    return table;
}

}

QString ServerText::of(const QString &text)
{
    const QString lang = L::lang();
    if (lang == QLatin1String("ar"))
        return text;
    // Only the lookup uses the trimmed text; an unknown message goes back with its outer spaces.
    const QString key = text.trimmed();
    const Pair *found = nullptr;
    // The server table wins when both hold the text.
    if (auto it = serverTable().constFind(key); it != serverTable().constEnd())
        found = &*it;
    else if (auto at = appTable().constFind(key); at != appTable().constEnd())
        found = &*at;
    if (!found)
        return text;
    // Any language other than Arabic and French gets the English text.
    return lang == QLatin1String("fr") ? found->fr : found->en;
}

void ServerText::localize(const Js &reply)
{
    if (L::lang() == QLatin1String("ar"))
        return;
    // The keys are copied first, so no iterator over the object is held while its values are
    // replaced.
    QStringList keys;
    for (const auto &entry : *reply.map())
        keys << entry.first;
    for (const QString &key : keys) {
        if (key.toLower() != QLatin1String("message"))
            continue;
        JsonValue *value = reply.map()->find(key);
        // A message that is null or not text is left as it came.
        if (value && value->isText())
            *value = of(value->text());
    }
}
