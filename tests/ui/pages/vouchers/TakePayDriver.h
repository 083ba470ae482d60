/*
 * Gives the voucher tests their steps: prepare invoices on the fake server, open the page, pick
 * accounts through the real picker and type amounts. Changes to the server's data come before the
 * voucher is opened, and a change of permissions needs a new sign-in. The steps wait for the
 * widgets they use, so they can follow one another directly.
 */
#pragma once

#include "session/AppSession.h"
#include "support/ScreenTest.h"
#include "ui/IcText.h"
#include "ui/pages/vouchers/OpenInvoices.h"
#include "ui/pages/vouchers/TakePayPage.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace test_support {

// Drives the voucher screen as a user would, over the demo company.
class TakePayDriver : public ScreenTest {
protected:
    void addInvoice(qint64 aid, qint64 id, const QString &date, double remaining)
    {
        test_support::addOpenInvoice(server, aid, id, date, remaining);
    }

    // The demo admin allocating by hand: bit 0 of "Opt5" off, signed in again.
    void allocateByHand()
    {
        test_support::allocateByHand(server);
        // The permissions come with the login answer, so the changed bit reaches the session only
        // through a new sign-in.
        signInAs("admin", "1234");
        ASSERT_FALSE(AppSession::collectOldestFirst());
    }

    void openVoucher(qint64 tp = 7)
    {
        page = new TakePayPage(tp);
        opened.emplace(open(page));
        // The number and the cash account are filled in after opening; a test that began earlier
        // could have its input mixed with that load.
        ASSERT_TRUE(waitUntil([&] { return !page->state()._number.isEmpty() && page->state()._cash; }));
    }

    // An empty string stands for a name that belongs to neither kind of widget.
    QString textOf(const QString &name) const
    {
        if (auto *label = find<IcText>(name))
            return label->source();
        if (auto *button = find<QAbstractButton>(name))
            return button->text();
        return QString();
    }

    // Opens the picker by its button and picks the account's row, found by its number.
    void pickAccount(const QString &button, qint64 aid, const QString &search)
    {
        ASSERT_TRUE(waitFor(button));
        ASSERT_TRUE(click(button));
        ASSERT_TRUE(waitFor("pick.search"));
        auto *field = find<QLineEdit>("pick.search");
        field->setText(search);
        QTest::keyClick(field, Qt::Key_Return);
        const QString row = QStringLiteral("pick.row.%1").arg(aid);
        ASSERT_TRUE(waitFor(row));
        ASSERT_TRUE(click(row));
        // The picker has closed once the voucher is on top again.
        ASSERT_TRUE(waitUntil([&] { return top() == page; }));
        settle();
    }

    void typeAmount(const QString &name, const QString &text)
    {
        ASSERT_TRUE(waitFor(name));
        ASSERT_TRUE(typeOver(name, text));
    }

    const TakePayPageState::Line &line(int i) const { return page->state()._lines[i]; }

    QPointer<TakePayPage> page;
    // Keeps the result of the opened page pending; it is empty until openVoucher() runs.
    std::optional<Pending<QVariant>> opened;
};

}
