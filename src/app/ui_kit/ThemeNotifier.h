#pragma once

#include <QObject>

class QelPalette;

// Tells listeners that another palette became current; carries the new palette.
class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed(const QelPalette &palette);
};
