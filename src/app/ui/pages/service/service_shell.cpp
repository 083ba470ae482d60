#include "ui/pages/service/service_shell.h"

#include "data/Data.h"
#include "net/EntryAccountRow.h"
#include "net/SessionLost.h"
#include "ui/widgets.h"

namespace service_shell {

namespace {

Picked pickedOf(const EntryAccountRow &account)
{
    const QString name = account.no().value_or(QString()) + QStringLiteral(" — ") + account.name().value_or(QString());
    return Picked{account.aid(), 0, name, std::nullopt, std::nullopt, account.balance()};
}

}

bool isSessionLost(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SessionLost &) {
        return true;
    } catch (...) {
    }
    return false;
}

QCoro::Task<std::optional<Picked>> pickCustomer(QPointer<QWidget> context, QString title)
{
    const QList<EntryAccountRow> accounts = co_await Data::entryAccountList(QString(), 3);
    QStringList names;
    for (const EntryAccountRow &account : accounts.mid(0, 60))
        names << pickedOf(account).name;
    const std::optional<QString> chosen = co_await widgets::chooseOne(context, title, names);
    const qsizetype at = chosen ? names.indexOf(*chosen) : -1;
    if (at < 0)
        co_return std::nullopt;
    const std::optional<Picked> picked = pickedOf(accounts.at(at));
    co_return picked;
}

}
