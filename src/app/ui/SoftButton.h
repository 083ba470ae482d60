#pragma once

#include "ui/KitButton.h"

#include <optional>

// A light tinted button in the accent (or, with the danger flag, in the danger
// colour); an icon, when given, replaces the label. Looks the same disabled.
class SoftButton : public KitButton {
    Q_OBJECT
public:
    struct Look {
        std::optional<char32_t> icon{};
        // A fixed width, with no side spacing.
        std::optional<qreal> width{};
        qreal height = 40;
        qreal fontSize = 13.5;
        bool danger = false;
        qreal side = 12;
    };

    SoftButton(const QString &label, const QString &id, QWidget *parent = nullptr);
    SoftButton(const QString &label, const QString &id, const Look &look, QWidget *parent = nullptr);

    // 1.45 times the font size, kept within 16 to 24.
    qreal iconSize() const;

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    qreal sidePadding() const override { return look_.width ? 0 : look_.side; }

private:
    QColor content() const;
    Look look_;
};
