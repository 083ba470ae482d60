/*
 * Prepare filters the command line and the environment, then decides on the sandbox and keeps the
 * decision in one static flag. TellSandbox reads that flag later, so it reports nothing unless
 * Prepare ran first.
 */
#include "runner/BrowserSwitches.h"

#include "core/Crash.h"
#include "core/Errors.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

// Chromium takes "-name" as it takes "--name"; the value, if any, follows "=".
QByteArray switchName(QByteArrayView argument)
{
    // An argument without a dash gives an empty name, which matches no switch.
    if (!argument.startsWith('-'))
        return {};
    argument = argument.sliced(argument.startsWith("--") ? 2 : 1);
    const qsizetype equals = argument.indexOf('=');
    // "--Remote-Debugging-Port=9000" becomes "remote-debugging-port", so the comparisons use lower
    // case.
    return (equals < 0 ? argument : argument.first(equals)).toByteArray().toLower();
}

}

bool &BrowserSwitches::sandboxOff()
{
    static bool off = false;
    return off;
}

bool BrowserSwitches::RunsAsRoot()
{
#ifdef Q_OS_LINUX
    // Either id counts, so a program started by a user but running with root's rights is included.
    return getuid() == 0 || geteuid() == 0;
#else
    return false;
#endif
}

bool BrowserSwitches::IsBrowserArgumentsStart(QByteArrayView argument)
{
    return switchName(argument) == "webengineargs";
}

bool BrowserSwitches::IsBrowserSwitch(QByteArrayView argument)
{
    const QByteArray name = switchName(argument);
    return name.startsWith("remote-debugging") || name == "remote-allow-origins";
}

int BrowserSwitches::KeepOwnArguments(int argc, char **argv)
{
    // The program's name stays whatever it looks like; an argc of 0 keeps nothing.
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        if (IsBrowserArgumentsStart(argv[i]))
            break;
        // kept never passes i, so writing in place cannot overwrite an argument not yet looked at.
        if (!IsBrowserSwitch(argv[i]))
            argv[kept++] = argv[i];
    }
    // Within bounds even when nothing was dropped, as argv has a null slot at argc.
    argv[kept] = nullptr;
    return kept;
}

void BrowserSwitches::Prepare(int &argc, char **argv)
{
    qunsetenv("QTWEBENGINE_REMOTE_DEBUGGING");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    argc = KeepOwnArguments(argc, argv);
    sandboxOff() = RunsAsRoot();
    // Set or cleared either way, so an inherited value does not decide.
    if (sandboxOff())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    else
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
}

void BrowserSwitches::TellSandbox()
{
    static bool told = false;
    if (!sandboxOff() || told)
        return;
    told = true;
    // The error is wrapped without being thrown; it only gives the log its usual form.
    Crash::log(std::make_exception_ptr(StateError(QStringLiteral(
                   "the program runs as root: its embedded browser runs without the sandbox"))),
               QStringLiteral("PrintHost.Sandbox"));
}
