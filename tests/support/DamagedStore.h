#pragma once

#include <QString>

namespace test_support {

// Fills the device's cache with enough rows to span many pages, closes the
// store and overwrites one page of the cache table with noise: the quick check
// then fails while the queued operations and count lines stay readable.
void damageTheCache(int rows = 200);

}
