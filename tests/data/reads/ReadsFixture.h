#pragma once

#include "data/Data.h"
#include "fake_server/DemoCompany.h"
#include "net/LoginResponse.h"
#include "session/AppSession.h"
#include "support/FakeServerTest.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonObject>

namespace test_support {

// The demo company over loopback with a catalogue of the given size, signed in
// on the server and in the session (no permission bits, so the catalogue is
// asked without balances).
class ReadsFixture : public FakeServerTest {
protected:
    static constexpr qint64 store = 1;
    static constexpr qint64 branch = 1;

    void SetUp() override
    {
        FakeServerTest::SetUp();
        setItems(2500);
        setStamp("stamp-1");
        signIn();
        AppSession::signIn(LoginResponse(Js::parse(R"({"ok":true,"User":{"Uid":1}})")), QStringLiteral("demo"),
                           QStringLiteral("admin"), false);
    }

    QJsonObject &demo() { return *server.companyOf("demo"); }
    void setItems(int count)
    {
        demo()["Items"] = fake::DemoCompany::build("demo", "d", "d", count, 0).value("Items");
    }
    void setStamp(const char *stamp) { demo()["CatalogStamp"] = stamp; }
    void goOffline() { AppSession::setOffline(true); }

    int catalogRequests() { return server.countOf("Documents/PosCatalog"); }
};

}
