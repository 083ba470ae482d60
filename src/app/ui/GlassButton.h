#pragma once

#include "ui/KitButton.h"

// A button with fully rounded ends for the header band: a glass fill with the
// glass line, or neither when flat.
class GlassButton : public KitButton {
    Q_OBJECT
public:
    struct Look {
        bool flat = false;
        qreal height = 34;
        qreal fontSize = 13;
    };

    GlassButton(const QString &label, const QString &id, QWidget *parent = nullptr);
    GlassButton(const QString &label, const QString &id, const Look &look, QWidget *parent = nullptr);

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    qreal sidePadding() const override { return 14; }

private:
    Look look_;
};
