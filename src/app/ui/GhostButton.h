#pragma once

#include "ui/KitButton.h"
#include "ui_kit/Roles.h"

#include <optional>

// A light tinted button: the accent's pale fill, or a colour at 10% over the
// card, with the content in that colour; an icon, when given, replaces the label.
class GhostButton : public KitButton {
    Q_OBJECT
public:
    struct Look {
        ColorRole color{}; // none: C::accent on C::accentSoft
        bool fullWidth = false;
        std::optional<char32_t> icon{};
    };

    GhostButton(const QString &label, const QString &id, QWidget *parent = nullptr);
    GhostButton(const QString &label, const QString &id, const Look &look, QWidget *parent = nullptr);

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;

private:
    QColor content() const;
    Look look_;
};
