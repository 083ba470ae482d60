/*
 * Checks the rules behind the print preview without opening a page: which design comes first, how
 * the header names it, how a failure reads and how a local document is rendered. infoOf() builds a
 * design list in the shape of a reply, and stateOf() puts it into a state for a server document, a
 * local one or a query. The cases then call the state directly, with no fake server set up.
 */
#include "ui/pages/sales/PrintPreviewState.h"

#include "core/L.h"
#include "net/HttpStatusError.h"
#include "net/Js.h"
#include "net/NetFault.h"
#include "support/RunTask.h"
#include "support/TempDataDir.h"
#include "ui/ErrorText.h"

#include <gtest/gtest.h>

using namespace test_support;

namespace {

struct Design {
    qint64 rid;
    bool isDefault;
    bool layout;
};

// A design whose layout prints one field, so a rendering shows what it bound.
QString layoutBinding(const QString &binding)
{
    return QStringLiteral(R"({"bands":{"reportHeader":{"height":20}},"elements":[{"band":"reportHeader",)"
                          R"("type":"field","x":0,"y":0,"w":100,"h":8,"binding":"%1"}]})")
        .arg(binding);
}

// A design without a layout gets two blanks as its LayoutJson, so blank text has to count as no
// layout, while the default {} counts as one. The scalars stand for values of the book that a
// layout can bind.
PrintReportsInfo infoOf(const QList<Design> &designs, qint64 adopted, const QString &layout = QStringLiteral("{}"))
{
    auto list = JsonList::create();
    for (const Design &d : designs)
        list->push_back(Js::build({{"Rid", d.rid},
                                   {"Name", QStringLiteral("design %1").arg(d.rid)},
                                   {"IsDefault", d.isDefault},
                                   {"LayoutJson", d.layout ? layout : QStringLiteral("  ")}})
                            .map());
    return PrintReportsInfo(Js::build({{"Ok", true},
                                       {"List", list},
                                       {"Adopted", adopted},
                                       {"Scalars", Js::build({{"Firm", QStringLiteral("book firm")},
                                                              {"VatNo", QStringLiteral("300111")}})
                                                       .map()}}));
}

// A query clears both tp and docId, a local document only docId; just the server document keeps
// 5001.
PrintPreviewState stateOf(bool local, std::optional<PrintReportsInfo> info, std::optional<QString> query = {})
{
    PrintPreviewArgs args{.tp = query ? 0 : 22, .docId = local || query ? 0 : 5001, .propId = 1,
                          .title = QStringLiteral("Sale 17")};
    if (local)
        args.localDoc = LocalDoc{};
    args.query = query;
    PrintPreviewState state(args);
    state.info = std::move(info);
    return state;
}

class PrintPreviewStateTest : public ::testing::Test {
protected:
    // Several expected strings are written out in English, so the language is fixed before each
    // case.
    void SetUp() override { runTask(L::setLang("en")); }
    TempDataDir dir;
};

}

TEST_F(PrintPreviewStateTest, FirstDesignFollowsTheBookAndWhatTheDeviceCanRender)
{
    // The server's order is adopted, then default, then first, and an adopted id wins even when it
    // is not listed. On the device a design counts only if it is listed with a layout: with 1
    // adopted but bare, 2 plain and 3 the default, the answer is 3. The result 0 means that there
    // is no design to show.
    const struct Case {
        const char *name;
        bool local;
        qint64 adopted;
        QList<Design> designs;
        qint64 expected;
    } cases[] = {
        {"the server renders an adopted design it does not list", false, 9, {{1, true, true}}, 9},
        {"without an adopted design the default is taken", false, 0, {{4, false, true}, {5, true, true}}, 5},
        {"without a default the first", false, 0, {{4, false, true}, {5, false, true}}, 4},
        {"a book without designs", false, 0, {}, 0},
        {"an adopted design without layout is passed over on the device", true, 1,
         {{1, true, false}, {2, false, true}, {3, true, true}}, 3},
        {"then the first design with a layout", true, 1, {{1, true, false}, {2, false, true}}, 2},
        {"an adopted design the device holds", true, 2, {{1, true, true}, {2, false, true}}, 2},
        {"no layout at all", true, 1, {{1, true, false}}, 0},
        {"an adopted design not on the device's list", true, 9, {{1, false, true}}, 1},
    };
    for (const Case &c : cases) {
        const PrintPreviewState state = stateOf(c.local, infoOf(c.designs, c.adopted));
        EXPECT_EQ(state.firstDesign(), c.expected) << c.name;
    }
    EXPECT_EQ(stateOf(false, std::nullopt).firstDesign(), 0) << "an empty reply";
}

