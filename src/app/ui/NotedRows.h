#pragma once

#include <QStackedWidget>

class GridList;

// The body of a list screen's grid: blank until there is something to say,
// the empty note when the answer held no rows, else the rows themselves.
class NotedRows : public QStackedWidget {
public:
    // The note's text is the translation of noteKey, which also names it.
    NotedRows(GridList *rows, const QString &noteKey, QWidget *parent = nullptr);

    // With no rows, the note stands only when noteWhenNone.
    void present(bool anyRows, bool noteWhenNone);
};
