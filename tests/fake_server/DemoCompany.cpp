/*
 * Builds the fake companies as JSON and keeps them in company.json. all makes two of them with
 * build, which fills the larger lists from generator functions; loadOrSeed writes them when the
 * file is absent and otherwise just reads it. Nothing is random: values follow from a row's index,
 * so the same arguments give the same company. The lists refer to each other by ids worked out
 * separately in each generator, such as CatId, Aid or a stock number, so a changed start value has
 * to be followed through the others. Dates come from SeedDays.
 */
#include "DemoCompany.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fake {

namespace {

// The days the records carry: the fixed January and February the tests know, or, for a
// person's demo, the weeks up to the day the company was first seeded, so that its
// dashboard opens on them. Nothing lies before the financial year's start.
class SeedDays {
public:
    // Without a value the methods give the fixed dates; with one they count back from it.
    explicit SeedDays(std::optional<QDate> today) : today_(today) {}

    QString yearStart() const { return today_ ? text(QDate(today_->year(), 1, 1)) : QStringLiteral("2026-01-01"); }
    // Spreads invoices over 27 days and then starts again. Fixed, n = 0 is 2 January, n = 26 is 28
    // January and n = 27 is 2 January again; counted back, n = 0 is 26 days ago and n = 26 is
    // today.
    QString invoice(int n) const
    {
        return today_ ? before(26 - n % 27) : QStringLiteral("2026-01-%1").arg(2 + n % 27, 2, 10, QChar('0'));
    }
    // Made for the six transfers, n from 0 to 5: the last falls on today, or on 8 February. A
    // larger n would lie in the future when counting back.
    QString transfer(int n) const
    {
        return today_ ? before(5 - n) : QStringLiteral("2026-02-%1").arg(3 + n, 2, 10, QChar('0'));
    }
    // Made for the eight logged visits, n from 0 to 7: one a day, the last on today or on 8
    // February.
    QString visit(int n) const
    {
        return today_ ? before(7 - n) : QStringLiteral("2026-02-%1").arg(1 + n, 2, 10, QChar('0'));
    }
    QString serviceVisit() const { return today_ ? before(0) : QStringLiteral("2026-02-10"); }
    // Counting back, this is the day of the oldest invoice, so no serial is bought after the first
    // sale.
    QString bought() const { return today_ ? before(26) : QStringLiteral("2026-01-15"); }
    // Nine days back matches the ODays of 9 that serialsOf writes as a constant; change both
    // together.
    QString reserved() const { return today_ ? before(9) : QStringLiteral("2026-02-01"); }

private:
    static QString text(const QDate &day) { return day.toString(Qt::ISODate); }
    // Needs today_ to be set, which the callers check first. A day before 1 January is moved up to
    // it: on 10 January, 26 days back would be 15 December and becomes 1 January, so several
    // records can share that date early in the year.
    QString before(int days) const
    {
        return text(std::max(today_->addDays(-days), QDate(today_->year(), 1, 1)));
    }

