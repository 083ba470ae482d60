#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track in the accent when on, with the knob at
// the end edge (the start edge when off); a click toggles it.
class KitSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitSwitch(const QString &id, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
