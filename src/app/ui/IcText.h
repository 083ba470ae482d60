#pragma once

#include "ui_kit/Roles.h"
#include "ui_kit/TextBlock.h"

#include <optional>

// A text whose leading symbol character ("⚠", "🖨", …) is drawn as the icon
// of the symbol font, 1.2 times the text size, in the text's colour.
class IcText : public TextBlock {
    Q_OBJECT
public:
    struct Look {
        // None: regular 14 in the palette's ink.
        StyleRole style{};
        std::optional<Qt::LayoutDirection> direction{};
        std::optional<Qt::Alignment> alignment{};
        int maxLines = 0;
        // None: an ellipsis when the text has a symbol and a maximum of lines.
        std::optional<bool> ellipsis{};
        bool centred = false;
    };

    explicit IcText(const QString &text, QWidget *parent = nullptr);
    IcText(const QString &text, const Look &look, QWidget *parent = nullptr);

    // The text as given, symbol included.
    QString source() const { return source_; }
    void setSource(const QString &text);

private:
    Look look_;
    QString source_;
};
