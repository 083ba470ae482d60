#pragma once

#include "ui_kit/CoatCard.h"
#include "ui_kit/ModePicture.h"

#include <functional>

// One choice of the mode page: an icon, the mode's name (with a check when it
// is the current one) and a hint, and a small picture of the home layout it
// stands for. The current mode's card wears the accent border on a tinted fill.
class QelModeCard : public CoatCard {
    Q_OBJECT
public:
    struct Args {
        // The Orvane layout (squares picture) rather than the full one (rows).
        bool orvane = false;
        bool selected = false;
        std::function<void()> onTap{};
        QString title{};
        QString hint{};
        // The squares of the Orvane picture; the first four are shown.
        QList<ModePicture::Square> previews{};
        QString id{};
    };

    explicit QelModeCard(const Args &args, QWidget *parent = nullptr);

    bool isSelected() const { return selected_; }
    ModePicture *picture() const { return picture_; }

private:
    QWidget *titleColumn(const Args &args);

    bool selected_;
    ModePicture *picture_ = nullptr;
};
