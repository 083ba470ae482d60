#pragma once

#include <QWidget>

class QelPalette;

// A miniature screen drawn only in the colours of the palette it is given,
// whatever palette is current: a header band, two cards and a button.
class ThemePreview : public QWidget {
    Q_OBJECT
public:
    explicit ThemePreview(const QelPalette &palette, QWidget *parent = nullptr);

    const QelPalette &palette() const { return palette_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _bar(QPainter &painter, const QRectF &box) const;

    const QelPalette &palette_;
};
