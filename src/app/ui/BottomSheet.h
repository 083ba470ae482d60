#pragma once

#include "ui/Closing.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// A sheet rising from the bottom of the window over a dimmed screen: a drag
// handle, then the content, at most 80 percent of the window's height, right
// to left in Arabic and left to right otherwise; on a wide window no wider than 560, centred. Its waiter gets the value it
// was closed with, or nothing when it was dismissed (Escape, a tap beside it)
// or when the window lost it.
class BottomSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal maxShare = 0.8;

    BottomSheet(const QString &id, QWidget *context);
    ~BottomSheet() override;

    QVBoxLayout *content() const { return content_; }
    // Closes the sheet with this value.
    void answer(const QVariant &result = {});

    // Shows the sheet over the context's window and waits until it closes.
    static QCoro::Task<QVariant> show(BottomSheet *sheet);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QWidget *panel_;
    QVBoxLayout *content_;
    Closing closing_;
};
