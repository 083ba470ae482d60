#pragma once

#include <QWidget>
#include <optional>

// A symbol of the icon font on a tinted box; both colours come from a
// category (0 to 9): the tint from Cat::soft, the symbol from PicColors::of.
class CatIcon : public QWidget {
    Q_OBJECT
public:
    struct Look {
        qreal size = 42;
        qreal radius = 13;
        // None: 0.56 times the size.
        std::optional<qreal> iconSize{};
        bool circle = false;
    };

    CatIcon(char32_t icon, int category, const Look &look, QWidget *parent = nullptr);

    qreal iconSize() const { return look_.iconSize.value_or(look_.size * 0.56); }
    int category() const { return category_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    char32_t icon_;
    int category_;
    Look look_;
};
