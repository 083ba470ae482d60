#pragma once

#include "ui/Fittable.h"
#include "ui/Glyph.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractButton>
#include <QPainterPath>

#include <optional>

// The base of the kit's buttons: the label (a leading symbol becomes an icon),
// the pressed and hover feedback, the keyboard focus ring and the scaling that
// the header applies to actions that do not fit. A button without an action
// is disabled (setEnabled(false)); each kind draws that state its own way.
class KitButton : public QAbstractButton, public Fittable {
    Q_OBJECT
public:
    QSizeF unscaledSize() const override { return naturalSize(); }
    GlyphLead lead() const { return Glyph::lead(text()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A small amber dot at the button's top corner on the reading side's end.
    void setMarked(bool marked);
    bool marked() const { return marked_; }

protected:
    KitButton(const QString &label, const QString &id, QWidget *parent);

    struct Face {
        QPainterPath shape;
        QColor fill = Qt::transparent;
        QColor border = Qt::transparent;
        qreal borderWidth = 0;
        // The label's and the icon's colour.
        QColor content;
        QColor ring;
        qreal opacity = 1;
        qreal contentOpacity = 1;
    };

    // The size at scale 1, in logical pixels.
    virtual QSizeF naturalSize() const = 0;
    virtual Face face(const QRectF &box) const = 0;
    virtual TextStyle labelStyle(const QColor &content) const = 0;
    virtual int labelLines() const { return 1; }
    virtual qreal sidePadding() const { return 16; }
    // Draws the label, or the icon shown alone; kinds that draw more override it.
    virtual void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const;

    TextPainter labelPainter(const QColor &content) const;
    // An icon, when given, replaces the label, drawn at that size.
    void showIconAlone(std::optional<char32_t> icon, qreal size);
    // The width of the icon shown alone, or of the label (its colour does not change it).
    qreal contentWidth() const;
    static void paintIcon(QPainter &painter, const QRectF &box, char32_t icon, qreal size, const QColor &color);

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintMark(QPainter &painter, const QRectF &box) const;

    bool marked_ = false;
    std::optional<char32_t> loneIcon_;
    qreal loneIconSize_ = 0;
};
