#include "runner/ProgramArguments.h"

#include <QStringDecoder>

QStringList ProgramArguments::FromArgv(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(FromUtf8(argv[i]));
    return arguments;
}

QString ProgramArguments::FromUtf8(QByteArrayView argument)
{
    // Stateless: a sequence cut at the end is an error, not a start kept for more
    // bytes. A leading byte order mark is part of the argument, not a marker to drop.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(argument);
    return decoder.hasError() ? QString() : text;
}
