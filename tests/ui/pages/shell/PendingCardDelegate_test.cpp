/*
 * Compares the two ways of getting a pending card's height: heightOf(), and the height that the
 * full layout() reports. The sample cards share one helper and then get the tone and buttons of
 * their case, so they differ in description, note and controls. A change to the spacing, fonts or
 * buttons in one of the two functions has to be carried to the other, or these comparisons fail.
 */
#include "core/L.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/pages/shell/PendingCardDelegate.h"

#include <gtest/gtest.h>

namespace {

// Name, total and time are the same for all the samples, so differences in height come from the
// description, the note and the flags set afterwards.
PendingCard measuredCard(const QString &description, PendingCard::Note note, const QString &noteText)
{
    PendingCard card;
    card.id = 1;
    card.name = QStringLiteral("Sale invoice");
    card.total = QStringLiteral("1,250.00");
    card.description = description;
    card.timeLine = QStringLiteral("2026-03-05 09:07  ·  Attempts: 2");
    card.note = note;
    card.noteText = noteText;
    return card;
}

class PendingCardDelegateTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::runTask(L::setLang(QStringLiteral("en"))); }
    test_support::TempDataDir dir;
};

}

// The list measures every card of a long queue from its lines alone, and paints it from its
// whole layout: the two agree on the height, whatever the card holds and however wide it is.
TEST_F(PendingCardDelegateTest, ACardIsMeasuredAsTallAsItsLayout)
{
    // Long enough to wrap at narrow widths, which puts the line counting of both functions to the
    // test.
    const QString longText = QStringLiteral("Asked for a visit next week about the order of rice, sugar and the rest "
                                            "of what the shop keeps on its shelves, to be delivered before the end of "
                                            "the month with the invoice of the last delivery and a word to the driver");
    PendingCard plain = measuredCard(QString(), PendingCard::Note::None, QString());
    PendingCard pending = measuredCard(QStringLiteral("Omar Trading 12"), PendingCard::Note::Pending,
                                       QStringLiteral("Pending sync"));
    PendingCard refused = measuredCard(longText, PendingCard::Note::Reason, QStringLiteral("Refused: ") + longText);
    refused.tone = PendingCard::Tone::Refused;
    refused.taxFix = true;
    // Arabic description with an English note, so one card mixes both scripts in either layout
    // direction.
    PendingCard held = measuredCard(QStringLiteral("مؤسسة النور للتجارة"), PendingCard::Note::Held, longText);
    held.tone = PendingCard::Tone::Held;
    held.sendAgain = true;
    PendingCard unposted = measuredCard(QStringLiteral("Receipt voucher"), PendingCard::Note::Pending,
                                        QStringLiteral("Pending sync"));
    unposted.post = true;
    const struct {
        const char *what;
        PendingCard card;
    } cases[] = {
        {"nothing but its name, time and delete", plain}, {"a description and the pending tag", pending},
        {"a wrapped description and reason, the tax fix", refused}, {"held, with send again", held},
        {"saved and not posted, with post", unposted},
    };
    // Five cards, 111 widths from 300 to 1400 and two directions give 1110 comparisons.
    for (const auto &c : cases)
        // Every tenth width, so a line wraps at some of them.
        for (int width = 300; width <= 1400; width += 10)
            for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
                // The rectangle has zero height on purpose: the layout works out the height itself
                // from the width and returns it.
                const PendingCardDelegate::Layout laid =
                    PendingCardDelegate::layout(c.card, QRect(0, 0, width, 0), direction);
                const char *reading = direction == Qt::RightToLeft ? "right to left" : "left to right";
                EXPECT_EQ(PendingCardDelegate::heightOf(c.card, width, direction), laid.height)
                    << c.what << ", " << width << " wide, " << reading;
            }
    // Guards against both functions agreeing on a height that ignores the width, which the loop
    // above would accept.
    const int narrow = PendingCardDelegate::heightOf(refused, 320, Qt::LeftToRight);
    EXPECT_GT(narrow, PendingCardDelegate::heightOf(refused, 760, Qt::LeftToRight)) << "long texts wrap when narrow";
}
