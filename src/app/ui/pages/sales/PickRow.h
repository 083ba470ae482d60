#pragma once

#include "data/Picked.h"

#include <QAbstractButton>

// One account or customer of the picker: the name in bold with the phone under
// it, and the balance at the end, green or red, "≈ " and a note while offline.
class PickRow : public QAbstractButton {
    Q_OBJECT
public:
    PickRow(const Picked &row, const QString &balanceText, bool offline, QWidget *parent = nullptr);

    const Picked &row() const { return row_; }
    QString balanceText() const { return balance_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int balanceWidth() const;

    Picked row_;
    QString balance_;
    bool offline_;
};
