#pragma once

#include <QObject>
#include <QString>

// Tells listeners that the interface language changed; carries the new code.
class LangNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed(const QString &lang);
};
