/*
 * Holds the write lock from a second connection until a timer commits.
 */
#include "support/FileHeldElsewhere.h"

namespace test_support {

FileHeldElsewhere::FileHeldElsewhere(const QString &path, int forMs) : other_(path, SqlConn::Mode::ReadWriteCreate)
{
    // IMMEDIATE takes the lock here, not at a first write.
    other_.exec(QStringLiteral("BEGIN IMMEDIATE"));
    end_.setSingleShot(true);
    QObject::connect(&end_, &QTimer::timeout, [this] {
        other_.exec(QStringLiteral("COMMIT"));
        ended_ = true;
    });
    end_.start(forMs);
}

}
