#pragma once

#include <QImage>
#include <QWidget>

// A box of a fixed height showing a picture whole, centred and scaled to fit.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(const QString &id, int height, QWidget *parent = nullptr);

    // False when the bytes are not a picture; the box then shows nothing.
    bool setPicture(const QByteArray &bytes);
    bool hasPicture() const { return !image_.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage image_;
};
