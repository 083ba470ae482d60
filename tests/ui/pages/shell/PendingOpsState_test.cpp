/*
 * Checks the PendingOpsState helpers on operations built in memory: the display order, the wording
 * for each document kind, which refusals get the tax fix, and how a tax account is put into a JSON
 * payload. One small builder makes the rows and the tests pass them straight to the helpers, so no
 * queue has to be filled. The fixture sets English before each test because names are looked up in
 * the current language.
 */
#include "core/L.h"
#include "net/Json.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/shell/PendingCard.h"
#include "ui/pages/shell/PendingOpsState.h"

#include <gtest/gtest.h>

namespace {

PendingOp op(qint64 id, const QString &kind = QStringLiteral("invoice"), qint64 tp = 22,
             std::optional<QString> error = std::nullopt, qint64 attempts = 0)
{
    PendingOp o;
    o.id = id;
    o.kind = kind;
    o.tp = tp;
    o.lastError = std::move(error);
    o.attempts = attempts;
    return o;
}

class PendingOpsStateTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::runTask(L::setLang(QStringLiteral("en"))); }
    test_support::TempDataDir dir;
};

}

TEST_F(PendingOpsStateTest, RefusedComeFirstAndEachGroupNewestFirst)
{
    // Row 9 has no error text but one attempt, and that alone puts it among the refused with 5.
    // Within each group the higher id comes first: 9, 5, then 8, 7.
    const QList<PendingOp> sorted =
        PendingOpsState::sorted({op(5, "invoice", 22, "no"), op(7), op(9, "invoice", 22, std::nullopt, 1), op(8)});
    QList<qint64> ids;
    for (const PendingOp &o : sorted)
        ids << o.id;
    EXPECT_EQ(ids, (QList<qint64>{9, 5, 8, 7}));
}

TEST_F(PendingOpsStateTest, EveryQueuedDocumentIsNamedInTheUsersWords)
{
    const struct {
        const char *kind;
        qint64 tp;
        const char *key;
    } cases[] = {
        {"invoice", 22, "tile.sale"}, {"invoice", 31, "trn.doc"},     {"invoice", 37, "tile.order"},
        {"takepay", 7, "tp.take"},    {"visit", 0, "vis.tVisit"},     {"customer", 0, "pend.tCustomer"},
        {"stockcount", 0, "jr.pendName"},
    };
    // Both sides are looked up in the same language, so this pins the key chosen for each kind and
    // tp, not the wording.
    for (const char *lang : {"ar", "en"}) {
        test_support::runTask(L::setLang(QString::fromLatin1(lang)));
        for (const auto &c : cases)
            EXPECT_EQ(PendingOpsState::typeName(op(1, c.kind, c.tp)), L::t(c.key)) << lang << " " << c.kind << " " << c.tp;
    }
}

TEST_F(PendingOpsStateTest, OnlyARefusedSaleWhoseReasonNamesTheTaxIsOfferedTheTaxFix)
{
    const struct {
        const char *name;
        PendingOp op;
        bool offered;
    } cases[] = {
        {"Tax in any case", op(1, "invoice", 22, "Missing TAX account"), true},
        {"the Arabic word", op(2, "invoice", 22, "يجب تحديد حساب الضريبة"), true},
        {"another reason", op(3, "invoice", 22, "stock too low"), false},
        {"a voucher with the same reason", op(4, "takepay", 7, "Missing tax account"), false},
        {"no reason, only attempts", op(5, "invoice", 22, std::nullopt, 2), false},
    };
    // The card must agree with taxReason. Row 4 carries the tax wording too, but its kind is
    // takepay, so the reason alone is not enough.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PendingOpsState::taxReason(c.op), c.offered);
        EXPECT_EQ(PendingCard::of(c.op).taxFix, c.offered);
    }
}

TEST_F(PendingOpsStateTest, TheTaxAccountGoesIntoThePayloadWithEveryOtherKeyAndNumberKindAsItWas)
{
    // The comparison is on exact text because a parse and rewrite could reorder keys or turn 2.0
    // into 2. An existing GetTax changes in place, 0 to 2201; a missing one is added at the end.
    EXPECT_EQ(PendingOpsState::withTaxAccount(R"({"B":2.0,"A":1,"GetTax":0,"Z":"x","L":[{"q":1.5}]})", 2201),
              QString(R"({"B":2.0,"A":1,"GetTax":2201,"Z":"x","L":[{"q":1.5}]})"));
    EXPECT_EQ(PendingOpsState::withTaxAccount(R"({"B":2.0,"A":1})", 7), QString(R"({"B":2.0,"A":1,"GetTax":7})"));
    // A payload that is not a JSON object gives no result at all.
    EXPECT_FALSE(PendingOpsState::withTaxAccount("[1,2]", 7));
    EXPECT_FALSE(PendingOpsState::withTaxAccount("{not json", 7));
}