    // Also serves as the switch between the two sets of dates.
    std::optional<QDate> today_;
};

// An Arabic and an English form of one word, as pointers to UTF-8 literals; ar and en turn them
// into QString.
struct Words {
    const char *ar, *en;
};

// The 30 products, 5 brands and 2 sizes give 300 different names, just enough for the 300 items of
// the demo company. Removing a word from any of the three lists makes names repeat there.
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

// The order counts: an item's UnitId is the position plus one, so the carton is unit 2, the number
// the catalogue routes also use for a carton.
const Words units[] = {{"حبة", "Piece"}, {"كرتون", "Carton"}, {"كيس", "Bag"}, {"علبة", "Box"}};

// The position plus one is the category's Id, both in build and in the CatId of itemsOf.
const Words categoryWords[] = {
    {"مواد غذائية", "Groceries"}, {"مشروبات", "Beverages"}, {"ألبان", "Dairy"}, {"منظفات", "Cleaning"},
    {"عناية شخصية", "Personal Care"}, {"حلويات", "Sweets"},
};

// Ten first names and six family names give 60 different pairs, as many as the demo company has
// customers.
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

// Takes the length from the array's type, so the remainders below follow when a word is added, and
// a plain pointer doesn't compile. It returns int to keep the index arithmetic signed.
template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

// Rounds to two decimals, with halves going away from zero: 3.125 becomes 3.13.
double money(double v) { return std::round(v * 100.0) / 100.0; }

// The Id is text here, so branches, stocks and delegates carry text ids, while users refer to them
// by number.
QJsonObject named(int id, const QString &name) { return {{"Id", QString::number(id)}, {"Name", name}}; }

// Makes the items from their index alone. The generators of documents, transfers and serials call
// this again instead of being handed the list, which works because the same index gives the same
// item each time; a shorter list is simply the start of a longer one.
QJsonArray itemsOf(int itemCount)
{
    QJsonArray items;
    for (int i = 0; i < itemCount; ++i) {
        // Product, brand and size turn like the wheels of a counter: the product changes with each
        // item, the brand after 30 and the size after 150. Item 35 is product 5, brand 1, size 0:
        // "Palm Powdered Milk Small".
        const Words &p = products[i % count(products)];
        const Words &b = brands[(i / count(products)) % count(brands)];
        const Words &s = sizes[(i / (count(products) * count(brands))) % count(sizes)];
        const Words &u = units[i % count(units)];
        const int id = 1001 + i;
        // Costs run from 2.50 to 92.40 and don't repeat within 900 items. Index 1 gives 2.5 + 3.7
        // = 6.20, and a price a quarter higher, 7.75.
        const double cost = money(2.5 + (i * 37 % 900) / 10.0);
        // Ids start at 1001 and the barcode is 628 with ten padded digits, so index 1 has
        // 6280100007919. The factor test on 'C' picks Carton, the one unit whose English name
        // starts so; another such word would get 12 as well. Balances run from -20 to 219, so some
        // items are below zero, and one item in nine has no tax.
        items.append(QJsonObject{
            {"Id", id},
            {"Code", QStringLiteral("IT-%1").arg(id)},
            {"Name", ar(p) + " " + ar(b) + " " + ar(s)},
            {"NameEn", en(b) + " " + en(p) + " " + en(s)},
            {"Barcode", QStringLiteral("628%1").arg(100000000 + i * 7919, 10, 10, QChar('0'))},
            {"Unit", ar(u)},
            {"UnitEn", en(u)},
            {"UnitId", 1 + i % count(units)},
            {"Factor", u.en[0] == 'C' ? 12 : 1},
            {"CatId", 1 + i % count(categoryWords)},
            {"Cost", cost},
            {"Price", money(cost * 1.25)},
            {"Balance", double((i * 53) % 240) - 20.0},
            {"TaxRate", i % 9 == 0 ? 0.0 : 15.0},
        });
    }
    return items;
}

// Makes the customers from their index, in the same repeatable way as itemsOf, so that documentsOf
// and visitLog can call it again and get matching Aid values and names.
QJsonArray customersOf(int customerCount)
{
    QJsonArray customers;
    for (int i = 0; i < customerCount; ++i) {
        // The family name changes after ten customers, while first name and shop change with each.
        // Index 13 is "Saeed Al-Harbi Supermarket".
        const Words &f = firstNames[i % count(firstNames)];
        const Words &n = familyNames[(i / count(firstNames)) % count(familyNames)];
        const Words &shop = shops[i % count(shops)];
        // In the phone the remainder is taken before the sum, so the number stays between 50000000
        // and 99999998 and has eight digits: index 1 gives 0550104729. Balances start at -1500.00
        // and stay below 3500.00, so both signs occur. Customers without an e-mail carry an empty
        // string and not a missing key.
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

// Prop names the book and Tp the kind of document, so two books can share a kind: 11 and 12 are
// both 22, one for cash and one on account. documentsOf uses those two, transfersOf uses 17, and
// reportDesigns repeats the Tp values.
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
    // An admin gets stock 1 and 0x7fffffff, the 31 bits that fit a positive int, in each Opt
    // field; others get stock 2 and a few low bits. A delegate of 0 means none and leaves
    // DelegatePhone empty, while 3 gives 0551112003.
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

// A fixed chart, the same for each company. Suppliers, tax and sales carry negative balances,
// cash, bank and expenses positive ones. Account 2201 is the AccId of the 15 percent tax in build,
// so the two must agree.
QJsonArray chartOfAccounts()
{
    const struct {
        int aid;
        const char *no, *name;
        int type;
        double balance;
    } rows[] = {
        {1101, "1101", "الصندوق الرئيسي", 1, 18250.0},       {1102, "1102", "صندوق سيارة التوزيع 1", 1, 3120.5},
        {1111, "1111", "البنك الأهلي", 2, 154300.75},         {1200, "1200", "العملاء", 3, 0.0},
        {1401, "1401", "مخزون المستودع الرئيسي", 4, 0.0},    {2101, "2101", "الموردون", 5, -48200.0},
        {2201, "2201", "ضريبة القيمة المضافة", 6, -6230.4},   {4101, "4101", "المبيعات", 7, -212400.0},
        {4102, "4102", "مردودات المبيعات", 7, 3400.0},        {4201, "4201", "الخصم المسموح به", 8, 1250.0},
        {5101, "5101", "مصروفات نقل", 9, 2200.0},             {5102, "5102", "رواتب المندوبين", 9, 36000.0},
    };
    QJsonArray out;
    for (const auto &r : rows)
        out.append(QJsonObject{{"Aid", r.aid}, {"No", r.no}, {"Name", QString::fromUtf8(r.name)}, {"AType", r.type},
                               {"Balance", r.balance}});
    return out;
}

// Sales invoices of the weeks up to the data's last day: cash and on account.
QJsonArray documentsOf(int itemCount, int customerCount, const SeedDays &days)
{
    QJsonArray out;
    const QJsonArray items = itemsOf(itemCount);
    // Rebuilt from the same counts as the company's own lists, so the ids, names and prices copied
    // into the invoices exist there too.
    const QJsonArray customers = customersOf(customerCount);
    // Makes 40 invoices, or none without customers, since the remainder by customerCount needs at
    // least one. With fewer than 40 customers the list is gone through again.
    for (int n = 0; n < 40 && customerCount > 0; ++n) {
        const QJsonObject c = customers.at(n % customerCount).toObject();
        // One invoice in three is cash, beginning with the first: n = 0 is cash, 1 and 2 are on
        // account.
        const bool credit = n % 3 != 0;
        QJsonArray lines;
        double total = 0;
        // An invoice has one to four lines. The steps of 7 and 13 spread the items over the
        // catalogue, and quantities stay between 1 and 5.
        for (int l = 0; l < 1 + n % 4; ++l) {
            const QJsonObject item = items.at((n * 7 + l * 13) % itemCount).toObject();
            const double quant = 1 + (n + l) % 5;
            const double price = item.value("Price").toDouble();
            total += quant * price;
            lines.append(QJsonObject{{"GetMID", item.value("Id")}, {"GetANa", item.value("Name")},
                                     {"GetQuant", quant}, {"GetPrice", price}, {"GetUID", item.value("UnitId")},
                                     {"GetUnit", 1}, {"GetCu", item.value("Factor")}, {"GetWID", 1},
                                     {"GetTotal", money(quant * price)}, {"GetNote", ""}});
        }
        // total is summed unrounded and rounded only now and in GetTotal. The first invoice has
        // one piece at 3.13, so its net is 3.5995, rounded to 3.60.
        const double net = money(total * 1.15);
        // Two successive invoices share a GetINum (n = 4 and 5 are both 1003, both in book 12), so
        // only Id tells them apart. A cash invoice has account 0, an empty name, its net as
        // payment and nothing remaining. On account, an odd n still owes the whole net and an even
        // n 40 percent of it.
        out.append(QJsonObject{
            {"Id", 5001 + n},
            {"GetTp", 22},
            {"GetPropID", credit ? 12 : 11},
            {"GetBook", "A"},
            {"GetINum", QString::number(1001 + n / 2)},
            {"GetIDate", days.invoice(n)},
            {"GetHowBill", credit ? 2 : 1},
            {"GetCSAID", credit ? c.value("Aid") : QJsonValue(0)},
            {"GetCSName", credit ? c.value("Name") : QJsonValue("")},
            {"GetBranchID", 1},
            {"GetTotal", money(total)},
            {"GetTotalNet", net},
            {"GetPayment", credit ? 0.0 : net},
            {"Remaining", credit ? money(net * (n % 2 ? 1.0 : 0.4)) : 0.0},
            {"GetNote", QString::fromUtf8("فاتورة مبيعات : %1").arg(1001 + n / 2)},
            {"MatsLS", lines},
        });
    }
    return out;
}

QJsonArray transfersOf(int itemCount, const SeedDays &days)
{
    QJsonArray out;
    const QJsonArray items = itemsOf(itemCount);
    // The check on itemCount guards the remainder below, so a company without items gets no
    // transfers.
    for (int n = 0; n < 6 && itemCount > 0; ++n) {
        QJsonArray lines;
        // A transfer has two to four lines, with quantities 6, 12, 18 and 24. The lines of the
        // first two transfers are delivered in full, those of the others not at all.
        for (int l = 0; l < 2 + n % 3; ++l) {
            const QJsonObject item = items.at((n * 11 + l * 5) % itemCount).toObject();
            const double quant = 6 + 6 * l;
            lines.append(QJsonObject{{"Mid", item.value("Id")}, {"Name", item.value("Name")},
                                     {"Num", item.value("Barcode")}, {"Code", item.value("Code")},
                                     {"UnitName", item.value("Unit")}, {"Uid", item.value("UnitId")}, {"Unit", 1},
                                     {"Cu", item.value("Factor")}, {"Quant", quant},
                                     {"QtyDelivery", n < 2 ? quant : 0.0}, {"Price", item.value("Cost")},
                                     {"Note", ""}, {"LnGuid", QStringLiteral("ln-%1-%2").arg(n).arg(l)},
                                     {"WidOut", n % 2 ? 2 : 1}, {"WidIn", n % 2 ? 1 : 2}});
        }
        // Even transfers go from stock 1 to 2 and odd ones back, with the users swapped the same
        // way, since user 1 has stock 1 and user 2 has stock 2. The lines repeat the direction in
        // WidOut and WidIn, so both places must agree. The first two are posted with DState 3, the
        // rest have 2, and only the last is pending.
        out.append(QJsonObject{{"Rid", 7001 + n},
                               {"PropId", 17},
                               {"Num", QString::number(301 + n)},
                               {"Date", days.transfer(n)},
                               {"FromStore", n % 2 ? 2 : 1},
                               {"ToStore", n % 2 ? 1 : 2},
                               {"FUserId", n % 2 ? 2 : 1},
                               {"TUserId", n % 2 ? 1 : 2},
                               {"DState", n < 2 ? 3 : 2},
                               {"IsPost", n < 2 ? 1 : 0},
                               {"IsPending", n == 5 ? 1 : 0},
                               {"Note", QString::fromUtf8("تحميل سيارة التوزيع")},
                               {"Lines", lines}});
    }
    return out;
}

// Three fixed visits, one for each VisStatus from 1 to 3, so that each stage has an example
// whatever the company's size.
QJsonArray serviceVisits(const SeedDays &days)
{
    const struct {
        int id;
        const char *customer, *site, *device, *model, *serial;
        int status;
    } rows[] = {
        {9101, "سوبرماركت محمد العتيبي", "الفرع الرئيسي - حي النخيل", "ثلاجة عرض", "FR-450", "SN-88231", 1},
        {9102, "بقالة خالد الحربي", "طريق الملك فهد", "مكينة قهوة", "CM-20", "SN-11902", 2},
        {9103, "تموينات سعيد القحطاني", "حي الروضة", "ميزان إلكتروني", "SC-7", "SN-55310", 3},
    };
    const QString day = days.serviceVisit();
    QJsonArray out;
    for (const auto &r : rows) {
        // The other fields follow from the status. At 1 there are no times and no step is done;
        // from 2 there is a start time and the first step is done; at 3 the end time, the second
        // step, the signature and a part are added. Step and part ids are built from the visit's,
        // so 9101 has steps 91011 and 91012, and they can't collide between visits.
        out.append(QJsonObject{
            {"VisID", r.id},
            {"VisNo", QStringLiteral("SV-%1").arg(r.id)},
            {"CustName", QString::fromUtf8(r.customer)},
            {"SiteName", QString::fromUtf8(r.site)},
            {"DevName", QString::fromUtf8(r.device)},
            {"ModelName", r.model},
            {"SerialNo", r.serial},
            {"ConNo", QStringLiteral("CN-%1").arg(r.id - 9000)},
            {"Contact", QString::fromUtf8("أبو فهد")},
            {"Phone", "0551234567"},
            {"Address", QString::fromUtf8(r.site)},
            {"Note", QString::fromUtf8("صيانة دورية")},
            {"PlanDate", day},
            {"PlanFrom", "09:00"},
            {"PlanTo", "11:00"},
            {"StartAt", r.status >= 2 ? QJsonValue(day + " 09:12") : QJsonValue()},
            {"EndAt", r.status == 3 ? QJsonValue(day + " 10:40") : QJsonValue()},
            {"VisStatus", r.status},
            {"HasSign", r.status == 3},
            {"RequireSign", true},
            {"RequirePhoto", r.id != 9103},
            {"Steps", QJsonArray{QJsonObject{{"StepID", r.id * 10 + 1}, {"StepNo", 1},
                                             {"Name", QString::fromUtf8("فحص الجهاز")}, {"NeedPhoto", false},
                                             {"IsDone", r.status >= 2}, {"Note", ""}},
                                 QJsonObject{{"StepID", r.id * 10 + 2}, {"StepNo", 2},
                                             {"Name", QString::fromUtf8("تنظيف وتعقيم")}, {"NeedPhoto", true},
                                             {"IsDone", r.status == 3}, {"Note", ""}}}},
            {"Parts", r.status == 3 ? QJsonArray{QJsonObject{{"VpID", r.id * 10 + 5}, {"Code", "P-220"},
                                                             {"ItemName", QString::fromUtf8("فلتر مياه")},
                                                             {"Qty", 1.0}, {"Price", 45.0}, {"Chargeable", true}}}
                                    : QJsonArray{}},
            {"Photos", QJsonArray{}},
        });
    }
    return out;
}

QJsonArray visitLog(int customerCount, const SeedDays &days)
{
    QJsonArray out;
    const QJsonArray customers = customersOf(customerCount);
    // Eight visits, or none without customers; a shorter customer list is gone through again.
    for (int n = 0; n < 8 && customerCount > 0; ++n) {
        const QJsonObject c = customers.at(n % customerCount).toObject();
        // The hours run from 9 to 16, always at half past. In Location the digits are appended to
        // the fraction and not added: n = 3 gives 24.713,46.679 and n = 4 gives 24.714,46.6712.
        // Visits with an odd n belong to rep1 and have a note, the others belong to admin and have
        // an empty one.
        out.append(QJsonObject{{"Vid", 8001 + n},
                               {"Aid", c.value("Aid")},
                               {"Name", c.value("Name")},
                               {"VDate", QStringLiteral("%1 %2:30").arg(days.visit(n)).arg(9 + n)},
                               {"State", 1 + n % 4},
                               {"Location", QStringLiteral("24.71%1,46.67%2").arg(n).arg(n * 3)},
                               {"Note", n % 2 ? QString::fromUtf8("العميل طلب زيارة الأسبوع القادم") : QString()},
                               {"User", n % 2 ? "rep1" : "admin"}});
    }
    return out;
}

QJsonArray serialsOf(int itemCount, const SeedDays &days)
{
    QJsonArray out;
    const QJsonArray items = itemsOf(itemCount);
    const Words colors[] = {{"أسود", "Black"}, {"فضي", "Silver"}, {"أبيض", "White"}};
    for (int n = 0; n < 12 && itemCount > 0; ++n) {
        const QJsonObject item = items.at((n * 17) % itemCount).toObject();
        // A serial costs ten times the item's own cost: an item at 2.50 gives 25.00 here and a
        // price of 32.50.
        const double cost = item.value("Cost").toDouble() * 10;
        // Picks n = 1, 5 and 9 as reserved; the fields from IsBlocked to Phone below depend on it.
        const bool reserved = n % 4 == 1;
        // Price is text with two decimals while Cost is a number. Size turns with 2 and colour
        // with 3, so the twelve serials show each pairing twice. Three successive serials share a
        // BuyNum. A reserved one names an order, a date and an agent, whose phone is the one user
        // gives delegate 3; the others hold 0 or null there. The last serial is hidden and isn't
        // reserved.
        out.append(QJsonObject{
            {"Id", 6001 + n},
            {"Mid", item.value("Id")},
            {"Name", item.value("Name")},
            {"Serial", QStringLiteral("SR%1").arg(240000 + n * 37)},
            {"Price", QString::number(money(cost * 1.3), 'f', 2)},
            {"Cost", money(cost)},
            {"Size", n % 2 ? "L" : "M"},
            {"SizeId", 1 + n % 2},
            {"Color", ar(colors[n % 3])},
            {"ColorId", 1 + n % 3},
            {"Loc", 1 + n % 2},
            {"Supplier", QString::fromUtf8("مؤسسة التقنية الحديثة")},
            {"BuyNum", QString::number(401 + n / 3)},
            {"IsHide", n == 11 ? 1 : 0},
            {"IsBlocked", reserved ? 1 : 0},
            {"Oid", reserved ? 3301 + n : 0},
            {"INum", reserved ? QJsonValue(QString::number(55 + n)) : QJsonValue()},
            {"ODate", reserved ? QJsonValue(days.reserved()) : QJsonValue()},
            {"ODays", reserved ? 9 : 0},
            {"Agent", reserved ? QJsonValue(QString::fromUtf8("سالم الحربي")) : QJsonValue()},
            {"Phone", reserved ? QJsonValue("0551112003") : QJsonValue()},
            {"Note", ""},
            {"BuyDate", days.bought()},
        });
    }
    return out;
}

// Bound to the fields of the documents the device builds itself ("doc.", "totals.", "line.").
QString layoutOf(const char *title, bool roll)
{
    // The two widths are for a receipt roll and for a page. Positions below are worked out from
    // them, so one layout serves both.
    const double width = roll ? 72 : 190;
    // A detail row is split 60 to 40 between name and total, 43.2 and 28.8 on a roll. In the
    // footer the picture is 25 wide and the net begins at 27, which leaves it 45 on a roll and 163
    // on a page.
    const QJsonObject layout{
        {"lang", "ar"},
        {"bands", QJsonObject{{"reportHeader", QJsonObject{{"height", 28}}},
                              {"columnHeader", QJsonObject{{"height", 8}}},
                              {"detail", QJsonObject{{"height", 7}}},
                              {"reportFooter", QJsonObject{{"height", 30}}}}},
        {"elements",
         QJsonArray{
             QJsonObject{{"band", "reportHeader"}, {"type", "label"}, {"x", 0}, {"y", 2}, {"w", width}, {"h", 8},
                         {"text", QString::fromUtf8(title)}, {"align", "center"},
                         {"font", QJsonObject{{"size", 14}, {"bold", true}}}},
             QJsonObject{{"band", "reportHeader"}, {"type", "field"}, {"x", 0}, {"y", 12}, {"w", width / 2},
                         {"h", 6}, {"binding", "doc.INum"}, {"prefix", QString::fromUtf8("رقم: ")}},
             QJsonObject{{"band", "reportHeader"}, {"type", "field"}, {"x", width / 2}, {"y", 12}, {"w", width / 2},
                         {"h", 6}, {"binding", "doc.IDate"}, {"format", "yyyy/MM/dd"}},
             QJsonObject{{"band", "detail"}, {"type", "field"}, {"x", 0}, {"y", 0}, {"w", width * 0.6}, {"h", 7},
                         {"binding", "line.MatName"}},
             QJsonObject{{"band", "detail"}, {"type", "field"}, {"x", width * 0.6}, {"y", 0}, {"w", width * 0.4},
                         {"h", 7}, {"binding", "line.Total"}, {"format", "#,##0.00"}},
             QJsonObject{{"band", "reportFooter"}, {"type", "image"}, {"x", 0}, {"y", 2}, {"w", 25}, {"h", 25},
                         {"binding", "doc.Qr"}},
             QJsonObject{{"band", "reportFooter"}, {"type", "field"}, {"x", 27}, {"y", 2}, {"w", width - 27},
                         {"h", 7}, {"binding", "totals.Net"}, {"format", "#,##0.00"},
                         {"prefix", QString::fromUtf8("الإجمالي: ")}},
         }},
    };
    // The layout is returned as text, so LayoutJson holds JSON inside a JSON string and a reader
    // has to parse it a second time.
    return QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact));
}

// Each Tp has exactly one default design, including the two statements under Tp 0; a new row for
// an existing Tp should keep it so. A roll gets margins of 2 on all sides, a page 10 above and
// below and 8 at the sides.
QJsonArray reportDesigns()
{
    const struct {
        int rid, tp;
        const char *name, *paper;
        bool isDefault, roll;
    } rows[] = {
        {1, 22, "فاتورة ضريبية A4", "A4", true, false},     {2, 22, "إيصال حراري 80 مم", "80MM", false, true},
        {3, 23, "إشعار دائن A4", "A4", true, false},        {4, 37, "طلب مبيعات", "A4", true, false},
        {5, 7, "سند قبض", "A5", true, false},               {6, 8, "سند صرف", "A5", true, false},
        {7, 31, "إذن مناقلة", "A4", true, false},           {20, 0, "كشف حساب تفصيلي", "A4", true, false},
        {21, 0, "كشف حساب مختصر", "A4", false, false},
    };
    QJsonArray out;
    for (const auto &r : rows)
        out.append(QJsonObject{{"Rid", r.rid},
                               {"Tp", r.tp},
                               {"Name", QString::fromUtf8(r.name)},
                               {"PaperSize", r.paper},
                               {"Orientation", 0},
                               {"IsDefault", r.isDefault},
                               {"LayoutJson", layoutOf(r.name, r.roll)},
                               {"MarginTop", r.roll ? 2.0 : 10.0},
                               {"MarginBottom", r.roll ? 2.0 : 10.0},
                               {"MarginLeft", r.roll ? 2.0 : 8.0},
                               {"MarginRight", r.roll ? 2.0 : 8.0}});
    return out;
}

}

