// Opens the database file it is given as another program would, takes it for itself in an
// exclusive transaction, says "held" and keeps it until its input closes.
#include "data/SqlConn.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    SqlConn conn(QString::fromLocal8Bit(argv[1]), SqlConn::Mode::ReadWriteCreate);
    conn.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    std::printf("held\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    conn.exec(QStringLiteral("ROLLBACK"));
    return 0;
}
