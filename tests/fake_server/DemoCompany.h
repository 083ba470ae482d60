#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace fake {

// The believable companies the fake server serves, as JSON with the server's own key names.
// "demo": admin/1234 (no secret key) and rep1/1111 with the secret key 77;
// "north": a small second company, user admin/4321. Their records carry the fixed days of
// January and February 2026 the tests know, or, given `today`, the weeks up to it.
class DemoCompany {
public:
    static QJsonArray all(std::optional<QDate> today = std::nullopt);
    static QJsonObject build(const QString &slug, const QString &name, const QString &nameEn, int itemCount,
                             int customerCount, std::optional<QDate> today = std::nullopt);
    // Reads DIR/company.json, writing the companies there first, dated up to today, when it is missing.
    static QJsonArray loadOrSeed(const QString &dir);
    // Replaces DIR/company.json with the companies as they are now; false when it cannot be written.
    static bool keep(const QString &dir, const QJsonArray &companies);
};

}
