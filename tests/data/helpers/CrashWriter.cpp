// Queues operations in the data folder named by LOCALAPPDATA until it is
// killed, printing each id once its commit has returned.
#include "data/LocalStore.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString payload = QString(R"({"lines":[%1]})").arg(QString("1.5,").repeated(200) + "0");
    for (qint64 n = 1;; ++n) {
        PendingOp op;
        op.scope = "demo:ali";
        op.kind = "invoice";
        op.payloadJson = payload;
        op.descr = QString("sale %1").arg(n);
        const qint64 id = QCoro::waitFor(LocalStore::enqueue(op));
        std::printf("%lld\n", static_cast<long long>(id));
        std::fflush(stdout);
    }
}
