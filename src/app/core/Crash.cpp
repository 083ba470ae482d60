/*
 * Turns an exception into text and sends it to the crash log file, the net log and, for report(),
 * the notice. log() is the base: report() calls it first, and raiseUncaught() falls back on it
 * while no handler is installed. The file entry needs a known data folder, the net-log entry does
 * not. tail() reads the same file back.
 */
#include "core/Crash.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/OwnerOnly.h"
#include "core/SafeText.h"

#include <QFile>
#include <cxxabi.h>
#include <typeinfo>

namespace {

constexpr qsizetype describedLimit = 600;
constexpr qint64 tailChunk = 4096;

struct ErrorParts {
    QString type;
    QString text;
};

// Rethrows to learn the type, so it needs a non-null pointer; both callers check first. Something
// thrown that is not a std::exception yields its type with an empty text.
ErrorParts partsOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return {StackTrace::demangle(typeid(e).name()), QString::fromUtf8(e.what())};
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        return {type ? StackTrace::demangle(type->name()) : QStringLiteral("unknown"), QString()};
    }
}

QString textOf(std::exception_ptr error) { return error ? partsOf(error).text : QStringLiteral("?"); }


}

QString Crash::describe(std::exception_ptr error)
{
    if (!error)
        return QStringLiteral("?");
    const ErrorParts parts = partsOf(error);
    // With an empty text only "Type:" is left after trimming. The cut comes last, so 600 limits
    // the finished text.
    return SafeText::clean((parts.type + ": " + parts.text.trimmed()).trimmed()).left(describedLimit);
}

QString Crash::filePath()
{
    const QString folder = AppPaths::dataIfKnown();
    return folder.isEmpty() ? QString() : folder + "/crash.log";
}

void Crash::append(std::exception_ptr error, const QString &label, const QString &stack)
{
    const QString path = filePath();
    if (path.isEmpty())
        return;
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));  // the net log's stamp
    const QString entry = "[" + stamp + "] " + label + ": " + SafeText::clean(textOf(error)) + "\n"
                          + SafeText::server(stack) + "\n\n";
    QFile file(path);
    if (!OwnerOnly::openAppend(file))
        return;
    file.write(entry.toUtf8());
    file.flush();
}

void Crash::log(std::exception_ptr error, const QString &label, const QString &stack) noexcept
{
    try {
        append(error, label, stack);
    } catch (...) {
    }
    // A try block of its own, so a failed file write does not cost the net-log entry.
    try {
        if (netLogEntry)
            netLogEntry("crash/" + label, describe(error));
    } catch (...) {
    }
}

void Crash::report(std::exception_ptr error, const QString &label, const QString &stack) noexcept
{
    log(error, label, stack);
    try {
        if (notice)
            notice(error);
    } catch (...) {
    }
}

void Crash::raiseUncaught(std::exception_ptr error, const QString &stack) noexcept
{
    if (!uncaught) {
        log(error, uncaughtLabel, stack);
        return;
    }
    // An exception leaving a noexcept function would end the process.
    try {
        uncaught(error, stack);
    } catch (...) {
    }
}

QStringList Crash::tail(int count)
{
    QFile file(filePath());
    if (count <= 0 || filePath().isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // Read back from the end until the chunk holds more line breaks than
    // lines wanted (the last one ends the final line), or the whole file.
    QByteArray bytes;
    qint64 from = file.size();
    // With count 2 it reads until 3 breaks are in. In "x|b|c|", with | for a break, x may be cut
    // short and is dropped below, which leaves b and c.
    while (from > 0 && bytes.count('\n') <= count) {
        const qint64 start = std::max<qint64>(0, from - tailChunk);
        file.seek(start);
        bytes.prepend(file.read(from - start));
        from = start;
    }
    if (bytes.isEmpty())
        return {};
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // Decoded only once the chunks are joined, so a character split between two chunks comes out
    // whole.
    QStringList lines = QString::fromUtf8(bytes).split('\n');
    if (from > 0)
        lines.removeFirst(); // cut in the middle of a line
    return lines.mid(std::max<qsizetype>(0, lines.size() - count));
}

void Crash::resetForTest()
{
    notice = nullptr;
    uncaught = nullptr;
}
