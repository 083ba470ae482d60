#pragma once

#include "ui/IcText.h"

// A small note: regular 12 in the muted colour, or the colour given.
class Caption : public IcText {
    Q_OBJECT
public:
    explicit Caption(const QString &text, ColorRole color = {}, QWidget *parent = nullptr);

    // A caption over its control, 4 apart; the first makes the caption of the text.
    static QWidget *over(const QString &caption, QWidget *control);
    static QWidget *over(QWidget *caption, QWidget *control);
};