// Puts one company together. Apart from the arguments all data is fixed, so without today two
// calls with the same arguments give equal objects, and companies differ only in names, counts and
// what depends on them.
QJsonObject DemoCompany::build(const QString &slug, const QString &name, const QString &nameEn, int itemCount,
                               int customerCount, std::optional<QDate> today)
{
    // One SeedDays serves all the lists, so their dates fit together.
    const SeedDays days(today);
    QJsonArray cats;
    for (int i = 0; i < count(categoryWords); ++i)
        cats.append(QJsonObject{{"Id", i + 1}, {"Name", ar(categoryWords[i])}, {"NameEn", en(categoryWords[i])}});
    // The fixed ids here are used elsewhere: stocks 1 and 2 by the users and transfers, delegate 3
    // by rep1. CatalogStamp is made from slug and item count, such as "demo-300", so changing a
    // price or a name alone leaves the stamp as it was.
    return {
        {"Slug", slug},
        {"Name", name},
        {"NameEn", nameEn},
        {"VatNo", "310122393500003"},
        {"YearStart", days.yearStart()},
        {"Users", QJsonArray{user("admin", "1234", "", 1, "مدير النظام", 0, true),
                             user("rep1", "1111", "77", 2, "مندوب المبيعات سالم", 3, false)}},
        {"Branches", QJsonArray{named(1, QString::fromUtf8("الفرع الرئيسي")), named(2, QString::fromUtf8("فرع جدة"))}},
        {"Stocks", QJsonArray{named(1, QString::fromUtf8("المستودع الرئيسي")), named(2, QString::fromUtf8("سيارة التوزيع 1")),
                              named(3, QString::fromUtf8("سيارة التوزيع 2"))}},
        {"Delegates", QJsonArray{named(3, QString::fromUtf8("سالم الحربي")), named(4, QString::fromUtf8("فهد الدوسري"))}},
        {"Taxes", QJsonArray{QJsonObject{{"Id", "1"}, {"Name", QString::fromUtf8("ضريبة القيمة المضافة")}, {"Rate", 15.0},
                                         {"AccId", 2201}},
                             QJsonObject{{"Id", "2"}, {"Name", QString::fromUtf8("معفى")}, {"Rate", 0.0}, {"AccId", 0}}}},
        {"Categories", cats},
        {"Items", itemsOf(itemCount)},
        {"Customers", customersOf(customerCount)},
        {"Books", books()},
        {"CatalogStamp", QStringLiteral("%1-%2").arg(slug).arg(itemCount)},
        {"Accounts", chartOfAccounts()},
        {"Documents", documentsOf(itemCount, customerCount, days)},
        {"Transfers", transfersOf(itemCount, days)},
        {"ServiceVisits", serviceVisits(days)},
        {"Visits", visitLog(customerCount, days)},
        {"Serials", serialsOf(itemCount, days)},
        {"Reports", reportDesigns()},
    };
}

