/*
 * Builds an archive in memory with ZipWriter, saves it to a temporary folder and has two
 * independent programs read it back. The unzip tool tests its integrity, then a Python script
 * reports what it found in the entries, to be compared with the source data. Each entry goes
 * through beginEntry, zero or more writes and endEntry, and finish then yields the archive bytes.
 * A second test covers calls made with no entry open.
 */
#include "export/ZipWriter.h"

#include "ExternalTools.h"
#include "core/Errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace external_tools;

// Lists every entry with its method, size and SHA-256 as the standard zipfile
// module reads it (which checks each CRC while reading).
constexpr char listScript[] = R"PY(
import hashlib, json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps([[i.filename, i.compress_type, i.file_size,
                   hashlib.sha256(z.read(i)).hexdigest()] for i in z.infolist()]))
)PY";

QByteArray randomBytes(qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    // The fixed seed yields the same bytes on every run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (char &ch : out)
        ch = char(generator.bounded(256));
    return out;
}

TEST(ZipWriter, EntriesReadBackExactlyInStandardReaders)
{
    const struct {
        QByteArray name;
        QByteArray data;
        int pieces; // how many writes the data is split into
    } entries[] = {
        {"empty.txt", {}, 0},
        {"small.xml", "<a>hello</a>", 1},
        {"dir/incompressible.bin", randomBytes(700 * 1024), 7},
        {"dir/repetitive.xml", QByteArray("<row><c>1</c></row>").repeated(200000), 3},
    };
    ZipWriter zip;
    for (const auto &e : entries) {
        zip.beginEntry(e.name);
        // Rounds up so the pieces cover the data: 3800000 bytes in 3 pieces gives steps of
        // 1266667, and the last piece holds 1266666. An entry with 0 pieces must have empty data,
        // or the loop would never advance.
        const qsizetype step = e.pieces ? (e.data.size() + e.pieces - 1) / e.pieces : 0;
        for (qsizetype at = 0; at < e.data.size(); at += step)
            zip.write(QByteArrayView(e.data).sliced(at, std::min(step, e.data.size() - at)));
        zip.endEntry();
    }
    const QByteArray archive = zip.finish();

    QTemporaryDir dir;
    const QString path = dir.filePath("test.zip");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    // Closing flushes the buffered bytes, which the external programs need to see.
    file.close();

    const ToolRun check = run("unzip", {"-t", path});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();

    const ToolRun listed = run(debianPython, {"-c", listScript, path});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QJsonArray read = QJsonDocument::fromJson(listed.out).array();
    // Stops the test on a mismatch, because the loop indexes entries by the position read back.
    ASSERT_EQ(read.size(), std::size(entries));
    for (int i = 0; i < read.size(); ++i) {
        const auto &e = entries[i];
        EXPECT_EQ(read[i][0].toString(), QString::fromLatin1(e.name));
        // Method 8 is deflate, expected even for the empty entry and the incompressible one.
        EXPECT_EQ(read[i][1].toInt(), 8) << e.name.toStdString();
        EXPECT_EQ(read[i][2].toInteger(), e.data.size()) << e.name.toStdString();
        EXPECT_EQ(read[i][3].toString(),
                  QString::fromLatin1(QCryptographicHash::hash(e.data, QCryptographicHash::Sha256).toHex()))
            << e.name.toStdString();
    }
}

TEST(ZipWriter, RefusesDataOutsideAnEntry)
{
    ZipWriter zip;
    EXPECT_THROW(zip.write("x"), StateError);
    EXPECT_THROW(zip.endEntry(), StateError);
}

}
