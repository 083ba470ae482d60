#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QList>
#include <QPainterPath>

// One soft shadow under a card: colour, offset, blur and spread (a negative
// spread makes the shadow smaller than the card).
struct CardShadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    qreal spread = 0;
};

// The rounded shape of a card: its corners and which of them are rounded.
struct CardShape {
    qreal radius = 16;
    bool roundTop = true;
    bool roundBottom = true;

    QPainterPath path(const QRectF &rect) const;
};

// Draws a card's shadows outside its bounds and clips the card, children
// included, to its rounded shape with anti-aliasing.
class CardLook : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit CardLook(QObject *parent = nullptr);

    void setShape(const CardShape &shape);
    void setShadows(const QList<CardShadow> &shadows);
    const QList<CardShadow> &shadows() const { return shadows_; }
    // The card and its shadows as a whole, as a faded (inert) card shows.
    void setOpacity(qreal opacity);
    qreal opacity() const { return opacity_; }

    // The two shadows of the kit's cards, in the current palette's shadow colours.
    static QList<CardShadow> cardShadows();
    // Blurs the shadows a card of that shape will cast, so that its first paint, when it
    // opens, finds them ready: a wide blur takes a good part of a frame.
    static void blurAhead(const CardShape &shape, const QList<CardShadow> &shadows, qreal ratio);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    void drawCard(QPainter *painter);
    void _drawFaded(QPainter *painter);
    bool _drawnWhole(bool onWindow) const;
    void _drawSourceAside(QPainter *painter);
    bool _childInCorner() const;
    bool _holdsAnEffect() const;
    void _drawShadow(QPainter *painter, const QRectF &card, const CardShadow &shadow, qreal ratio) const;

    CardShape shape_;
    QList<CardShadow> shadows_;
    qreal opacity_ = 1;
};
