#pragma once

#include <QString>

// The hosted (cloud) server's built-in address, a value of the build: the
// server API talks to it and the error texts hide it.
class CloudUrl {
public:
    static QString text();
};
