#pragma once

#include <QString>

namespace test_support {

// A file of tests/<area>/data, copied beside the test programs at configure time.
QString fixture(const QString &area, const QString &name);

}
