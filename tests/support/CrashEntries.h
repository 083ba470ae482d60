#pragma once

#include <QStringList>

namespace test_support {

// The labels of the failures the crash log has recorded in this test, oldest
// first, as its entries in the net log name them.
QStringList crashLabels();

}
