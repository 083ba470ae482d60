#pragma once

#include "fake_server/Server.h"

#include <QJsonArray>
#include <QJsonObject>

namespace test_support {

// One more open credit invoice of the customer in the demo company.
inline void addOpenInvoice(fake::Server &server, qint64 aid, qint64 id, const QString &date, double remaining)
{
    QJsonObject &company = *server.companyOf("demo");
    QJsonArray docs = company.value("Documents").toArray();
    docs.append(QJsonObject{{"Id", id}, {"GetTp", 22}, {"GetPropID", 12}, {"GetBook", "A"},
                            {"GetINum", QString::number(id)}, {"GetIDate", date}, {"GetHowBill", 2},
                            {"GetCSAID", aid}, {"GetTotalNet", remaining}, {"Remaining", remaining}});
    company["Documents"] = docs;
}

}
