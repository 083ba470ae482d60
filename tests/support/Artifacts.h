#pragma once

#include <QByteArray>
#include <QString>

namespace test_support {

// Saves a file meant for another program or a person under $QEL_ARTIFACTS
// when that is set; returns the path written, or empty.
QString saveArtifact(const QString &name, const QByteArray &bytes);

}
