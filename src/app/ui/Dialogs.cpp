/*
 * Holds the current dialogs in one shared slot, made on first use; a null argument refills it with
 * QtDialogs.
 */
#include "ui/Dialogs.h"

#include "ui/QtDialogs.h"

std::shared_ptr<Dialogs> &Dialogs::_current()
{
    static std::shared_ptr<Dialogs> dialogs = std::make_shared<QtDialogs>();
    return dialogs;
}

Dialogs &Dialogs::current() { return *_current(); }

void Dialogs::use(std::shared_ptr<Dialogs> dialogs)
{
    _current() = dialogs ? std::move(dialogs) : std::make_shared<QtDialogs>();
}
