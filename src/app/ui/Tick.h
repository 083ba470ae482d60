#pragma once

#include "ui/KitButton.h"

// A tick box: a small rounded square, filled in the accent with a check when
// ticked, outlined when not. A tap flips it; disabled it is drawn faded.
class Tick : public KitButton {
    Q_OBJECT
public:
    static constexpr qreal side = 22;

    Tick(bool ticked, const QString &id, QWidget *parent = nullptr);

protected:
    QSizeF naturalSize() const override { return {side, side}; }
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    qreal sidePadding() const override { return 0; }
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const override;
};
