#pragma once

#include <QWidget>

class TextBlock;
class QAbstractButton;

// A notice bar along the bottom of its host window: a text, one action (none
// for an empty label) and a dismiss control ("<id>.close"). It stays until the
// user presses either, or until the time given to closeAfter has passed; a
// newer bar in the same host takes the place of an older one.
class NoticeBar : public QWidget {
    Q_OBJECT
public:
    NoticeBar(const QString &id, const QString &text, const QString &action, QWidget *host);

    // The bar shown over the host now, or null.
    static NoticeBar *in(QWidget *host);

    QString text() const;
    // Goes by itself after that many milliseconds.
    void closeAfter(int ms);

signals:
    void actionPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    TextBlock *text_;
};
