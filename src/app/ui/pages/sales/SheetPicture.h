#pragma once

#include <QImage>
#include <QWidget>

// The picture of a previewed document, drawn at the width it is given with
// the height that keeps its proportions; only the exposed part is painted.
class SheetPicture : public QWidget {
    Q_OBJECT
public:
    explicit SheetPicture(QWidget *parent = nullptr);

    void setImage(QImage image);
    void setShownWidth(int width);
    const QImage &image() const { return image_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fit();

    QImage image_;
    int shownWidth_ = 0;
};
