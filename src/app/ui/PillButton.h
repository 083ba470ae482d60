#pragma once

#include "ui/KitButton.h"

// The base of the buttons with fully rounded ends that are as wide as their label:
// the header's glass buttons and the category chips.
class PillButton : public KitButton {
    Q_OBJECT
protected:
    PillButton(const QString &label, const QString &id, qreal height, QWidget *parent);

    QSizeF naturalSize() const override;
    qreal sidePadding() const override { return 14; }

private:
    qreal height_;
};
