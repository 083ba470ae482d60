/*
 * Runs a table of command lines through BrowserSwitches::KeepOwnArguments, which edits argv in
 * place and returns the new count, then checks what is left, its order and the closing null.
 */
#include "runner/BrowserSwitches.h"

#include <QByteArrayList>

#include <gmock/gmock.h>

// The browser's own switches would reach every printed document: a debugging
// port among them opens the page to anyone on the machine.
TEST(BrowserSwitches, TheProgramKeepsItsOwnArgumentsAndDropsTheBrowsers)
{
    // A switch is dropped with one dash or two and in any letter case, and --webEngineArgs takes
    // all after it, so "b" goes too; a bare word or the shorter "--remote" stays.
    struct Case {
        QByteArrayList given;
        QByteArrayList kept;
    } cases[] = {
        {{"qelfield"}, {"qelfield"}},
        {{"qelfield", "--demo", "file.json"}, {"qelfield", "--demo", "file.json"}},
        {{"qelfield", "--remote-debugging-port=9222", "--demo"}, {"qelfield", "--demo"}},
        {{"qelfield", "-remote-debugging-port=9222"}, {"qelfield"}},
        {{"qelfield", "--REMOTE-DEBUGGING-ADDRESS=0.0.0.0", "--remote-debugging-pipe"}, {"qelfield"}},
        {{"qelfield", "--remote-allow-origins=*", "x"}, {"qelfield", "x"}},
        {{"qelfield", "a", "--webEngineArgs", "--no-sandbox", "b"}, {"qelfield", "a"}},
        {{"qelfield", "--webengineargs"}, {"qelfield"}},
        {{"qelfield", "remote-debugging-port=1", "--remote"}, {"qelfield", "remote-debugging-port=1", "--remote"}},
    };
    for (Case &c : cases) {
        std::vector<char *> argv;
        // These pointers lead into the buffers of c.given, which must outlive argv.
        for (QByteArray &argument : c.given)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int argc = BrowserSwitches::KeepOwnArguments(int(c.given.size()), argv.data());
        QByteArrayList kept;
        for (int i = 0; i < argc; ++i)
            kept << argv[std::size_t(i)];
        EXPECT_EQ(kept, c.kept) << c.given.join(' ').toStdString();
        // With three given and two kept, argv[2] held "--demo" before the call and must now be
        // null.
        EXPECT_EQ(argv[std::size_t(argc)], nullptr);
    }
}
