#pragma once

#include <QObject>
#include <QStringList>

// Where the machine's current link kinds come from ("none" meaning no link at all):
// the platform's network information, or a test's own source.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Raises when the platform gives no connectivity information.
    virtual void start() = 0;

signals:
    void changed(const QStringList &kinds);
};
