#pragma once

#include <QObject>
#include <QString>

// The one object the page's isolated script world can reach: it hands back
// the result of an evaluation, by its number.
class EvalSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void settle(int id, const QString &json) { emit settled(id, json); }

signals:
    void settled(int id, const QString &json);
};
