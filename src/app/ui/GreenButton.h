#pragma once

#include "ui/BlueButton.h"

// The finishing action of a form (save a transfer, apply a count, finish a
// visit): the same green with white text on every palette.
class GreenButton : public BlueButton {
    Q_OBJECT
public:
    GreenButton(const QString &label, const QString &id, qreal height = 44, QWidget *parent = nullptr);
};
