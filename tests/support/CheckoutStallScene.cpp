#include "support/CheckoutStallScene.h"

#include "scan/ScanTargets.h"
#include "support/RunTask.h"
#include "sync/SyncService.h"
#include "ui/pages/sales/PosPage.h"
#include "ui/widgets.h"

namespace test_support {

namespace {

// The demo company's items: their codes run on from the first.
constexpr int firstItem = 1001;
constexpr int itemCount = 300;

}

void CheckoutStallScene::SetUp()
{
    ScreenTest::SetUp();
    // What the sign-in started ends first; nothing else runs while the page is probed.
    SyncService::setAutoEnabled(false);
    ASSERT_TRUE(waitUntil([] { return !SyncService::syncing() && !SyncService::refreshing(); }, sceneBound));
}

bool CheckoutStallScene::fillCart(int lines)
{
    page_ = new PosPage(22, 11, QStringLiteral("Sale"));
    open(page_);
    if (!settleUntil([this] {
            return page_ && top() == page_ && !page_->state().busy && !page_->state().vms.isEmpty()
                && !page_->state().headerSub.isEmpty();
        }, sceneBound))
        return false;
    for (int line = 0; line < lines; ++line) {
        // Every cart takes the items after the last one's: a code scanned again at once is refused.
        const int item = firstItem + nextItem_++ % itemCount;
        if (!runTask(ScanTargets::deliver(QStringLiteral("IT-%1").arg(item))))
            return false;
        if (!settleUntil([this, line] { return page_ && page_->state().lines.size() == line + 1; }, sceneBound))
            return false;
    }
    return true;
}

double CheckoutStallScene::openCheckoutStall()
{
    settle();
    probe_.start();
    const bool shown = click(QStringLiteral("pos.save")) && settleUntil([this] {
                           return page_ && page_->state().checkoutOpen && find(QStringLiteral("chk.save"));
                       }, sceneBound);
    probe_.stop();
    return shown ? probe_.longestMs() : -1;
}

double CheckoutStallScene::saveStall()
{
    settle();
    probe_.start();
    const bool asked = click(QStringLiteral("chk.save")) && settleUntil([this] { return dialogs().waiting() > 0; }, sceneBound);
    probe_.stop();
    return asked ? probe_.longestMs() : -1;
}

void CheckoutStallScene::close()
{
    // The save may ask more than once (print, then send): each is declined as it comes.
    settleUntil([this] {
        while (dialogs().waiting() > 0)
            answer(false);
        return !page_ || !page_->state().saving;
    }, sceneBound);
    if (page_)
        widgets::pop(page_);
    settleUntil([this] { return !page_ || top() != page_; }, sceneBound);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}
