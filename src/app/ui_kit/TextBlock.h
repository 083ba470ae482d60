#pragma once

#include "ui_kit/Roles.h"
#include "ui_kit/TextPainter.h"

#include <QWidget>

// A text of the kit on screen: a style role read at every paint, so a palette
// change recolours it in place; wraps over maxLines lines (0: as many as needed)
// and, when asked, ends the last one with an ellipsis.
class TextBlock : public QWidget {
    Q_OBJECT
public:
    // Without a style role the text is regular 14 in the palette's ink.
    explicit TextBlock(const QString &text = {}, StyleRole style = {}, QWidget *parent = nullptr);
    // One line ending with an ellipsis when cut, that lets its layout decide its width.
    static TextBlock *oneLine(const QString &text, StyleRole style);

    QString text() const { return text_; }
    void setText(const QString &text);
    void setStyle(StyleRole style);
    void setMaxLines(int lines);
    void setElide(bool elide);
    // Start (Qt::AlignLeading) follows the text direction.
    void setAlignment(Qt::Alignment alignment);
    // None: the widget's layout direction.
    void setTextDirection(std::optional<Qt::LayoutDirection> direction);
    void setIcon(std::optional<char32_t> icon);
    std::optional<char32_t> icon() const { return icon_; }

    // What the next paint uses; tests read the effective style and icon here.
    TextPainter painter() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void changed();

    QString text_;
    StyleRole style_;
    std::optional<char32_t> icon_;
    int maxLines_ = 0;
    bool elide_ = false;
    Qt::Alignment alignment_ = Qt::AlignLeading | Qt::AlignTop;
    std::optional<Qt::LayoutDirection> direction_;
};
