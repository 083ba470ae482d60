#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <exception>

class QWidget;

// How the login page speaks of a failure, in one place: the short sentence
// for an error, and the repair offer for a damaged local database.
class LoginFaults {
public:
    // One localised sentence, free of server addresses.
    static QString textOf(std::exception_ptr error);
    // Completes when the user has closed the offer.
    static QCoro::Task<> offerRepair(QPointer<QWidget> context, std::exception_ptr cause);
};
