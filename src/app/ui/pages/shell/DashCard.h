#pragma once

#include "ui/pages/shell/DashCardData.h"

#include <QWidget>

// One card of the dashboard: a gradient from the card's colour to its darker
// shade, its shadow in the same colour, and the title, subtitle and value in white.
class DashCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal radius = 18;

    explicit DashCard(const DashCardData &card, QWidget *parent = nullptr);

    const DashCardData &card() const { return card_; }
    // Each channel times 0.68, fully opaque.
    static QColor darker(const QColor &color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DashCardData card_;
};
