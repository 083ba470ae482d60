#pragma once

#include <QString>
#include <QVariant>

// The answer to one call on a method channel: a value, an error (code and
// message), or the plain "not implemented" answer that carries nothing.
struct MethodResult {
    enum class Kind { Success, Error, NotImplemented };

    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString code;
    QString message;

    static MethodResult success(const QVariant &value) { return {Kind::Success, value, {}, {}}; }
    static MethodResult error(const QString &code, const QString &message)
    {
        return {Kind::Error, {}, code, message};
    }
    static MethodResult notImplemented() { return {}; }

    bool isSuccess() const { return kind == Kind::Success; }
    bool isError() const { return kind == Kind::Error; }
};
