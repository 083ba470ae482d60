#include "support/ScreenLook.h"
#include "ui_kit/CardLook.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class CardLookTest : public ::testing::Test {
protected:
    void SetUp() override { test_support::useLook("en", "teal"); }
};

constexpr int margin = 60;

// The card's shadows as one full-sized blur each would cast them on a clear ground.
QImage trueShadows(const QSize &host, const QRect &card, const CardShape &shape, qreal ratio)
{
    QImage all(host * ratio, QImage::Format_ARGB32_Premultiplied);
    all.fill(Qt::transparent);
    QPainter onto(&all);
    for (const CardShadow &s : CardLook::cardShadows()) {
        QImage sharp(host * ratio, QImage::Format_ARGB32_Premultiplied);
        sharp.fill(Qt::transparent);
        {
            QPainter painter(&sharp);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            const QRectF body = QRectF(card).adjusted(-s.spread, -s.spread, s.spread, s.spread).translated(s.offset);
            painter.fillPath(shape.path(body), s.color);
        }
        QGraphicsScene scene;
        auto *item = scene.addPixmap(QPixmap::fromImage(sharp));
        auto *blur = new QGraphicsBlurEffect;
        blur->setBlurRadius(s.blur * ratio);
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        item->setGraphicsEffect(blur);
        const QRectF whole(QPointF(0, 0), sharp.size());
        scene.render(&onto, whole, whole);
    }
    return all;
}

// The host with one card in it, painted as the kit paints it on a clear ground.
QImage drawnShadows(const QSize &host, const QRect &card, const CardShape &shape, qreal ratio)
{
    QWidget ground;
    ground.resize(host);
    auto *face = new QWidget(&ground);
    face->setGeometry(card);
    auto *look = new CardLook(face);
    look->setShape(shape);
    look->setShadows(CardLook::cardShadows());
    face->setGraphicsEffect(look);
    QImage picture(host * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    ground.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// The largest difference of shadow between the two pictures outside the card, in alpha steps.
int largestDifference(const QImage &a, const QImage &b, const QRect &card, qreal ratio)
{
    const QRect inside(card.topLeft() * ratio, card.size() * ratio);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!inside.contains(x, y))
                largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return largest;
}

}

// The shadows are blurred small and scaled up, and long sides stretch one column: none of it
// may show. A step of alpha is about a third of the far shadow's darkest step from its ground.
TEST_F(CardLookTest, ShadowsDrawnFromASmallBlurMatchAFullSizedBlurOfTheWholeCard)
{
    struct Case {
        const char *what;
        QSize card;
        CardShape shape;
        qreal ratio;
    };
    const Case cases[] = {
        {"a tile shorter than its corners", {120, 180}, {}, 1},
        {"a long panel", {520, 300}, {}, 1},
        {"a long panel at twice the pixels", {520, 300}, {}, 2},
        {"a sheet with square bottom corners", {300, 420}, {.radius = 24, .roundBottom = false}, 1},
        {"a thin bar", {400, 40}, {.radius = 8}, 1.5},
    };
    for (const Case &c : cases) {
        const QRect card(QPoint(margin, margin), c.card);
        const QSize host = c.card + QSize(2 * margin, 2 * margin);
        const QImage truth = trueShadows(host, card, c.shape, c.ratio);
        const QImage drawn = drawnShadows(host, card, c.shape, c.ratio);
        ASSERT_EQ(truth.size(), drawn.size()) << c.what;
        EXPECT_LE(largestDifference(truth, drawn, card, c.ratio), 4) << c.what;
    }
}
