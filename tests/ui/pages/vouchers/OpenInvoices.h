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

// The demo administrator without collecting oldest first (bit 0 of "Opt5" off): the
// voucher's invoices are allocated by hand once signed in again.
inline void allocateByHand(fake::Server &server)
{
    QJsonObject &company = *server.companyOf("demo");
    QJsonArray users = company.value("Users").toArray();
    QJsonObject admin = users[0].toObject();
    QJsonObject perms = admin.value("Perms").toObject();
    perms["Opt5"] = 0x7ffffffe;
    admin["Perms"] = perms;
    users[0] = admin;
    company["Users"] = users;
}

}
