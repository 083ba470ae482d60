/*
 * Builds the catalogue as a list of JSON objects, each worked out from its index alone, so every
 * call gives equal content and runs can be compared. The index picks product, brand and unit out
 * of small word tables by remainder, and the other fields follow from it by arithmetic. Each call
 * makes a new list.
 */
#pragma once

// A generated catalogue of 100,000 items with Arabic and English names, codes,
// barcodes, units, prices and balances, as the benchmarks of the catalogue use it.
#include "net/JsonList.h"
#include "net/JsonObject.h"
#include "net/JsonValue.h"

#include <QString>

namespace bench_catalogue {

constexpr int itemCount = 100000;

struct Words {
    const char *ar, *en;
};

const Words products[] = {
    {"أرز بسمتي", "Basmati Rice"}, {"سكر", "Sugar"},           {"زيت دوار الشمس", "Sunflower Oil"},
    {"شاي أسود", "Black Tea"},     {"قهوة عربية", "Arabic Coffee"}, {"حليب مجفف", "Powdered Milk"},
    {"معكرونة", "Pasta"},          {"طحين", "Flour"},           {"عدس", "Lentils"},
    {"حمص", "Chickpeas"},          {"تمر", "Dates"},            {"عسل", "Honey"},
    {"مياه معدنية", "Mineral Water"}, {"عصير برتقال", "Orange Juice"}, {"جبنة بيضاء", "White Cheese"},
    {"صابون", "Soap"},             {"شامبو", "Shampoo"},        {"بسكويت", "Biscuits"},
};
const Words brands[] = {{"الواحة", "Al Waha"}, {"النخيل", "Palm"}, {"الريف", "Reef"},
                        {"السنبلة", "Sunbula"}, {"الصفاء", "Safa"}, {"المراعي", "Meadows"}};
const Words units[] = {{"حبة", "Piece"}, {"كرتون", "Carton"}, {"كيس", "Bag"}, {"علبة", "Box"}};

// Takes the array by reference, so the length comes from its type at compile time and a pointer is
// refused.
template <typename T, size_t N>
constexpr int count(const T (&)[N])
{
    return int(N);
}

inline JsonListPtr catalogue()
{
    auto list = JsonList::create();
    list->reserve(itemCount);
    for (int i = 0; i < itemCount; ++i) {
        const Words &p = products[i % count(products)];
        // The brand moves on once all 18 products have passed. Item 20 takes product 2 and brand
        // 1, which gives "Palm Sunflower Oil 100".
        const Words &b = brands[(i / count(products)) % count(brands)];
        const Words &u = units[i % count(units)];
        // 108 is 18 products times 6 brands, so the size grows by one when every pair has been
        // used. After 97,200 items the sizes start over and names repeat, while ids and codes stay
        // distinct.
        const QString size = QString::number(100 + (i / 108) % 900);
        auto item = JsonObject::create();
        item->insert("GetMID", 1 + i);
        item->insert("GetUID", 1 + i % 4);
        item->insert("GetClassTax", i % 9 ? 1 : 0);
        // Ten padded digits after the prefix make 13 in all, as 6280100000000 for the first item.
        // The largest product still fits an int at this item count.
        item->insert("GetNum", QString("628%1").arg(100000000 + i * 7919, 10, 10, QChar('0')));
        item->insert("GetCode", QString("IT-%1").arg(i + 1, 6, 10, QChar('0')));
        item->insert("GetANa", QString::fromUtf8(p.ar) + ' ' + QString::fromUtf8(b.ar) + ' ' + size);
        item->insert("GetENa", QString::fromUtf8(b.en) + ' ' + QString::fromUtf8(p.en) + ' ' + size);
        item->insert("GetUnitName", QString::fromUtf8(u.ar));
        item->insert("GetFoto", nullptr);
        item->insert("GetPrice", 2.5 + (i * 37 % 900) / 10.0);
        item->insert("GetSalePrice", 2.5 + (i * 37 % 900) / 10.0);
        item->insert("GetMatBalance", double(i % 240) - 20.0);
        item->insert("GetTaxRateLn", i % 9 ? 15.0 : 0.0);
        // Only "Carton" begins with C, so cartons get 12 and the other units 1.
        item->insert("GetCu", u.en[0] == 'C' ? 12.0 : 1.0);
        item->insert("GetUnit", 1);
        list->push_back(JsonValue(item));
    }
    return list;
}

}
