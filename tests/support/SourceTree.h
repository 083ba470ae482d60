#pragma once

#include <QString>
#include <QStringList>

namespace test_support {

// The project's source tree, for tests of rules that its files follow.
QString sourceRoot();

// The files under a folder of the tree (relative to the root) whose names end
// with one of the suffixes, as paths relative to the root, sorted.
QStringList sourceFiles(const QString &folder, const QStringList &suffixes);

}
