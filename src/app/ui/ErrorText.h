#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <exception>

class QWidget;

// Any error as one short sentence in the interface language, free of server
// addresses: what a screen shows when something failed.
class ErrorText {
public:
    static QString of(std::exception_ptr error);
};

namespace error_text {

// What a screen calls from its failure road: a database error opens the data
// repair with it as the cause, anything else a message titled `title` with
// ErrorText::of. Completes when that dialog has closed.
QCoro::Task<> showError(QPointer<QWidget> context, std::exception_ptr error, QString title);

}
