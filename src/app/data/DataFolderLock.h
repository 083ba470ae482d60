#pragma once

#include <QString>
#include <stdexcept>

// Another running program holds the data folder.
class DataInUse : public std::runtime_error {
public:
    DataInUse();
};

// The program that opens a data folder holds it for as long as it runs: two programs on one
// folder would each replace what the other writes (a fresh start in one while the other
// queues). A lock file beside the database, held with the system's lock, which ends with the
// process however it ends.
class DataFolderLock {
public:
    static const QString fileName;

    // Takes the lock of the data folder, unless this process holds it already; false while
    // another process holds it. A folder where no lock can be made at all is not refused.
    static bool take();
    // As take(), raising DataInUse.
    static void require();
    static void releaseForTest();
};
