/*
 * Stacks a blank page, the empty note and the rows, and switches between them on each present
 * call.
 */
#include "ui/NotedRows.h"

#include "core/L.h"
#include "ui/GridList.h"
#include "ui/IcText.h"
#include "ui/ListLayout.h"
#include "ui/grid_ui.h"

namespace {

// The values are the pages' indexes in the stack, so the constructor must insert them in this
// order.
enum View { Nothing, NoneNote, Rows };

}

NotedRows::NotedRows(GridList *rows, const QString &noteKey, QWidget *parent) : QStackedWidget(parent)
{
    insertWidget(Nothing, new QWidget);
    IcText *none = grid_ui::emptyNote(L::t(noteKey), noteKey);
    insertWidget(NoneNote, list_layout::noteBox(none));
    insertWidget(Rows, rows);
}

void NotedRows::present(bool anyRows, bool noteWhenNone)
{
    View view = Rows;
    // noteWhenNone counts only without rows; with rows it is ignored.
    if (!anyRows)
        view = noteWhenNone ? NoneNote : Nothing;
    setCurrentIndex(view);
}
