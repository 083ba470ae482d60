/*
 * Stores long lists as chunk rows and frees long lists in slices, and checks that the event loop
 * keeps turning meanwhile. Each list carries one tag in all its items, so the tags read back tell
 * which write a result came from, and the number of chunk rows tells whether an older list was
 * left behind. In the overlap tests both calls are made before either is run to its end, and the
 * order of those calls matters.
 */
#include "data/LaterRelease.h"
#include "data/LocalStore.h"
#include "data/SqliteError.h"
#include "net/Json.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using test_support::runTask;
using test_support::waitUntil;

namespace {

// Items long enough that a list of a few thousand takes many slices to store and read, on
// however quick a machine: 12 MB of text for twenty chunks.
JsonListPtr items(int n, const QString &tag)
{
    auto list = JsonList::create();
    const QString filler(2000, u'x');
    for (int i = 0; i < n; ++i) {
        auto item = JsonObject::create();
        item->insert("Mid", i);
        item->insert("Tag", tag);
        item->insert("Text", filler);
        list->push_back(JsonValue(item));
    }
    return list;
}

// The tags of a list read back: one tag means the list came from one write.
QSet<QString> tagsOf(const JsonListPtr &list)
{
    // A list without items gives an empty set, so a size of one also shows that the list was not
    // empty. Each value has to be an object, as items() makes them.
    QSet<QString> tags;
    for (const JsonValue &value : *list)
        tags.insert(value.object()->value(u"Tag").text());
    return tags;
}

// Counts the turns the event loop gets while a task runs.
struct Turns {
    QTimer timer;
    int count = 0;
    Turns()
    {
        // A zero timer fires once the pending events are handled, so the count stays at 0 for as
        // long as a task keeps the thread to itself.
        timer.setInterval(0);
        // The lambda holds this, and the connection ends with the timer, which is a member of the
        // same object.
        QObject::connect(&timer, &QTimer::timeout, [this] { ++count; });
        timer.start();
    }
};

// There is one key for each stored chunk, so the size is the chunk count. A key such as "k-stamp"
// does not match, as the pattern asks for "k#".
QStringList chunkKeys()
{
    QStringList keys;
    SqlStmt stmt = runTask(LocalStore::db())->conn().prepare(R"(SELECT "Key" FROM "KvRow" WHERE "Key" LIKE 'k#%')");
    while (stmt.step())
        keys << stmt.text("Key");
    return keys;
}

class ChunkedTurns : public ::testing::Test {
protected:
    test_support::TempDataDir dir;
};

}

TEST_F(ChunkedTurns, ALongListIsStoredAndReadWithTurnsOfTheEventLoopBetweenSlices)
{
    const int count = 20 * LocalStore::chunkSize;
    // Has to exist before the write is called, so that its timer is already running when the first
    // slice gives way.
    Turns writing;
    runTask(LocalStore::setChunked("k", items(count, "a"), {{"k-stamp", JsonValue(QString("s1"))}}, false));
    EXPECT_GT(writing.count, 0);
    EXPECT_EQ(chunkKeys().size(), 20);

    Turns reading;
    const JsonListPtr back = runTask(LocalStore::getList("k", false));
    EXPECT_GT(reading.count, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), size_t(count));
    // The stamp was handed over as an extra entry of the same setChunked() call, and it is read
    // back under its own key.
    EXPECT_EQ(runTask(LocalStore::getString("k-stamp")), "s1");
}

