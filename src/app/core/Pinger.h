#pragma once

#include <QObject>

// A change notifier without data: listeners connect to pinged() and re-read
// whatever state they show when ping() fires it.
class Pinger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void ping() { emit pinged(); }
signals:
    void pinged();
};
