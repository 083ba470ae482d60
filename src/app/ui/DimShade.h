#pragma once

#include <QImage>
#include <QWidget>

// A dimmed layer over a page, for a card that stands on it and takes its input meanwhile. It
// shows the page as the window showed it when the layer opened, so the page is not painted
// again beneath it, at its opening nor at each change the card makes; resized, it lets the
// page show through instead.
class DimShade : public QWidget {
public:
    explicit DimShade(QWidget *page);

    // How dark the layer is over the page.
    static constexpr qreal dimming = 0.55;

    bool holdsPicture() const { return !behind_.isNull(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takePicture();
    void letPageThrough();

    QImage behind_;
};
