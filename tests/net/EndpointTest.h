#pragma once

#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "net/OutcomeUnknown.h"
#include "net/ServerRefusal.h"
#include "net/SessionLost.h"
#include "support/FakeServerTest.h"
#include "support/RunTask.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace test_support {

inline const std::string formType = "application/x-www-form-urlencoded; charset=utf-8";
inline const std::string jsonType = "application/json; charset=utf-8";

// One request an endpoint method must send, byte for byte.
struct Sent {
    const char *what;
    std::function<void()> call;
    std::string method, target;
    std::optional<std::string> contentType;
    std::string body;
};

// What a method made of a scripted failure.
enum class Outcome { Nothing, Something, Http, Fault, Lost, Refusal, Unknown };

inline const char *nameOf(Outcome o)
{
    switch (o) {
    case Outcome::Nothing: return "nothing";
    case Outcome::Something: return "an answer";
    case Outcome::Http: return "HttpStatusError";
    case Outcome::Fault: return "NetFault";
    case Outcome::Lost: return "SessionLost";
    case Outcome::Refusal: return "ServerRefusal";
    case Outcome::Unknown: return "OutcomeUnknown";
    }
    return "?";
}

// A method's rule for one failure: the call answers true when it gave nothing.
struct Rule {
    const char *path;
    std::function<bool()> givesNothing;
    fake::Answer failure;
    Outcome expected;
};

// Endpoint tests run signed in to the demo company, so every route answers as the server would.
class EndpointTest : public FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        signIn();
        server.clearRequests();
    }

    void expectSent(const std::vector<Sent> &table)
    {
        for (const Sent &row : table) {
            server.clearRequests();
            row.call();
            const auto requests = server.requests();
            ASSERT_EQ(requests.size(), 1u) << row.what;
            const fake::Request &got = requests.front();
            EXPECT_EQ(got.method, row.method) << row.what;
            EXPECT_EQ(got.target, row.target) << row.what;
            EXPECT_EQ(got.header("Content-Type"), row.contentType) << row.what;
            EXPECT_EQ(got.body, row.body) << row.what;
        }
    }

    Outcome outcomeOf(const Rule &rule)
    {
        // Enough for every attempt of a retried read.
        server.script(rule.path, rule.failure, 3);
        Outcome got;
        try {
            got = rule.givesNothing() ? Outcome::Nothing : Outcome::Something;
        } catch (const SessionLost &) {
            got = Outcome::Lost;
        } catch (const HttpStatusError &) {
            got = Outcome::Http;
        } catch (const NetFault &) {
            got = Outcome::Fault;
        } catch (const ServerRefusal &) {
            got = Outcome::Refusal;
        } catch (const OutcomeUnknown &) {
            got = Outcome::Unknown;
        }
        server.clearScripts();
        return got;
    }

    void expectRules(const std::vector<Rule> &table)
    {
        for (const Rule &rule : table)
            EXPECT_STREQ(nameOf(outcomeOf(rule)), nameOf(rule.expected)) << rule.path;
    }

    // The failures a method meets: the server failing, the connection dropping, the session gone
    // (to a write, with the heartbeat still answering, that is an outcome unknown).
    static fake::Answer serverError() { return fake::Answer::withStatus(500, "Internal Server Error"); }
    static fake::Answer dropped() { return fake::Answer::resetAfterHeaders(); }
    static fake::Answer lost() { return fake::Answer::redirectToLogin(); }
};

}
