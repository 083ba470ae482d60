#pragma once

#include <QString>

class PrintError;

// A failed print job as the user reads it: one sentence of its kind in the
// interface language. The host's own text (protocol errors, codes) is for
// the crash log only.
class PrintFailureText {
public:
    static QString of(const PrintError &error);
};
