#pragma once

#include "ui/PillButton.h"

// A button with fully rounded ends for the header band: a glass fill with the
// glass line, or neither when flat.
class GlassButton : public PillButton {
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
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;

private:
    Look look_;
};
