#include "support/FileHeldElsewhere.h"

#include <QTimer>

namespace test_support {

FileHeldElsewhere::FileHeldElsewhere(const QString &path, int forMs) : other_(path, SqlConn::Mode::ReadWriteCreate)
{
    other_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    QTimer::singleShot(forMs, [this] {
        other_.exec(QStringLiteral("COMMIT"));
        ended_ = true;
    });
}

}
