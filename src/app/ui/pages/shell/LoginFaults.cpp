/*
 * Turns an exception into a short text for the user and shows the repair offer as a message. The
 * error's type picks the sentence; an error of no special type speaks with its own text, stripped
 * of technical prefixes and passed through SafeText::clean().
 */
#include "ui/pages/shell/LoginFaults.h"

#include "core/Crash.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "data/SqliteError.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "ui/widgets.h"

#include <QStringList>

namespace {

QString ownText(const std::exception &error)
{
    QString text = QString::fromUtf8(error.what()).trimmed();
    // Each prefix is removed at most once and in this order, so "Exception: Bad state: x" becomes
    // "x", while "Bad state: Exception: x" keeps "Exception: x".
    for (const QLatin1String prefix : {QLatin1String("Exception: "), QLatin1String("Bad state: ")})
        if (text.startsWith(prefix))
            text = text.mid(prefix.size());
    return SafeText::clean(text);
}

}

QString LoginFaults::textOf(std::exception_ptr error)
{
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr; the pointer must not be
        // null. The clauses are tried from top to bottom, so std::exception has to stay after the
        // specific types, or it would catch those derived from it.
        std::rethrow_exception(error);
    } catch (const NetFault &fault) {
        return L::t(fault.isTimeout ? QStringLiteral("err.timeout") : QStringLiteral("err.net"));
    } catch (const HttpStatusError &status) {
        return L::f(QStringLiteral("err.http"), {status.status});
    } catch (const SqliteError &) {
        return L::t(QStringLiteral("rep.cant"));
    } catch (const std::exception &other) {
        return ownText(other);
    } catch (...) {
        return QStringLiteral("?");
    }
}

// Until the shell's repair dialog is in, the offer says what the dialog will
// say, with the fault's details when there is one.
QCoro::Task<> LoginFaults::offerRepair(QPointer<QWidget> context, std::exception_ptr cause)
{
    QStringList lines;
    if (cause)
        lines << L::t(QStringLiteral("rep.cant"));
    // With a cause the message has four parts: the failure, the introduction, the assurance and
    // the details. Without one only the middle two remain.
    lines << L::t(QStringLiteral("rep.intro")) << L::t(QStringLiteral("rep.safe"));
    if (cause)
        lines << Crash::describe(cause);
    co_await widgets::showMessage(context, L::t(QStringLiteral("rep.title")), lines.join(u'\n'));
}