TEST_F(ChunkedTurns, AReadDuringAWriteGetsOneWholeListAndAWriteLeavesNoChunksOfTheOld)
{
    const int count = 20 * LocalStore::chunkSize;
    runTask(LocalStore::setChunked("k", items(count, "old"), {}, false));
    JsonListPtr seen;
    // The new list is half as long: 10 chunks over the 20 of the old one. Old rows left behind
    // would therefore show in the key count.
    auto write = LocalStore::setChunked("k", items(count / 2, "new"), {}, false);
    auto read = LocalStore::getList("k", false);
    runTask(std::move(write));
    // Either list is a right answer here, since the read overlaps the write; only a mix of both
    // tags is wrong.
    seen = runTask(std::move(read));
    ASSERT_TRUE(seen);
    EXPECT_EQ(tagsOf(seen).size(), 1) << "never a mix of two writes";
    EXPECT_EQ(chunkKeys().size(), 10) << "only the new generation stays";
    EXPECT_EQ(tagsOf(runTask(LocalStore::getList("k", false))), QSet<QString>{"new"});
}

TEST_F(ChunkedTurns, TwoOverlappingWritesOfOneListLeaveTheLaterWhole)
{
    const int count = 12 * LocalStore::chunkSize;
    // Both lists take 12 chunks, so rows left from the first write would raise the count to as
    // much as 24.
    auto first = LocalStore::setChunked("k", items(count, "first"), {}, false);
    auto second = LocalStore::setChunked("k", items(count, "second"), {}, false);
    runTask(std::move(first));
    runTask(std::move(second));
    const JsonListPtr back = runTask(LocalStore::getList("k", false));
    EXPECT_EQ(back->size(), size_t(count));
    EXPECT_EQ(tagsOf(back), QSet<QString>{"second"});
    EXPECT_EQ(chunkKeys().size(), 12);
}

TEST_F(ChunkedTurns, AReadDecodedAcrossAWriteIsNotKeptInMemory)
{
    runTask(LocalStore::setChunked("k", items(40 * LocalStore::chunkSize, "old"), {}, false));
    // The read is called before the write and needs 40 chunks, while the write has three items and
    // is run to its end first. The read still gives the old list it began with, but a read after
    // it has to give the new one.
    auto read = LocalStore::getList("k", true);
    auto write = LocalStore::setChunked("k", items(3, "new"), {}, false);
    runTask(std::move(write));
    EXPECT_EQ(tagsOf(runTask(std::move(read))), QSet<QString>{"old"});
    EXPECT_EQ(tagsOf(runTask(LocalStore::getList("k", true))), QSet<QString>{"new"})
        << "the copy read before the write does not answer later reads";
}

TEST(LaterReleaseTest, ASharedListIsDroppedAtOnceAndAnOwnOneFreedOnTheEventLoop)
{
    test_support::TempDataDir dir;
    QList<PosItem> only;
    for (int i = 0; i < 5000; ++i)
        only.append(PosItem(Js::parse(QByteArray(R"({"GetMID":1,"GetANa":"x"})"))));
    // Copying a QList shares its storage, so both names now hold the same 5000 items.
    QList<PosItem> shared = only;
    LaterRelease::items(shared);
    EXPECT_EQ(LaterRelease::pending(), 0) << "another holder keeps it: nothing to free here";

    // With this holder gone, only is the sole owner. The move keeps it so: a copy passed here
    // would count as a second holder, and nothing would be queued.
    shared = {};
    LaterRelease::items(std::move(only));
    EXPECT_EQ(LaterRelease::pending(), 5000) << "freed on later turns, not in the caller's";
    ASSERT_TRUE(waitUntil([] { return LaterRelease::pending() == 0; }));

    JsonListPtr objects = items(3000, QStringLiteral("kept"));
    JsonListPtr alsoHeld = objects;
    LaterRelease::objects(objects);
    EXPECT_EQ(LaterRelease::pending(), 0) << "another holder keeps the objects";
    objects.reset();
    // Dropping objects first leaves this pointer as the last holder. The 3000 objects and the 2000
    // field sets below add up to the 5000 pending; no turn has run in between to free some of
    // them.
    LaterRelease::objects(std::move(alsoHeld));
    std::vector<ItemKeys::Fields> fields(2000);
    LaterRelease::fields(std::move(fields));
    EXPECT_EQ(LaterRelease::pending(), 5000);
    ASSERT_TRUE(waitUntil([] { return LaterRelease::pending() == 0; }));
}
