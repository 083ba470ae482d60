#pragma once

#include "data/SqlConn.h"

#include <QTimer>

namespace test_support {

// Another program's write transaction on the database file, ended by the event loop after
// `forMs`: what a disk busy with other writes does to a commit.
class FileHeldElsewhere {
public:
    FileHeldElsewhere(const QString &path, int forMs);
    FileHeldElsewhere(const FileHeldElsewhere &) = delete;
    FileHeldElsewhere &operator=(const FileHeldElsewhere &) = delete;

    bool ended() const { return ended_; }

private:
    SqlConn other_;
    QTimer end_;
    bool ended_ = false;
};

}
