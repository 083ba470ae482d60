/*
 * Waits for a widget's first paint with an event filter on the whole application, since the paint
 * may go to a child. A null or destroyed widget ends the wait too, and passing_ lets passed() fire
 * once, whichever comes first.
 */
#include "ui/FirstFrame.h"

#include "core/NextSignal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

FirstFrame::FirstFrame(QWidget *widget) : widget_(widget)
{
    if (!widget) {
        // passed() still comes a turn later, when of() is already waiting.
        pass();
        return;
    }
    connect(widget, &QObject::destroyed, this, &FirstFrame::pass);
    QCoreApplication::instance()->installEventFilter(this);
}

QCoro::Task<> FirstFrame::of(QPointer<QWidget> widget)
{
    auto *watch = new FirstFrame(widget);
    co_await NextSignal(watch, &FirstFrame::passed, bound);
    watch->deleteLater();
}

bool FirstFrame::eventFilter(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::Paint || !widget_ || !widget_->isVisible() || !receiver->isWidgetType())
        return false;
    const auto *painted = static_cast<const QWidget *>(receiver);
    if (painted == widget_ || widget_->isAncestorOf(painted))
        pass();
    // False lets the paint go on to its receiver.
    return false;
}

// Told a turn later: the paint under way ends and reaches the screen first.
void FirstFrame::pass()
{
    if (passing_)
        return;
    passing_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    QTimer::singleShot(0, this, &FirstFrame::passed);
}
