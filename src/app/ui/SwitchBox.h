#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track, in the accent when on, with a white knob
// at its end; the knob stands at the reading end when on.
class SwitchBox : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchBox(const QString &id, bool on = false, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {46, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
