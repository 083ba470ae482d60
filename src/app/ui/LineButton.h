#pragma once

#include "ui/KitButton.h"

// An outlined button as wide as its parent.
class LineButton : public KitButton {
    Q_OBJECT
public:
    LineButton(const QString &label, const QString &id, QWidget *parent = nullptr);

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
};
