/*
 * One paint event or the passed bound, whichever comes first, ends the watch through tell, which
 * hands the elapsed milliseconds to the callback.
 */
#include "PaintWatch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

PaintWatch::PaintWatch(QString name, int boundMs, Told told) : name_(std::move(name)), told_(std::move(told))
{
    clock_.start();
    qApp->installEventFilter(this);
    QTimer::singleShot(boundMs, this, [this] { tell(false); });
}

bool PaintWatch::eventFilter(QObject *receiver, QEvent *event)
{
    // The filter runs ahead of the widget, so the time ends as painting starts.
    if (event->type() == QEvent::Paint && receiver->objectName() == name_ && receiver->isWidgetType())
        tell(true);
    return false;
}

void PaintWatch::tell(bool painted)
{
    if (toldOnce_)
        return;
    toldOnce_ = true;
    qApp->removeEventFilter(this);
    told_(painted, double(clock_.nsecsElapsed()) / 1e6);
    deleteLater();
}
