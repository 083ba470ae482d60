#pragma once

#include "support/ScreenTest.h"
#include "support/UiStallProbe.h"

#include <QPointer>

class PosPage;

namespace test_support {

// The point of sale's checkout over the real root, with a cart of as many lines
// as asked (the demo company's items scanned one by one, 300 at most) and the UI
// thread probed while the checkout opens and while its sale is saved online.
// Used by the stall benchmark, which starts it by hand.
class CheckoutStallScene : public ScreenTest {
public:
    // For a benchmark, which runs no test: the fixture's set-up and tear-down.
    void begin() { SetUp(); }
    void end() { TearDown(); }

    // Opens the cash sale's point of sale and scans `lines` items into its cart;
    // false when the page never loaded or a line never came.
    bool fillCart(int lines);
    // Presses save and waits until the checkout is shown and painted; the longest
    // stall meanwhile, or a negative figure when it never showed.
    double openCheckoutStall();
    // Presses the checkout's save and waits until the sale is saved and the page
    // asks whether to print; the longest stall, negative when it never asked.
    double saveStall();
    // Declines the printing and closes the page, whatever state it was left in.
    void close();

protected:
    void SetUp() override;
    void TestBody() override {}

private:

    QPointer<PosPage> page_;
    int nextItem_ = 0;
    UiStallProbe probe_;
};

}