TEST_F(PrintPreviewStateTest, HeaderNamesTheDesignAndMarksThePreferredOne)
{
    // Design 1 is the default and 2 the adopted one, so the star shows which of the two marks the
    // header follows.
    PrintPreviewState book = stateOf(false, infoOf({{1, true, true}, {2, false, true}}, 2));
    EXPECT_EQ(book.title(), "Print — Sale 17");
    EXPECT_EQ(book.subtitle(), "") << "no design chosen yet";
    book.rid = 2;
    EXPECT_EQ(book.subtitle(), "★ design 2") << "the adopted design, not the default";
    book.rid = 1;
    EXPECT_EQ(book.subtitle(), "design 1");
    // No design 7 is listed, so the header has no name to show and falls back to the number.
    book.rid = 7;
    EXPECT_EQ(book.subtitle(), "Report #7");

    // The marks are crossed again, 20 as default and 21 as adopted, but for a query the star goes
    // by IsDefault. The title also stands without the word Print.
    PrintPreviewState query = stateOf(false, infoOf({{20, true, true}, {21, false, true}}, 21), QStringLiteral("{}"));
    EXPECT_EQ(query.title(), "Sale 17");
    query.rid = 20;
    EXPECT_EQ(query.subtitle(), "★ design 20") << "a query marks its defaults";
    query.rid = 21;
    EXPECT_EQ(query.subtitle(), "design 21");
}

TEST_F(PrintPreviewStateTest, FailuresReadAsTheirOwnSentences)
{
    // These two are kept in variables because the expected sentence is built from the same error.
    // A refused connection and a 404 have fixed sentences instead.
    const std::exception_ptr status500 = std::make_exception_ptr(HttpStatusError(500, "boom"));
    const std::exception_ptr plain = std::make_exception_ptr(std::runtime_error("bad format"));
    const struct Case {
        std::exception_ptr error;
        QString expected;
    } cases[] = {
        {std::make_exception_ptr(NetFault("refused", false, false)), L::t("prn.offline")},
        {std::make_exception_ptr(HttpStatusError(404, "")), L::t("prn.serverOld")},
        {status500, "Could not load the report: " + ErrorText::of(status500)},
        {plain, "Could not load the report: " + ErrorText::of(plain)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintPreviewState::failText(c.error), c.expected);
}

TEST_F(PrintPreviewStateTest, LocalDocumentIsRenderedOnTheDeviceWithItsFieldsOverTheBooks)
{
    PrintPreviewState state = [] {
        PrintPreviewArgs args{.tp = 22, .propId = 1, .title = QStringLiteral("Sale 17")};
        args.localDoc = LocalDoc{{{"Firm", "document firm"}}, {}};
        return PrintPreviewState(args);
    }();
    // Firm exists in both the document and the book's scalars, so the text that gets printed shows
    // which of them wins.
    state.info = infoOf({{1, true, true}}, 1, layoutBinding("Firm"));
    const std::optional<QString> own = runTask(state.htmlOf(1));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->contains("document firm"));
    EXPECT_FALSE(own->contains("book firm"));
    EXPECT_TRUE(own->contains("<title>Sale 17</title>"));

    // htmlOf() works from the info held at the time of the call, so a new layout takes effect
    // without building another state.
    state.info = infoOf({{1, true, true}}, 1, layoutBinding("VatNo"));
    const std::optional<QString> scalar = runTask(state.htmlOf(1));
    ASSERT_TRUE(scalar);
    EXPECT_TRUE(scalar->contains("300111")) << "the book's scalars fill what the document lacks";

    // An id missing from the list gives an empty result, not an exception.
    EXPECT_FALSE(runTask(state.htmlOf(2))) << "a design the device does not hold";
}
