#include "runner/FrameWait.h"

#include <QPixmap>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEngineView>

#include <cstdlib>

namespace {

// Solid fills come through compositing exactly; a little slack costs nothing.
constexpr int channelSlack = 3;

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) <= channelSlack && std::abs(a.green() - b.green()) <= channelSlack &&
           std::abs(a.blue() - b.blue()) <= channelSlack;
}

}

FrameWait::FrameWait(QWebEngineView *view, QColor mark, QDeadlineTimer deadline, QString lateError, Done done,
                     QObject *parent)
    : QObject(parent), view_(view), mark_(mark), deadline_(deadline), lateError_(std::move(lateError)),
      done_(std::move(done))
{
    late_.setSingleShot(true);
    connect(&late_, &QTimer::timeout, this, [this] { Finish(lateError_, {}); });
}

void FrameWait::Start()
{
    auto *widget = qobject_cast<QQuickWidget *>(view_->focusProxy());
    QQuickWindow *window = widget ? widget->quickWindow() : nullptr;
    if (!window)
        return Finish(QStringLiteral("the view has no scene to draw frames in"), {});
    // Queued: the grab must not run inside the scene's own rendering. A grab renders the
    // scene itself: were that rendering to ask for the next grab, the waits would draw and
    // read back the whole view without a pause, and a large view on software GL would
    // leave the browser too little of the machine to draw the frame they wait for.
    frames_ = connect(window, &QQuickWindow::afterRendering, this, [this] {
        if (grabbing_ || checkQueued_)
            return;
        checkQueued_ = true;
        QMetaObject::invokeMethod(this, &FrameWait::Check, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    late_.start(std::max<qint64>(0, deadline_.remainingTime()));
    Check();  // the frame may have been drawn already
}

void FrameWait::Cancel(const QString &error) { Finish(error, {}); }

bool FrameWait::Marked(const QImage &frame, QColor mark)
{
    // Two pixels in from the corner: the mark is wider than that at any zoom,
    // and its edges may blend with the page.
    if (frame.width() < 3 || frame.height() < 3)
        return false;
    const int x = frame.width() - 3, y = frame.height() - 3;
    return near(frame.pixelColor(x, y), mark) && near(frame.pixelColor(frame.width() - 1, frame.height() - 1), mark);
}

void FrameWait::Check()
{
    checkQueued_ = false;
    if (!done_)
        return;
    const QSize device = view_->size() * view_->devicePixelRatioF();
    grabbing_ = true;
    const QImage frame = view_->grab().toImage();
    grabbing_ = false;
    if (frame.size() == device && Marked(frame, mark_))
        Finish(QString(), frame);
}

void FrameWait::Finish(const QString &error, const QImage &frame)
{
    if (!done_)
        return;
    const Done done = std::exchange(done_, {});
    late_.stop();
    disconnect(frames_);
    deleteLater();
    done(error, frame);
}
