#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>

class QWidget;

// A widget's first frame on screen: a paint of it, or of a widget inside it,
// while it is shown. A picture drawn of it while its window is still hidden
// does not count. Work a screen does not need for its first frame waits for
// this, so that the frame comes first.
class FirstFrame : public QObject {
    Q_OBJECT
public:
    // A window the platform never draws holds the work back no longer than this.
    static constexpr std::chrono::milliseconds bound{1000};

    // Ends on the event loop's turn after the widget's first frame, once the
    // widget is gone, or at the bound.
    static QCoro::Task<> of(QPointer<QWidget> widget);

signals:
    void passed();

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override;

private:
    explicit FirstFrame(QWidget *widget);
    void pass();

    QPointer<QWidget> widget_;
    bool passing_ = false;
};
