#pragma once

#include "ui_kit/CoatCard.h"

#include <functional>
#include <optional>

class TextBlock;

// The square job button of the Orvane screens: the category icon tile, the
// title (bold, centred, one line) and, when there is one, the subtitle under it.
class OSquare : public CoatCard {
    Q_OBJECT
public:
    struct Args {
        char32_t icon = 0;
        int cat = 0;
        QString title{};
        std::optional<QString> subtitle{};
        // None leaves the square faded and inert, like a screen not built yet.
        std::function<void()> onTap{};
        qreal height = 104;
        QString id{};
    };

    explicit OSquare(const Args &args, QWidget *parent = nullptr);

    QString title() const;
    // Empty when the square has no subtitle.
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    TextBlock *title_;
    TextBlock *subtitle_ = nullptr;
    qreal height_;
};
