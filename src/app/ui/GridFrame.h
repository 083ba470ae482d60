#pragma once

#include <QWidget>

class Busy;
class StarRow;

// The framed grid of the list screens: the head row on the band's gradient
// with rounded top corners, the body below on the card colour (all corners
// rounded without a head), the card shadow on light palettes only. While busy
// a spinner stands over the body, which stays visible under it.
class GridFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 12;

    GridFrame(StarRow *head, QWidget *body, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const;
    QWidget *body() const { return body_; }
    QWidget *headBand() const { return headBand_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeSpinner();

    QWidget *headBand_ = nullptr;
    QWidget *body_;
    Busy *spinner_;
};
