#pragma once

#include "fake_server/Server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace test_support {

// The balance the demo company holds for the customer account.
inline double demoBalance(fake::Server &server, qint64 aid)
{
    for (const auto &entry : server.companyOf("demo")->value("Customers").toArray())
        if (entry.toObject().value("Aid").toInteger() == aid)
            return entry.toObject().value("Balance").toDouble();
    ADD_FAILURE() << "no customer " << aid;
    return 0;
}

}
