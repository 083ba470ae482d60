#pragma once

#include "support/ScreenTest.h"
#include "support/UiStallProbe.h"

#include <QString>

namespace test_support {

// The long lists a user grows, opened over the real root with as many rows as
// asked and the UI thread probed meanwhile: the pending operations (queued in
// the store), the visit log and the customers (served by the fake server).
// Used by the stall test and by the stall benchmark, which starts it by hand.
class ListStallScene : public ScreenTest {
public:
    enum class List { Pending, Visits, Customers };

    // Texts typed into a search, six letters each.
    static inline const QString search = QStringLiteral("Hassan");
    // Rows of the customers' list whose name holds the search.
    static constexpr int searchEvery = 7;

    static QString nameOf(List list);
    // The list has a search box, typed into and submitted with Enter.
    static bool hasSearch(List list) { return list == List::Customers; }

    // For a benchmark, which runs no test: the fixture's set-up and tear-down.
    void begin() { SetUp(); }
    void end() { TearDown(); }

    // Gives the list `rows` rows: queued or served from now on.
    void fill(List list, int rows);
    // Opens the list over the home page and waits until its rows are shown and
    // painted; the longest stall meanwhile, or a negative figure when they never were.
    double openStall(List list);
    // Types the search into the opened list's box key by key and submits it,
    // waiting until the kept rows show; the longest stall, negative as above.
    double searchStall(List list);
    // The longest stall of the event loop turning with nothing to do, as long as an opening.
    double idleStall();
    // Closes the opened list.
    void close();

protected:
    void SetUp() override;
    void TestBody() override {}

private:
    void queuePending(int rows);
    void serveVisits(int rows);
    void serveCustomers(int rows);
    bool shownWith(List list, int rows) const;
    int rowsOf(List list) const;
    QString searchBoxOf(List list) const;

    QPointer<QWidget> page_;
    int rows_ = 0;
    UiStallProbe probe_;
};

}
