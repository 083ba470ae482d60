#pragma once

#include "ui/KitButton.h"
#include "ui_kit/Roles.h"

// A filled button as wide as its label, which may wrap over two lines.
class BlueButton : public KitButton {
    Q_OBJECT
public:
    struct Look {
        qreal height = 44;
        qreal fontSize = 14;
        qreal side = 16;
        ColorRole fill{};  // none: C::accent
        ColorRole ink{};   // none: C::onAccent
    };

    BlueButton(const QString &label, const QString &id, QWidget *parent = nullptr);
    BlueButton(const QString &label, const QString &id, const Look &look, QWidget *parent = nullptr);

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    int labelLines() const override { return 2; }
    qreal sidePadding() const override { return look_.side; }

private:
    QColor ink() const;
    Look look_;
};
