#pragma once

#include "ui/IcText.h"

// A text that acts when tapped (a phone number, a step's name); disabled it
// only shows.
class TapText : public IcText {
    Q_OBJECT
public:
    TapText(const QString &text, const Look &look, const QString &id, QWidget *parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
};
