#include "HostFixture.h"

#include "print/PrintEngine.h"
#include "support/Services.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

using namespace std::chrono_literals;

namespace {

// The jobs the private cupsd captured for a queue, by name.
QStringList capturedJobs(const QString &queue)
{
    return QDir(qEnvironmentVariable("QEL_CUPS_CAPTURE")).entryList({queue + "-*.job"}, QDir::Files, QDir::Name);
}

QByteArray readCaptured(const QString &name)
{
    QFile file(QDir(qEnvironmentVariable("QEL_CUPS_CAPTURE")).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char *receipt = "<html><head><style>@page{size:80mm 150mm;margin:0} body{margin:0}</style></head>"
                      "<body><div class=\"page\" style=\"width:80mm;height:150mm\"><p>receipt</p></div></body></html>";

}

TEST_F(HostFixture, AnUnknownPrinterIsUnavailable)
{
    ASSERT_TRUE(load("<p>x</p>").isSuccess());
    const MethodResult result = call("print", QVariantMap{{"printer", "no-such-printer"}, {"widthIn", 3.0},
                                                           {"heightIn", 5.0}, {"landscape", false}});
    ASSERT_TRUE(result.isSuccess());
    EXPECT_EQ(result.value, "unavailable");
}

TEST_F(HostFixture, PrintingToAQueueSendsAJobOfTheRequestedPageSize)
{
    QEL_NEED_SERVICE(!qEnvironmentVariableIsEmpty("CUPS_SERVER"), "the test cupsd (CUPS_SERVER)");
    ASSERT_TRUE(load(receipt).isSuccess());

    struct Case {
        QString printer;
        QString queue;
    } cases[] = {{"qel-test", "qel-test"}, {"", "qel-test"}};  // empty: the default printer
    for (const Case &c : cases) {
        const QStringList before = capturedJobs(c.queue);
        const MethodResult result = call("print", QVariantMap{{"printer", c.printer}, {"widthIn", 80 / 25.4},
                                                               {"heightIn", 150 / 25.4}, {"landscape", false}});
        ASSERT_TRUE(result.isSuccess()) << result.code.toStdString() << result.message.toStdString();
        EXPECT_EQ(result.value, "ok");
        // Named by job number, so sorting by name does not find the newest ("-10" sorts before "-9").
        QString fresh;
        const auto arrived = [&] {
            for (const QString &name : capturedJobs(c.queue))
                if (!before.contains(name))
                    fresh = name;
            return !fresh.isEmpty();
        };
        ASSERT_TRUE(test_support::waitUntil(arrived, callBound)) << "no job reached " << c.queue.toStdString();
        const QByteArray job = readCaptured(fresh);
        ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
        const Sheet sheet = PrintEngine::sheetFromPdf(job);
        EXPECT_NEAR(sheet.width, 80, 0.5);
        EXPECT_NEAR(sheet.height, 150, 0.5);
    }
}

TEST_F(HostFixture, TheEngineReportsAMissingPrinterAsItsFailureText)
{
    PrintEngine engine;
    test_support::runTask(engine.load(receipt), callBound);
    EXPECT_EQ(test_support::runTask(engine.printSilent("no-such-printer"), callBound), QString("unavailable"));
}
