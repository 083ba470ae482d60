/*
 * Records return addresses with backtrace() and turns them into text only when asked. text() gets
 * one symbol line per frame and passes each through readable(), which swaps a mangled name for its
 * demangled form.
 */
#include "core/StackTrace.h"

#include <QStringList>
#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace {

constexpr int maxFrames = 48;

// "libapp.so(_ZN5Crash3logE...+0x1c) [0x7f..]" reads better with the name demangled.
QString readable(const char *symbol)
{
    QString line = QString::fromLocal8Bit(symbol);
    const qsizetype open = line.indexOf('(');
    const qsizetype plus = line.indexOf('+', open);
    // A frame without a name, such as "app(+0x1c)", has the plus right after the bracket and stays
    // as it is.
    if (open < 0 || plus <= open + 1)
        return line;
    const QByteArray mangled = line.mid(open + 1, plus - open - 1).toLocal8Bit();
    return line.left(open + 1) + StackTrace::demangle(mangled.constData()) + line.mid(plus);
}

}

QString StackTrace::demangle(const char *symbol)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
    return QString::fromLocal8Bit(status == 0 && name ? name.get() : symbol);
}

StackTrace StackTrace::capture()
{
    StackTrace trace;
    trace.frames_.resize(maxFrames);
    // At most 48 addresses come back, so up to 47 callers remain once capture() is dropped.
    const int count = backtrace(trace.frames_.data(), maxFrames);
    // The first frame is capture() itself.
    trace.frames_.resize(count);
    if (!trace.frames_.empty())
        trace.frames_.erase(trace.frames_.begin());
    return trace;
}

QString StackTrace::text() const
{
    if (frames_.empty())
        return {};
    // One block holds the pointers and their strings, so a single free releases them all.
    std::unique_ptr<char *, decltype(&std::free)> symbols(
        backtrace_symbols(frames_.data(), int(frames_.size())), &std::free);
    if (!symbols)
        return {};
    QStringList lines;
    for (size_t i = 0; i < frames_.size(); ++i)
        lines << "#" + QString::number(i) + " " + readable(symbols.get()[i]);
    return lines.join('\n');
}
