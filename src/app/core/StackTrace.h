#pragma once

#include <QString>
#include <vector>

// The call stack at one moment, kept as addresses and named only when written
// out: taking one is cheap enough to do for every detached job.
class StackTrace {
public:
    static StackTrace capture();
    // One frame a line, innermost first; empty when nothing was captured.
    QString text() const;
    // The readable form of a compiler symbol or type name; the input when it is not one.
    static QString demangle(const char *symbol);

private:
    std::vector<void *> frames_;
};
