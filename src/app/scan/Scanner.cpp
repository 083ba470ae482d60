/*
 * Installs the keyboard filter and completes without suspending.
 */
#include "scan/Scanner.h"

#include "scan/Wedge.h"

QCoro::Task<> Scanner::init()
{
    Wedge::install();
    co_return;
}
