#pragma once

#include <QObject>
#include <optional>

// The process-wide "online" value behind the connection badge: unknown until the
// first exchange, then set by every reply (true) and every network fault (false).
class NetState : public QObject {
    Q_OBJECT
public:
    static std::optional<bool> online();
    static void set(std::optional<bool> value);
    static NetState *notifier();

    static void resetForTest();

signals:
    void changed();

private:
    using QObject::QObject;
    static std::optional<bool> &_value();
};
