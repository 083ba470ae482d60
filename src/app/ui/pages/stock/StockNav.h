#pragma once

#include <exception>

// What the stock and serial screens need beyond the shell's navigation and
// dialogs: a failure told apart by kind (a lost session is the Attempt's).
namespace stock_nav {

enum class Failure { Missing, OldServer, OnlineOnly, Other };

Failure kindOf(std::exception_ptr failure);

}
