#pragma once

#include <QObject>

// One running load of the barcode fonts, which every waiting caller watches.
class BarcodeFontLoad : public QObject {
    Q_OBJECT
public:
    bool done = false;

signals:
    void finished();
};
