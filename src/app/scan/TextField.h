#pragma once

#include <QString>

class QWidget;

// The text fields a scan can land in, read and put back as one value.
class TextField {
public:
    struct Value {
        QString text;
        int anchor = 0; // the fixed end of the selection; equals cursor without one
        int cursor = 0;
    };

    // The editable text field that is the widget or encloses it, or null.
    static QWidget *enclosing(QWidget *widget);
    static Value read(QWidget *field);
    static void write(QWidget *field, const Value &value);
};
