/*
 * Checks how Native::sunmiConnect turns the answer of a channel handler into a map, and which
 * exception reaches the caller when there is no usable answer. The answer handler records into
 * calls and takes its reply from nextReply, which a test sets before it runs the task.
 */
#include "core/Errors.h"
#include "native/ChannelMissing.h"
#include "native/Native.h"
#include "native/NativeChannel.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

using test_support::runTask;
using test_support::TempDataDir;

namespace {

struct Call {
    QString method;
    QVariant arguments;
};

// Shared by the handler and the tests; SetUp empties calls but leaves nextReply as the last test
// set it.
std::vector<Call> calls;
QVariant nextReply;

QCoro::Task<QVariant> answer(QString method, QVariant arguments)
{
    calls.push_back({method, arguments});
    co_return nextReply;
}

QCoro::Task<QVariant> refuse(QString, QVariant)
{
    // The co_return after the throw makes this a coroutine; without it the error would leave the
    // call itself instead of travelling through the task.
    throw StateError("printer busy");
    co_return QVariant();
}

class NativeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        NativeChannel::setHandler("rorod/print", &answer);
    }
    TempDataDir dir;
};

}

// Needs rorod/print to have no handler yet, so it stands ahead of the fixture that registers one.
TEST(NativeChannelMissing, FailurePassesToTheCaller)
{
    TempDataDir dir;
    EXPECT_THROW(runTask(Native::sunmiConnect()), ChannelMissing);
    NativeChannel::setHandler("rorod/winprint", &answer);
    try {
        runTask(Native::sunmiConnect());
        FAIL() << "a handler of another channel answered";
    } catch (const ChannelMissing &e) {
        EXPECT_STREQ(e.what(), "No implementation found for method sunmiConnect on channel rorod/print");
    }
}

TEST_F(NativeTest, RepliesBecomeTheMap)
{
    const QVariantMap printer{{"ok", true}, {"state", 1}, {"paperDots", 384}, {"info", "T2 mini"}};
    // An invalid value and a null both become an empty map, and a hash is converted to one.
    const struct {
        QVariant reply;
        QVariantMap expected;
    } cases[] = {
        {QVariant(), {}},
        {QVariant::fromValue(nullptr), {}},
        {printer, printer},
        {QVariantHash{{"ok", false}}, QVariantMap{{"ok", false}}},
    };
    for (const auto &c : cases) {
        nextReply = c.reply;
        EXPECT_EQ(runTask(Native::sunmiConnect()), c.expected);
    }
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "sunmiConnect");
    EXPECT_FALSE(calls[0].arguments.isValid()) << "no arguments";
}

TEST_F(NativeTest, HandlerFailuresAndOtherRepliesPassOn)
{
    nextReply = QVariantList{1, 2};
    EXPECT_THROW(runTask(Native::sunmiConnect()), TypeError);
    NativeChannel::setHandler("rorod/print", &refuse);
    EXPECT_THROW(runTask(Native::sunmiConnect()), StateError);
    // An empty handler counts as none.
    NativeChannel::setHandler("rorod/print", {});
    EXPECT_THROW(runTask(Native::sunmiConnect()), ChannelMissing);
}
