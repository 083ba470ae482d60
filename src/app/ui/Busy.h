#pragma once

#include <QWidget>

class QVariantAnimation;

// A spinning progress circle in the accent; it turns only while shown.
class Busy : public QWidget {
    Q_OBJECT
public:
    explicit Busy(qreal size = 28, QWidget *parent = nullptr);

    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal size_;
    QVariantAnimation *turn_;
};
