#pragma once

#include <QWidget>

class CardLook;
class QHBoxLayout;

// The foot of a list screen: a bar on the card colour with rounded top corners
// and a shadow cast upwards, holding the count at the start and the total at
// the end (the screen adds them in that order).
class FootBar : public QWidget {
    Q_OBJECT
public:
    explicit FootBar(int spacing = 12, QWidget *parent = nullptr);

    QHBoxLayout *content() const { return content_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *content_;
    CardLook *effect_;
};
