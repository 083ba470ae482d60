#pragma once

#include "data/CountLine.h"

#include <QWidget>

class IcText;
class NumBox;
class SoftButton;

// One counted line on screen: the item, its balance, the quantity field and
// the delete button, on the row's alternating ground. Updated in place, so a
// quantity being typed is never replaced behind the user's back.
class StockCountRow : public QWidget {
    Q_OBJECT
public:
    // The column widths of the count's head and rows.
    static const QList<double> widths;

    explicit StockCountRow(const CountLine &line, QWidget *parent = nullptr);

    void showLine(const CountLine &line, const QString &qtyText, bool odd);
    NumBox *qty() const { return qty_; }
    qint64 lineId() const { return lineId_; }

    // Above 0 the success colour, below 0 the danger colour, else muted.
    static QColor balColor(double x);
    static QString balanceText(const CountLine &line);
    // The line's number and code, blank ones left out.
    static QString subText(const QString &num, const QString &code);

signals:
    void qtyEdited(const QString &text);
    // Enter in the field, or the field left.
    void qtyCommitted();
    void deleteClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint64 lineId_;
    bool odd_ = false;
    double shownBalance_ = 0;
    IcText *name_;
    IcText *sub_;
    IcText *balanceText_;
    NumBox *qty_;
    SoftButton *delete_;
};
