#pragma once

#include "ui/IcText.h"

// A small note: regular 12 in the muted colour, or the colour given.
class Caption : public IcText {
    Q_OBJECT
public:
    explicit Caption(const QString &text, ColorRole color = {}, QWidget *parent = nullptr);
};
