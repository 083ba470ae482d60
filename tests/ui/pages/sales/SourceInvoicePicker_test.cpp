/*
 * Drives the invoice picker as a user would: a generated list goes into
 * SourceInvoicePickerPage::pick, the search box narrows the cards, and a tap or the keyboard
 * chooses one. The choice comes back through a Pending that holds an optional, so both tests wait
 * for it and check that it has a value before they read the row.
 */
#include "net/Js.h"
#include "support/ScreenTest.h"
#include "ui/pages/sales/SourceInvoiceDriver.h"
#include "ui/pages/sales/SourceInvoicePickerPage.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace sales_test;
using test_support::Pending;

namespace {

class SourceInvoicePicker : public test_support::ScreenTest {
protected:
    // Ids count from 1 and the number is 100000 plus the id, so row 1750 is S-101750. It is also
    // the one row named Nasser Trading, so a search by that name ends at a single card.
    static QList<SourceInvoiceRow> invoices(int count)
    {
        QList<SourceInvoiceRow> rows;
        for (int i = 1; i <= count; ++i)
            rows << SourceInvoiceRow(
                Js::parse(QStringLiteral(R"({"IID":%1,"INum":"S-%2","IDate":"2026-01-05","CSName":"%3","Total":%4})")
                              .arg(i)
                              .arg(100000 + i)
                              .arg(i == 1750 ? QStringLiteral("Nasser Trading") : QStringLiteral("Shop %1").arg(i))
                              .arg(i * 1.5)
                              .toUtf8()));
        return rows;
    }
};

}

TEST_F(SourceInvoicePicker, TwoThousandInvoicesOpenAsPaintedCardsAndTheSearchReachesAnyOfThemAsItIsTyped)
{
    Pending<std::optional<SourceInvoiceRow>> picked(SourceInvoicePickerPage::pick(top(), invoices(2000)));
    ASSERT_TRUE(waitUntil([] { return listsInvoice(1); }));
    EXPECT_EQ(listedInvoices().size(), 80);
    EXPECT_FALSE(listsInvoice(1750));
    EXPECT_LT(top()->findChildren<QWidget *>().size(), 100) << "no widget per invoice";

    ASSERT_TRUE(type("src.search", "nas"));
    ASSERT_TRUE(waitUntil([] { return listedInvoices() == QList<qint64>{1750}; }));
    // Typing goes on from the text already there: nas becomes nasser 101750, and the two words
    // match in different fields of the same row.
    ASSERT_TRUE(type("src.search", "ser 101750"));
    EXPECT_EQ(listedInvoices(), QList<qint64>{1750}) << "the name and the number, in two fields";
    EXPECT_EQ(find<QLineEdit>("src.search")->text(), "nasser 101750") << "every key kept, the box never rebuilt";
    EXPECT_TRUE(find<QLineEdit>("src.search")->hasFocus());
    EXPECT_EQ(find("src.none"), nullptr);

    ASSERT_TRUE(tapInvoice(1750));
    ASSERT_TRUE(picked.wait());
    ASSERT_TRUE(picked.value());
    EXPECT_EQ(picked.value()->iid(), 1750);
    EXPECT_EQ(picked.value()->csName(), "Nasser Trading");
}

TEST_F(SourceInvoicePicker, TheKeyboardReachesTheCardsFromTheSearchAndEnterPicksOne)
{
    Pending<std::optional<SourceInvoiceRow>> picked(SourceInvoicePickerPage::pick(top(), invoices(300)));
    ASSERT_TRUE(type("src.search", "shop 29"));
    ASSERT_TRUE(waitUntil([] { return listedInvoices().value(0) == 29; }));
    test_support::tabAway();
    ASSERT_TRUE(waitUntil([] { return invoiceList()->hasFocus(); }));
    test_support::press(invoiceList()->window(), Qt::Key_Down);
    test_support::press(invoiceList()->window(), Qt::Key_Return);
    ASSERT_TRUE(picked.wait());
    ASSERT_TRUE(picked.value());
    // Of the ids 1 to 300, the digits 29 occur in 29, 129, 229 and 290 to 299, so one Key_Down
    // from the first card lands on 129.
    EXPECT_EQ(picked.value()->iid(), 129) << "the second card of the search";
}
