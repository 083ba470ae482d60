#include "DemoCompany.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>
#include <stdexcept>

namespace fake {

namespace {

struct Words {
    const char *ar, *en;
};

const Words products[] = {
    {"أرز بسمتي", "Basmati Rice"},     {"سكر", "Sugar"},
    {"زيت دوار الشمس", "Sunflower Oil"}, {"شاي أسود", "Black Tea"},
    {"قهوة عربية", "Arabic Coffee"},   {"حليب مجفف", "Powdered Milk"},
    {"معكرونة", "Pasta"},              {"طحين", "Flour"},
    {"عدس", "Lentils"},                {"حمص", "Chickpeas"},
    {"تمر", "Dates"},                  {"عسل", "Honey"},
    {"مياه معدنية", "Mineral Water"},  {"عصير برتقال", "Orange Juice"},
    {"جبنة بيضاء", "White Cheese"},    {"لبنة", "Labneh"},
    {"زبدة", "Butter"},                {"صابون", "Soap"},
    {"منظف أرضيات", "Floor Cleaner"},  {"مناديل ورقية", "Tissues"},
    {"معجون أسنان", "Toothpaste"},     {"شامبو", "Shampoo"},
    {"بسكويت", "Biscuits"},            {"شوكولاتة", "Chocolate"},
    {"ملح", "Salt"},                   {"بهارات مشكلة", "Mixed Spices"},
    {"صلصة طماطم", "Tomato Paste"},    {"تونة", "Tuna"},
    {"فول مدمس", "Fava Beans"},        {"زيت زيتون", "Olive Oil"},
};

const Words brands[] = {
    {"الواحة", "Al Waha"}, {"النخيل", "Palm"}, {"الريف", "Reef"}, {"السنبلة", "Sunbula"}, {"الصفاء", "Safa"},
};

const Words sizes[] = {{"صغير", "Small"}, {"كبير", "Large"}};

const Words units[] = {{"حبة", "Piece"}, {"كرتون", "Carton"}, {"كيس", "Bag"}, {"علبة", "Box"}};

const Words categories[] = {
    {"مواد غذائية", "Groceries"}, {"مشروبات", "Beverages"}, {"ألبان", "Dairy"}, {"منظفات", "Cleaning"},
    {"عناية شخصية", "Personal Care"}, {"حلويات", "Sweets"},
};

const Words firstNames[] = {
    {"محمد", "Mohammed"}, {"أحمد", "Ahmed"}, {"خالد", "Khaled"}, {"سعيد", "Saeed"}, {"عمر", "Omar"},
    {"يوسف", "Youssef"},  {"فهد", "Fahd"},   {"سالم", "Salem"},  {"ماجد", "Majed"}, {"ناصر", "Nasser"},
};

const Words familyNames[] = {
    {"العتيبي", "Al-Otaibi"}, {"الحربي", "Al-Harbi"}, {"القحطاني", "Al-Qahtani"},
    {"الشمري", "Al-Shammari"}, {"الدوسري", "Al-Dosari"}, {"الزهراني", "Al-Zahrani"},
};

const Words shops[] = {{"بقالة", "Grocery"}, {"سوبرماركت", "Supermarket"}, {"مؤسسة", "Est."}, {"تموينات", "Provisions"}};

QString ar(const Words &w) { return QString::fromUtf8(w.ar); }
QString en(const Words &w) { return QString::fromUtf8(w.en); }

template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

double money(double v) { return std::round(v * 100.0) / 100.0; }

QJsonObject named(int id, const QString &name) { return {{"Id", QString::number(id)}, {"Name", name}}; }

QJsonArray itemsOf(int itemCount)
{
    QJsonArray items;
    for (int i = 0; i < itemCount; ++i) {
        const Words &p = products[i % count(products)];
        const Words &b = brands[(i / count(products)) % count(brands)];
        const Words &s = sizes[(i / (count(products) * count(brands))) % count(sizes)];
        const Words &u = units[i % count(units)];
        const int id = 1001 + i;
        const double cost = money(2.5 + (i * 37 % 900) / 10.0);
        items.append(QJsonObject{
            {"Id", id},
            {"Code", QStringLiteral("IT-%1").arg(id)},
            {"Name", ar(p) + " " + ar(b) + " " + ar(s)},
            {"NameEn", en(b) + " " + en(p) + " " + en(s)},
            {"Barcode", QStringLiteral("628%1").arg(100000000 + i * 7919, 10, 10, QChar('0'))},
            {"Unit", ar(u)},
            {"UnitEn", en(u)},
            {"Factor", u.en[0] == 'C' ? 12 : 1},
            {"CatId", 1 + i % count(categories)},
            {"Cost", cost},
            {"Price", money(cost * 1.25)},
            {"Balance", double((i * 53) % 240) - 20.0},
            {"TaxRate", i % 9 == 0 ? 0.0 : 15.0},
        });
    }
    return items;
}

QJsonArray customersOf(int customerCount)
{
    QJsonArray customers;
    for (int i = 0; i < customerCount; ++i) {
        const Words &f = firstNames[i % count(firstNames)];
        const Words &n = familyNames[(i / count(firstNames)) % count(familyNames)];
        const Words &shop = shops[i % count(shops)];
        customers.append(QJsonObject{
            {"Mid", 501 + i},
            {"Aid", 12001 + i},
            {"No", QStringLiteral("C%1").arg(501 + i)},
            {"Name", ar(shop) + " " + ar(f) + " " + ar(n)},
            {"NameEn", en(f) + " " + en(n) + " " + en(shop)},
            {"Phone", QStringLiteral("05%1").arg(50000000 + i * 104729 % 49999999, 8, 10, QChar('0'))},
            {"Email", i % 3 == 0 ? QStringLiteral("c%1@example.com").arg(501 + i) : QString()},
            {"Balance", money(((i * 7919) % 500000) / 100.0 - 1500.0)},
            {"VatNo", i % 4 == 0 ? QStringLiteral("3%1").arg(100000000000000LL + i, 14, 10, QChar('0')) : QString()},
        });
    }
    return customers;
}

QJsonArray books()
{
    const struct {
        int prop, tp;
        const char *name;
    } rows[] = {
        {11, 22, "فاتورة مبيعات نقدية"}, {12, 22, "فاتورة مبيعات آجلة"}, {13, 23, "مرتجع مبيعات"},
        {14, 37, "طلب مبيعات"},          {15, 7, "سند قبض"},             {16, 8, "سند صرف"},
        {17, 31, "مناقلة مخزنية"},
    };
    QJsonArray out;
    for (const auto &r : rows)
        out.append(QJsonObject{{"Prop", r.prop}, {"Tp", r.tp}, {"Name", QString::fromUtf8(r.name)}});
    return out;
}

QJsonObject user(const char *login, const char *password, const char *secret, int uid, const char *name, int delegate,
                 bool admin)
{
    return {
        {"UserName", login},
        {"Password", password},
        {"SecretKey", secret},
        {"Uid", uid},
        {"Name", QString::fromUtf8(name)},
        {"BranchId", 1},
        {"StockId", admin ? 1 : 2},
        {"DelegateId", delegate},
        {"WorkMode", 0},
        {"Phone", QStringLiteral("0550000%1").arg(uid, 3, 10, QChar('0'))},
        {"DelegatePhone", delegate ? QStringLiteral("0551112%1").arg(delegate, 3, 10, QChar('0')) : QString()},
        {"IsSupport", false},
        {"IsAdmin", admin},
        {"Perms", QJsonObject{{"Opt2", admin ? 0x7fffffff : 0x0f0f}, {"Opt3", admin ? 0x7fffffff : 0x00ff},
                              {"Opt5", admin ? 0x7fffffff : 0x0033}, {"Opt6", admin ? 0x7fffffff : 0x0001},
                              {"IsMain", admin}}},
    };
}

}

QJsonObject DemoCompany::build(const QString &slug, const QString &name, const QString &nameEn, int itemCount,
                               int customerCount)
{
    QJsonArray cats;
    for (int i = 0; i < count(categories); ++i)
        cats.append(QJsonObject{{"Id", i + 1}, {"Name", ar(categories[i])}, {"NameEn", en(categories[i])}});
    return {
        {"Slug", slug},
        {"Name", name},
        {"NameEn", nameEn},
        {"VatNo", "310122393500003"},
        {"YearStart", "2026-01-01"},
        {"Users", QJsonArray{user("admin", "1234", "", 1, "مدير النظام", 0, true),
                             user("rep1", "1111", "77", 2, "مندوب المبيعات سالم", 3, false)}},
        {"Branches", QJsonArray{named(1, QString::fromUtf8("الفرع الرئيسي")), named(2, QString::fromUtf8("فرع جدة"))}},
        {"Stocks", QJsonArray{named(1, QString::fromUtf8("المستودع الرئيسي")), named(2, QString::fromUtf8("سيارة التوزيع 1")),
                              named(3, QString::fromUtf8("سيارة التوزيع 2"))}},
        {"Delegates", QJsonArray{named(3, QString::fromUtf8("سالم الحربي")), named(4, QString::fromUtf8("فهد الدوسري"))}},
        {"Taxes", QJsonArray{QJsonObject{{"Id", "1"}, {"Name", QString::fromUtf8("ضريبة القيمة المضافة")}, {"Rate", 15.0}},
                             QJsonObject{{"Id", "2"}, {"Name", QString::fromUtf8("معفى")}, {"Rate", 0.0}}}},
        {"Categories", cats},
        {"Items", itemsOf(itemCount)},
        {"Customers", customersOf(customerCount)},
        {"Books", books()},
    };
}

QJsonArray DemoCompany::all()
{
    QJsonObject north = build("north", QString::fromUtf8("مؤسسة الشمال التجارية"), "North Trading Est.", 24, 8);
    QJsonArray users = north.value("Users").toArray();
    QJsonObject admin = users.at(0).toObject();
    admin["Password"] = "4321";
    north["Users"] = QJsonArray{admin};
    return {build("demo", QString::fromUtf8("شركة الواحة للتجارة والتوزيع"), "Al Waha Trading & Distribution", 300, 60),
            north};
}

QJsonArray DemoCompany::loadOrSeed(const QString &dir)
{
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create " + dir.toStdString());
    const QString path = dir + "/company.json";
    if (!QFile::exists(path)) {
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + path.toStdString());
        out.write(QJsonDocument(all()).toJson());
        if (!out.commit())
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error(path.toStdString() + " is not a JSON list of companies");
    return doc.array();
}

}
