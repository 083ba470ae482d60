#pragma once

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <functional>

class QWebEngineView;

// Waits until the view has drawn a frame that carries the page's capture mark
// in its bottom right corner, at the view's full size. The mark is put in only
// once the page has laid itself out at that size, so such a frame shows the
// current document as it is now; anything older (a frame of the previous size,
// or none yet) lacks the mark and is never taken. Fails at the deadline.
class FrameWait : public QObject {
    Q_OBJECT
public:
    // An empty error means the frame came; it is the whole view, in device
    // pixels. Errors are plain messages.
    using Done = std::function<void(const QString &error, const QImage &frame)>;

    FrameWait(QWebEngineView *view, QColor mark, QDeadlineTimer deadline, QString lateError, Done done,
              QObject *parent);

    void Start();
    void Cancel(const QString &error);

    // True when the pixels a mark covers at the image's bottom right carry its colour.
    static bool Marked(const QImage &frame, QColor mark);

private:
    void Check();
    void Finish(const QString &error, const QImage &frame);

    QWebEngineView *view_;
    QColor mark_;
    QDeadlineTimer deadline_;
    QString lateError_;
    Done done_;
    QTimer late_;
    QMetaObject::Connection frames_;
    bool grabbing_ = false;
    bool checkQueued_ = false;
};
