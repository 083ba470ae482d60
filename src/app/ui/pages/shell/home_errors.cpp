/*
 * Turns an exception into a translated or cleaned sentence and shows it in a message. The error is
 * rethrown so that the catch clauses can choose by type.
 */
#include "ui/pages/shell/home_errors.h"

#include "core/L.h"
#include "core/SafeText.h"
#include "data/OfflineDataMissing.h"
#include "data/OnlineOnly.h"
#include "net/HttpStatusError.h"
#include "net/NetFault.h"
#include "net/ServerRefusal.h"
#include "net/SessionLost.h"
#include "ui/widgets.h"

namespace home_errors {

QString text(std::exception_ptr error)
{
    try {
        // The pointer must hold an exception; rethrowing a null one is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const ServerRefusal &refusal) {
        return SafeText::clean(refusal.message);
    } catch (const OfflineDataMissing &missing) {
        return SafeText::clean(missing.text());
    } catch (const OnlineOnly &onlineOnly) {
        return onlineOnly.text();
    } catch (const SessionLost &) {
        return L::t(QStringLiteral("svc.sessionLost"));
    } catch (const NetFault &fault) {
        return L::t(fault.isTimeout ? QStringLiteral("err.timeout") : QStringLiteral("err.net"));
    } catch (const HttpStatusError &status) {
        // The status number is filled into the translated sentence.
        return L::f(QStringLiteral("err.http"), {status.status});
    } catch (const std::exception &other) {
        // Handlers are tried from the top, so this general one must stay below the specific ones
        // or it could take their errors.
        return SafeText::clean(QString::fromUtf8(other.what()));
    } catch (...) {
        return L::t(QStringLiteral("err.unexpected"));
    }
}

QCoro::Task<> show(QPointer<QWidget> context, QString title, std::exception_ptr error)
{
    // The sentence is settled before the first suspension; the context is a QPointer because it
    // may vanish meanwhile.
    const QString body = text(error);
    co_await widgets::showMessage(context, title, body);
}

}
