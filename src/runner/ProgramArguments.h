#pragma once

#include <QByteArrayView>
#include <QStringList>

// The program's command-line arguments as texts, without the program itself.
class ProgramArguments {
public:
    static QStringList FromArgv(int argc, const char *const *argv);
    // An argument that is not valid UTF-8 becomes the empty text; its place stays.
    static QString FromUtf8(QByteArrayView argument);
};
