#pragma once

#include "ui/Closing.h"

#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <functional>

// The page stack of the application's root: pages open on top without a
// transition and go at once when they close; whoever opened a page waits for
// the value it closed with. The root installs its stack as the one that code
// without a page of its own (the crash notice, the sync messages, the return
// to login) reaches through widgets::appNav().
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);
    ~PageStack() override;

    // The root's stack while it exists, else null.
    static PageStack *root();
    void makeRoot();

    // The stack that holds the widget (a page or anything inside one), else null.
    static PageStack *of(const QWidget *widget);
    // No page stands above this one on its stack and no dialog is open.
    static bool isCurrent(const QWidget *page);

    // Makes the login page for the root's first page and every return to
    // login; null leaves the stack empty.
    static inline std::function<QWidget *()> loginPage;

    // Shows the page on top; what the page closes with, or nothing when it is
    // removed without a value (a return to login, the stack going away).
    Closing push(QWidget *page);
    // Closes the page if it is on this stack: it is removed and deleted later.
    void close(QWidget *page, const QVariant &result = {});
    // Shows the page as the only one: every other page is closed without a value.
    void resetTo(QWidget *page);

    QList<QWidget *> pages() const;

    static void resetForTest();

private:
    void remove(QWidget *page);

    QHash<QWidget *, Closing> closings_;
    static QPointer<PageStack> &_root();
};
