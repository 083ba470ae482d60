#pragma once

#include "ui/KitButton.h"

// The large button of a form's main action, as wide as its parent.
class PrimaryButton : public KitButton {
    Q_OBJECT
public:
    PrimaryButton(const QString &label, const QString &id, QWidget *parent = nullptr);

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
};
