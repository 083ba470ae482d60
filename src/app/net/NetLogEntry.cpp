/*
 * Stamps the entry with its creation time; timings and bytes start at zero.
 */
#include "net/NetLogEntry.h"

#include "core/Clock.h"

NetLogEntry::NetLogEntry(QString path_, int status_, bool fail_, std::optional<QString> err_)
    : at(Clock::now()), path(std::move(path_)), status(status_), fail(fail_), err(std::move(err_))
{
}
