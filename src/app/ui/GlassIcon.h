#pragma once

#include "ui/KitButton.h"

#include <optional>

// A glass circle for the header band showing an icon: the given one, else the
// icon of the label's leading symbol, else the label itself.
class GlassIcon : public KitButton {
    Q_OBJECT
public:
    struct Look {
        std::optional<char32_t> icon{};
        qreal size = 38;
    };

    GlassIcon(const QString &label, const QString &id, QWidget *parent = nullptr);
    GlassIcon(const QString &label, const QString &id, const Look &look, QWidget *parent = nullptr);

    std::optional<char32_t> shownIcon() const;

protected:
    QSizeF naturalSize() const override { return {look_.size, look_.size}; }
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    qreal sidePadding() const override { return 0; }
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const override;

private:
    Look look_;
};
