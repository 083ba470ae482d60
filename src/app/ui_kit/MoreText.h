#pragma once

#include "ui_kit/Roles.h"

#include <QWidget>
#include <optional>

class QAbstractButton;
class TextBlock;

// A short text with a toggle ("moreTextToggle") that reveals a longer wording
// in a shaded box ("moreTextLong"). Without a distinct long text there is no
// toggle. Starts collapsed; the state is never stored.
class MoreText : public QWidget {
    Q_OBJECT
public:
    // Without a style the short text is regular 14.5 in the palette's ink.
    MoreText(const QString &shortText, const std::optional<QString> &longText, const QString &toggleLabel,
             StyleRole shortStyle = {}, QWidget *parent = nullptr);

    bool hasToggle() const { return toggle_ != nullptr; }
    bool isExpanded() const { return expanded_; }
    // The symbol the toggle shows now: the help sign, or the collapse chevron when open.
    char32_t toggleIcon() const;

private:
    void flip();

    bool expanded_ = false;
    QAbstractButton *toggle_ = nullptr;
    QWidget *longBox_ = nullptr;
};
