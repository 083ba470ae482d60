/*
 * Keeps the pages in the stacked widget and, beside them, a hash from each page to the Closing its
 * opener waits on. Whether a page goes by close(), by resetTo(), by being deleted or with the
 * stack, its entry is finished, so the opener gets an answer. Closing and resetting share
 * remove(), which takes the page off and gives focus to the one below.
 */
#include "ui/PageStack.h"

#include <QApplication>

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent) {}

PageStack::~PageStack()
{
    // The pages go after this body, when the stack's own state is gone already.
    for (QWidget *page : pages())
        disconnect(page, &QObject::destroyed, this, nullptr);
    for (const Closing &closing : std::as_const(closings_))
        closing.finishLater();
}

// The QPointer turns null by itself when the stack is deleted, so root() never returns a dangling
// pointer.
QPointer<PageStack> &PageStack::_root()
{
    static QPointer<PageStack> stack;
    return stack;
}

PageStack *PageStack::root() { return _root(); }

void PageStack::makeRoot() { _root() = this; }

PageStack *PageStack::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // A parent that is a stack is not enough: the widget must also be one of its pages, so the
        // stack's other children are passed over.
        if (auto *stack = qobject_cast<PageStack *>(w->parentWidget()); stack && stack->indexOf(const_cast<QWidget *>(w)) >= 0)
            return stack;
    }
    return nullptr;
}

bool PageStack::isCurrent(const QWidget *page)
{
    if (QApplication::activeModalWidget())
        return false;
    const PageStack *stack = of(page);
    // A widget on no stack counts as current. The comparison is with the page itself, so a widget
    // inside the current page gives false.
    return !stack || stack->currentWidget() == page;
}

Closing PageStack::push(QWidget *page)
{
    const Closing closing;
    closings_.insert(page, closing);
    // A page deleted by its owner or with the stack still answers its opener.
    connect(page, &QObject::destroyed, this, [this, page] {
        closings_.take(page).finishLater();
    });
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    return closing;
}

void PageStack::close(QWidget *page, const QVariant &result)
{
    if (!page || indexOf(page) < 0)
        return;
    const Closing closing = closings_.take(page);
    remove(page);
    closing.finishLater(result);
}

void PageStack::resetTo(QWidget *page)
{
    // Listed before the push, so the new page is not among those removed. It is already on top
    // when the old ones go, so none of them is uncovered on the way.
    const QList<QWidget *> before = pages();
    if (page)
        push(page);
    for (QWidget *old : before) {
        const Closing closing = closings_.take(old);
        remove(old);
        closing.finishLater();
    }
}

void PageStack::remove(QWidget *page)
{
    // The callers have taken the entry already; without this the later deletion would run the
    // destroyed handler for it once more.
    disconnect(page, &QObject::destroyed, this, nullptr);
    removeWidget(page);
    page->hide();
    page->setParent(nullptr);
    // Deletion is deferred because the call may come from the page's own code, such as a click
    // handler that still has to return.
    page->deleteLater();
    if (QWidget *top = currentWidget())
        top->setFocus();
}

QList<QWidget *> PageStack::pages() const
{
    QList<QWidget *> list;
    for (int i = 0; i < count(); ++i)
        list << widget(i);
    return list;
}

void PageStack::resetForTest()
{
    _root().clear();
    loginPage = nullptr;
}
