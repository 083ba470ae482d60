#pragma once

#include "ui_kit/CoatCard.h"

class QelPalette;

// The card of one palette on the palette grid ("theme-" and the palette's id):
// its preview, a dot in its accent with its name, and a tag line; the current
// palette's card wears the accent border and the check badge, and does not react.
class PaletteCard : public CoatCard {
    Q_OBJECT
public:
    struct Args {
        QString name{};
        // Empty: the tag line stays blank.
        QString tag{};
        bool selected = false;
    };

    PaletteCard(const QelPalette &palette, const Args &args, QWidget *parent = nullptr);

    const QelPalette &palette() const { return palette_; }
    bool isSelected() const { return selected_; }
    QString tag() const { return tag_; }
    // The check badge, shown on the selected card only.
    QWidget *badge() const { return badge_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *nameRow(const QString &name);
    void placeBadge();

    const QelPalette &palette_;
    bool selected_;
    QString tag_;
    QWidget *badge_ = nullptr;
};
