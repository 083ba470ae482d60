#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// Shows a saved file to the user in the desktop's file manager.
class FileReveal {
public:
    virtual ~FileReveal() = default;
    // True once the file manager was asked to show the file or its folder;
    // the call does not wait for the file manager to open.
    virtual QCoro::Task<bool> reveal(QString path) = 0;
};
