#pragma once

#include "ui/FileReveal.h"

// Linux: the file manager's ShowItems over D-Bus, else the folder opened as
// a document. Windows: Explorer with the file selected.
class DesktopReveal : public FileReveal {
public:
    // The session bus unless another bus's address is given.
    explicit DesktopReveal(QString busAddress = QString());
    QCoro::Task<bool> reveal(QString path) override;

private:
    QString busAddress_;
};