QJsonArray DemoCompany::all(std::optional<QDate> today)
{
    // The second company is small, with 24 items and 8 customers, and differs in its users as
    // well: only the admin remains, with another password, so a login that works for one company
    // fails for the other.
    QJsonObject north = build("north", QString::fromUtf8("مؤسسة الشمال التجارية"), "North Trading Est.", 24, 8, today);
    QJsonArray users = north.value("Users").toArray();
    QJsonObject admin = users.at(0).toObject();
    admin["Password"] = "4321";
    // at and value return copies, so the changed admin has to be written back into the object;
    // this also drops the second user.
    north["Users"] = QJsonArray{admin};
    return {build("demo", QString::fromUtf8("شركة الواحة للتجارة والتوزيع"), "Al Waha Trading & Distribution", 300, 60, today),
            north};
}

// Replaces the file as a whole or not at all: QSaveFile writes to a temporary file and puts it in
// place on commit. The steps are chained, so a failed open or write never reaches commit, the old
// file stays and the result is false. The directory must already exist.
bool DemoCompany::keep(const QString &dir, const QJsonArray &companies)
{
    QSaveFile out(dir + "/company.json");
    return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(companies).toJson()) >= 0 && out.commit();
}

// Returns the companies kept in dir, creating directory and file on first use. Failures are thrown
// as runtime_error with the path in the text, so a caller never gets a half-read list.
QJsonArray DemoCompany::loadOrSeed(const QString &dir)
{
    // mkpath also succeeds when the directory is already there, so later runs pass through here
    // unharmed.
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create " + dir.toStdString());
    const QString path = dir + "/company.json";
    // Today's date is used only when the file is absent. Later runs keep the dates of the first
    // one, and an existing file, even a damaged one, isn't overwritten here; deleting it brings a
    // fresh set.
    if (!QFile::exists(path) && !keep(dir, all(QDate::currentDate())))
        throw std::runtime_error("cannot write " + path.toStdString());
    // The file is read back even when it was just written, so a first run and later ones return
    // data that took the same way through JSON.
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
    // Checks that the text parses and that its top level is a list; the entries themselves aren't
    // examined, so a company edited by hand can lack keys.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw std::runtime_error(path.toStdString() + " is not a JSON list of companies");
    return doc.array();
}

}
