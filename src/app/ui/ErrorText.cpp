/*
 * Chooses the words for an error by rethrowing it and letting the catch clauses sort it by type.
 * Network and HTTP faults get fixed sentences, database faults a text by their cause, and
 * otherwise unnamed exceptions their own message, cleaned. showError() decides between the repair
 * dialog and a plain message with that text.
 */
#include "ui/ErrorText.h"

#include "core/FileError.h"
#include "core/L.h"
#include "core/SafeText.h"
#include "data/SqliteError.h"
#include "data/StorageFault.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "print/PrintError.h"
#include "print/PrintFailureText.h"
#include "ui/DataRepairDialog.h"
#include "ui/widgets.h"

namespace {

QString withoutPrefix(QString text, const QString &prefix)
{
    if (text.startsWith(prefix))
        text.remove(0, prefix.size());
    return text;
}

// The error's own text, without the wrappers other runtimes put in front.
QString ownText(const QString &text)
{
    // "Exception: " goes first, so "Exception: Bad state: x" becomes "x", while "Bad state:
    // Exception: x" keeps "Exception: x".
    return SafeText::clean(
        withoutPrefix(withoutPrefix(text.trimmed(), QStringLiteral("Exception: ")), QStringLiteral("Bad state: ")));
}

}

QString ErrorText::of(std::exception_ptr error)
{
    if (!error)
        return L::t(QStringLiteral("err.unexpected"));
    try {
        // The first matching clause wins, so the named types must stand before std::exception,
        // which would take any that derive from it.
        std::rethrow_exception(error);
    } catch (const NetFault &e) {
        return L::t(e.isTimeout ? QStringLiteral("err.timeout") : QStringLiteral("err.net"));
    } catch (const HttpStatusError &e) {
        return L::f(QStringLiteral("err.http"), {e.status});
    } catch (const SqliteError &) {
        return StorageFault::text(StorageFault::causeOf(error));
    } catch (const FileError &e) {
        const StorageFault::Cause cause = StorageFault::causeOf(error);
        // A file error keeps its own message unless its cause is one by which the storage refuses.
        return StorageFault::refuses(cause) ? StorageFault::text(cause) : ownText(QString::fromUtf8(e.what()));
    } catch (const PrintError &e) {
        return PrintFailureText::of(e);
    } catch (const std::exception &e) {
        return ownText(QString::fromUtf8(e.what()));
    } catch (...) {
        return L::t(QStringLiteral("err.unexpected"));
    }
}

namespace error_text {

QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title)
{
    // Storage that refuses for now is not damage: the repair has nothing to offer but trying again.
    if (SqliteError::is(error) && !StorageFault::refuses(StorageFault::causeOf(error)))
        co_await data_repair_dialog::showDataRepair(context, error);
    else
        co_await widgets::showMessage(context, title, ErrorText::of(error));
}

}
