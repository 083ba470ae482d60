#pragma once

#include "ui/LinePainter.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

class QLineEdit;
class StockCountDelegate;
class StockCountModel;

// The counted lines ("jr.list"): painted rows over a model, with one quantity
// editor open at a time, over the line being typed or the line a scan or a pick
// just counted. A click on a row's box opens it there; a click on its bin asks to
// delete the line. Leaving the editor (Tab, a click elsewhere, the screen going)
// or Enter in it commits the line.
class StockCountView : public QListView {
    Q_OBJECT
public:
    explicit StockCountView(QWidget *parent = nullptr);

    StockCountModel *lines() const { return model_; }
    // Opens the line's quantity editor (the one open on another line closes),
    // scrolled into view; with focus it takes the keyboard. Null without that line.
    QLineEdit *openField(qint64 lineId, bool focus);
    // The line whose editor is open, or 0.
    qint64 fieldLine() const { return fieldLine_; }

    // Where the part of a test key stands in the viewport: "jr.line.<item id>" the
    // row, "jr.qty.<item id>" its quantity box, "jr.del.<item id>" its bin; empty
    // when it is not in view.
    QRect rectOf(const QString &key) const;
    // Scrolls until the row of the test key is in view.
    void scrollToKey(const QString &key);
    // What the row of the item shows, as painted now; empty without that line.
    QList<LineCell> cellsOf(qint64 mid) const;

signals:
    void qtyEdited(qint64 lineId, const QString &text);
    void qtyCommitted(qint64 lineId);
    void deleteClicked(qint64 lineId);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void closeField();
    void wire(QWidget *editor, qint64 lineId);
    void reopenAfterReset();
    int rowOfKey(const QString &key) const;

    StockCountModel *model_;
    StockCountDelegate *delegate_;
    QPersistentModelIndex field_;
    qint64 fieldLine_ = 0;
    QPointer<QLineEdit> editor_;
};
