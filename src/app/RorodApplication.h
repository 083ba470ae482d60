#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// The program's application object: an exception that escapes an event
// handler or a paint reaches the toolkit's error handler instead of ending the
// process, and the event counts as not handled. The program creates this in
// place of a plain QApplication.
class RorodApplication : public QApplication {
    Q_OBJECT
public:
    RorodApplication(int &argc, char **argv);

    // Installed by the start sequence; while it is unset, exceptions pass on
    // as they would without this class.
    static inline std::function<void(std::exception_ptr, const QString &stack)> toolkitError;

    bool notify(QObject *receiver, QEvent *event) override;
};
