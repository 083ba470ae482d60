#pragma once

#include <QObject>

// A change counter that listeners watch: every bump() raises the value by
// one and announces it.
class IntNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    int value() const { return value_; }
    void bump() { emit changed(++value_); }
    void resetForTest() { value_ = 0; }
signals:
    void changed(int value);

private:
    int value_ = 0;
};
