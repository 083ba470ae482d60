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

    // Makes the room for the page's picture at the layer's size now, while nothing waits on
    // it: an opening then copies the window's pixels into it and allocates nothing.
    void makeRoom();
    bool holdsPicture() const { return holding_; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void takePicture();
    void letPageThrough();
    const QImage *windowPicture() const;

    // Kept between openings, so only the first one, or one at another size, allocates.
    QImage behind_;
    bool holding_ = false;
};
