#pragma once

#include "ui_kit/Roles.h"

#include <QWidget>

// A small pill naming a state: bold text in the state's colour on a 14% tint
// of it over the card.
class StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(const QString &text, ColorRole color, const QString &id, qreal fontSize = 11, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    void setColor(ColorRole color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    ColorRole color_;
    qreal fontSize_;
};
