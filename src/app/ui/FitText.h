#pragma once

#include "ui/IcText.h"

// A one-line figure that never clips: wider than its place, it is drawn in a
// smaller size until it fits, never larger than its style.
class FitText : public IcText {
    Q_OBJECT
public:
    FitText(const QString &text, const Look &look, QWidget *parent = nullptr);

    // What the next paint draws: the style's size, or the smaller one that fits.
    TextPainter fitted() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
