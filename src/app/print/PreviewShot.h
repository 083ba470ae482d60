#pragma once

#include <QByteArray>

// A preview picture of the loaded page and the CSS width it was captured at.
struct PreviewShot {
    QByteArray png;
    double width = 0;
};
