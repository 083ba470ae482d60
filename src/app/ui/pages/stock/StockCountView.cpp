/*
 * Shows the counted lines as painted rows and lays a real quantity box over one of them at a time.
 * A click is matched to a painted cell and either opens the box through openField or asks for a
 * deletion. No quantity is stored here: typing, Enter and loss of focus leave as signals with the
 * line's id. field_ follows the row as others come and go, while fieldLine_ carries the line over
 * a model reset.
 */
#include "ui/pages/stock/StockCountView.h"

#include "ui/ListViewLook.h"
#include "ui/NumBox.h"
#include "ui/pages/stock/StockCountDelegate.h"
#include "ui/pages/stock/StockCountModel.h"
#include "ui_kit/QelTheme.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

// model_ has to stay declared before delegate_, because members are initialized in that order and
// the delegate is given the model.
StockCountView::StockCountView(QWidget *parent)
    : QListView(parent), model_(new StockCountModel(this)), delegate_(new StockCountDelegate(model_, this))
{
    setObjectName(QStringLiteral("jr.list"));
    setModel(model_);
    setItemDelegate(delegate_);
    listViewLook(this);
    // Connected after setModel, so the view's own handling of the reset runs first and the old
    // editor is gone before a new one opens.
    connect(model_, &QAbstractItemModel::modelReset, this, &StockCountView::reopenAfterReset);
    // A persistent index turns invalid when its own row is removed, so the line is forgotten only
    // if it was the one being edited.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!field_.isValid())
            fieldLine_ = 0;
    });
    QelTheme::follow(this, [this] { viewport()->update(); });
}

QLineEdit *StockCountView::openField(qint64 lineId, bool focus)
{
    const int row = model_->rowOf(lineId);
    if (row < 0)
        return nullptr;
    const QModelIndex at = model_->index(row);
    // Asked again for the line already open, the box keeps its text and is only scrolled to and
    // focused.
    if (field_ != at) {
        closeField();
        field_ = at;
        fieldLine_ = lineId;
        openPersistentEditor(at);
        wire(indexWidget(at), lineId);
        // The view selects an editor's text on opening; a box opened for a scan shows its figure plain.
        if (editor_)
            editor_->deselect();
    }
    scrollTo(at);
    if (focus && editor_)
        editor_->setFocus(Qt::MouseFocusReason);
    return editor_;
}

void StockCountView::closeField()
{
    if (field_.isValid())
        closePersistentEditor(field_);
    field_ = QPersistentModelIndex();
    fieldLine_ = 0;
}

void StockCountView::wire(QWidget *editor, qint64 lineId)
{
    auto *box = qobject_cast<NumBox *>(editor);
    if (!box)
        return;
    editor_ = box->line();
    // The id is captured by value, so the signals name the line the box was opened for even after
    // its row moves.
    connect(box, &NumBox::edited, this, [this, lineId](const QString &text) { emit qtyEdited(lineId, text); });
    connect(editor_, &QLineEdit::returnPressed, this, [this, lineId] { emit qtyCommitted(lineId); });
    editor_->setProperty("lineId", lineId);
    editor_->installEventFilter(this);
}

bool StockCountView::eventFilter(QObject *watched, QEvent *event)
{
    // The id is read from the box itself and so does not depend on fieldLine_, which changes as
    // editors open and close.
    if (watched == editor_ && event->type() == QEvent::FocusOut)
        emit qtyCommitted(watched->property("lineId").toLongLong());
    return QListView::eventFilter(watched, event);
}

// A reset drops every editor: the line that had one gets it back, without the keyboard.
void StockCountView::reopenAfterReset()
{
    // Set aside because fieldLine_ is cleared next. If the reset removed the line, openField finds
    // no row and no box opens.
    const qint64 line = fieldLine_;
    field_ = QPersistentModelIndex();
    fieldLine_ = 0;
    if (line)
        openField(line, false);
}

void StockCountView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const qint64 lineId = model_->rowAt(index.row()).line.id;
    const int cell = delegate_->painter().cellAt(visualRect(index), at, layoutDirection());
    if (cell == StockCountDelegate::Qty)
        openField(lineId, true);
    else if (cell == StockCountDelegate::Delete)
        emit deleteClicked(lineId);
}

int StockCountView::rowOfKey(const QString &key) const
{
    // The key jr.qty.15 leads to the row of item 15, an item id and not a line id. The middle part
    // is not checked here; rectOf gives an empty rectangle for an unknown one.
    const QStringList parts = key.split(u'.');
    if (parts.size() != 3 || parts[0] != u"jr")
        return -1;
    bool ok = false;
    const qint64 mid = parts[2].toLongLong(&ok);
    return ok ? model_->rowOfItem(mid) : -1;
}

QRect StockCountView::rectOf(const QString &key) const
{
    const int row = rowOfKey(key);
    if (row < 0)
        return {};
    const QRect line = visualRect(model_->index(row));
    const QString part = key.section(u'.', 1, 1);
    QRect rect;
    if (part == u"line")
        rect = line;
    else if (part == u"qty")
        rect = delegate_->painter().controlRect(line, StockCountDelegate::Qty, LineCell::Kind::Field, layoutDirection());
    else if (part == u"del")
        rect = delegate_->painter().controlRect(line, StockCountDelegate::Delete, LineCell::Kind::Button,
                                                layoutDirection());
    // Clipping makes a row scrolled out of sight empty and leaves a half visible one its visible
    // part.
    return rect.intersected(viewport()->rect());
}

void StockCountView::scrollToKey(const QString &key)
{
    const int row = rowOfKey(key);
    if (row >= 0)
        scrollTo(model_->index(row));
}

QList<LineCell> StockCountView::cellsOf(qint64 mid) const
{
    const int row = model_->rowOfItem(mid);
    return row < 0 ? QList<LineCell>() : delegate_->cellsOf(row);
}
