#pragma once

#include "data/Picked.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// How a screen outside the sales area asks the account picker for an account:
// the sales screens install the picker here, so the shell's pages need none of
// their headers. Without an installed picker nothing is picked.
class AccountPick {
public:
    struct Request {
        // "cust": the customer directory of a document type; anything else: entry accounts.
        QString kind = QStringLiteral("entry");
        qint64 tp = 22;
        // Entry accounts: 0 all, 3 customers, 4 suppliers, 1 sub-accounts.
        qint64 scope = 0;
        QString title{};
        bool showScopes = false;
    };
    using Picker = std::function<QCoro::Task<std::optional<Picked>>(QPointer<QWidget> context, Request request)>;

    static void install(Picker picker);
    // The account chosen, or nothing when the picker closed without one.
    static QCoro::Task<std::optional<Picked>> open(QPointer<QWidget> context, Request request);

    static void resetForTest();

private:
    static Picker &_picker();
};
