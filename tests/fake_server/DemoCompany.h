#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace fake {

// The believable companies the fake server serves, as JSON with the server's own key names.
// "demo": admin/1234 (no secret key) and rep1/1111 with the secret key 77;
// "north": a small second company, user admin/4321.
class DemoCompany {
public:
    static QJsonArray all();
    static QJsonObject build(const QString &slug, const QString &name, const QString &nameEn, int itemCount,
                             int customerCount);
    // Reads DIR/company.json, writing the generated companies there first when it is missing.
    static QJsonArray loadOrSeed(const QString &dir);
};

}
