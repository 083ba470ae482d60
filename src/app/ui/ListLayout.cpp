/*
 * Assembles the widgets that list screens stack into a page, and holds two helpers for their text
 * and pickers. Each widget built here is returned without a parent, so the caller takes it over by
 * placing it. The widgets passed in become children of what is returned.
 */
#include "ui/ListLayout.h"

#include "ui/FilterCard.h"
#include "ui/FootBar.h"
#include "ui/GridFrame.h"
#include "ui/IcText.h"
#include "ui/PickBox.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace list_layout {

QWidget *body(FilterCard *filters, QWidget *grid)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *framed = new QWidget;
    auto *around = new QVBoxLayout(framed);
    around->setContentsMargins(GridFrame::margin, GridFrame::margin, GridFrame::margin, 0);
    around->addWidget(filters);
    column->addWidget(framed);
    column->addWidget(grid, 1);
    return box;
}

QWidget *noteBox(IcText *note)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addWidget(note);
    column->addStretch(1);
    return box;
}

QWidget *foot(IcText *start, IcText *end)
{
    auto *bar = new FootBar;
    bar->content()->addWidget(start, 1);
    bar->content()->addWidget(end);
    return bar;
}

// Trimming is just for the blank test; a kept part keeps its own spaces. "A", " " and "B" give two
// parts and one dot, and a list of blanks gives an empty string.
QString dotted(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept << part;
    return kept.join(QStringLiteral("  ·  "));
}

QScrollArea *scrollColumn(const QString &id, QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(id);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come before the fill is switched off below, because setWidget switches it on.
    scroll->setWidget(content);
    // The scroll area fills what it holds unless told otherwise.
    content->setAutoFillBackground(false);
    return scroll;
}

void showOptions(PickBox *picker, const QStringList &options, int selected)
{
    QStringList shown;
    for (int i = 0; i < picker->count(); ++i)
        shown << picker->itemText(i);
    if (shown != options) {
        // Refilling moves the current index, which listeners would take for a pick. The blocker
        // ends with this block, so setSelected runs with the picker's signals on.
        const QSignalBlocker quiet(picker);
        picker->clear();
        picker->addItems(options);
    }
    picker->setSelected(selected);
}

}
