#pragma once

#include "ui_kit/Roles.h"

#include <QMargins>
#include <QWidget>

class CardLook;
class QVBoxLayout;
class QVariantAnimation;

// The card of tiles and squares: a rounded, outlined surface whose content is
// clipped to its shape; optionally tappable (with a ripple) and shadowed. Its
// colours are read from the palette and animate over 200 ms when they change.
// Disabled, it takes no taps and shows faded.
class CoatCard : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QString id{};
        QMargins padding{12, 12, 12, 12};
        bool tappable = false;
        ColorRole border{}; // none: C::line
        ColorRole fill{};   // none: C::coat
        qreal borderWidth = 1;
        qreal radius = 16;
        bool shadow = false;
        QString label{};
    };

    // How a disabled card shows: inert, and faded as a whole.
    static constexpr qreal fadedOpacity = 0.6;

    explicit CoatCard(QWidget *parent = nullptr);
    CoatCard(const Look &look, QWidget *parent = nullptr);

    // Readies the shadow of a large card of that look, one that opens at a tap, so that
    // the tap does not wait on its blur; at that device pixel ratio.
    static void blurAhead(const Look &look, qreal ratio);

    QVBoxLayout *content() const { return content_; }
    const Look &look() const { return look_; }
    void setShadow(bool shadow);
    void setColors(ColorRole fill, ColorRole border);
    bool hasShadow() const { return look_.shadow; }
    bool isTappable() const { return look_.tappable; }
    // The colours as last drawn; they move towards the palette's during an animation.
    QColor shownFill() const { return fill_; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor targetFill() const;
    QColor targetBorder() const;
    void recolour();
    void startRipple(const QPointF &at);

    Look look_;
    QVBoxLayout *content_;
    CardLook *effect_;
    QColor fill_, border_;
    QVariantAnimation *fade_;
    QVariantAnimation *ripple_;
    QPointF rippleAt_;
    qreal rippleRadius_ = 0;
    qreal rippleOpacity_ = 0;
};
