#pragma once

#include <QWidget>

class GhostButton;
class TextBlock;

// A whole number between a minus and a plus button, kept within its limits:
// each button is enabled only while a step its way stays inside them. The
// value carries the identifier followed by ".v", the buttons ".minus" and
// ".plus". A press reports the value it asks for; the owner sets it.
class Stepper : public QWidget {
    Q_OBJECT
public:
    Stepper(int value, int minimum, int maximum, const QString &id, QWidget *parent = nullptr);

    int value() const { return value_; }
    void setValue(int value);

signals:
    void stepped(int value);

private:
    void showValue();

    int value_;
    int minimum_;
    int maximum_;
    GhostButton *minus_;
    GhostButton *plus_;
    TextBlock *shown_;
};
