/*
 * Gives the sales tests a signed-in fixture whose PosState can be rebuilt as often as a case
 * needs. A test sets nextCustomer or pickIndex and calls fresh(); the hooks read those members
 * only when they are called, and they record errors, login requests and offered rows for later
 * checks.
 */
#pragma once

#include "support/FakeServerTest.h"
#include "ui/ErrorText.h"
#include "ui/pages/sales/PosFixture.h"

#include <memory>
#include <optional>

namespace sales_test {

// Takes the value by copy, since a reference could dangle while the coroutine is suspended.
template <typename T>
QCoro::Task<std::optional<T>> handed(std::optional<T> value)
{
    co_return value;
}

// The point of sale's state against the fake company server, signed in online
// as the admin; its pickers answer what the test set beforehand.
class PosServerTest : public test_support::FakeServerTest {
protected:
    void SetUp() override
    {
        FakeServerTest::SetUp();
        test_support::runTask(L::setLang("en"));
        ASSERT_TRUE(signInOnline());
    }

    // Replaces the previous state, so a reference from an earlier call must not be used
    // afterwards.
    PosState &fresh(qint64 tp = 22, qint64 prop = 11)
    {
        PosHooks hooks = rec.hooks();
        hooks.toLogin = [this] { ++toLogins; };
        hooks.showError = [this](std::exception_ptr failure, QString title) {
            errors << title + " | " + ErrorText::of(failure);
            return shownAtOnce();
        };
        hooks.pickCustomer = [this] { return handed(nextCustomer); };
        hooks.pickSource = [this](QList<SourceInvoiceRow> rows) {
            offered = rows;
            std::optional<SourceInvoiceRow> chosen;
            // With no index, or one past the last row, the picker answers with no choice.
            if (pickIndex && *pickIndex < rows.size())
                chosen = rows.at(*pickIndex);
            return handed(chosen);
        };
        state = std::make_unique<PosState>(tp, prop, hooks);
        return *state;
    }

    static QCoro::Task<> shownAtOnce() { co_return; }

    Recorder rec;
    QStringList errors;
    int toLogins = 0;
    std::optional<Picked> nextCustomer;
    std::optional<int> pickIndex;
    QList<SourceInvoiceRow> offered;
    std::unique_ptr<PosState> state;
};

}
