#pragma once

#include <QMargins>
#include <QPixmap>
#include <QWidget>

class QVBoxLayout;

// The gradient band behind every page header, with the product mark drawn
// faintly into it at its end edge. Mirrors in right-to-left layouts.
class DeepBand : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        qreal height = 120;
        qreal endOffset = 30;
        // Negative values push the mark above the band.
        qreal topOffset = -24;
    };

    // Padding as start, top, end and bottom: it follows the text direction.
    DeepBand(const QMargins &padding, const Mark &mark, QWidget *parent = nullptr);

    QVBoxLayout *content() const { return content_; }
    // Where the mark lies and how strongly it shows, as the next paint draws it.
    QRectF markBox() const;
    qreal markOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyPadding();
    const QPixmap &markLayer();
    const QPixmap &groundLayer();

    QMargins padding_;
    Mark mark_;
    QVBoxLayout *content_;
    // The mark is painted once into its own layer and reused until its look changes.
    QPixmap layer_;
    QString layerKey_;
    // The gradient, dithered, likewise.
    QPixmap ground_;
    QString groundKey_;
};
