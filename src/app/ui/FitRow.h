#pragma once

#include "ui/PlacingRow.h"

#include <QList>

// A row of controls aligned to the end edge. When the row is narrower than the
// controls' natural width they are scaled down uniformly, never up: kit
// controls (Fittable) draw themselves smaller, others are squeezed.
class FitRow : public PlacingRow {
    Q_OBJECT
public:
    explicit FitRow(const QList<QWidget *> &items, QWidget *parent = nullptr);

    qreal scale() const { return scale_; }
    // The row's width at scale 1.
    qreal naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void place() override;

private:
    QSizeF naturalSizeOf(QWidget *item) const;
    QList<QWidget *> shown() const;

    QList<QWidget *> items_;
    qreal scale_ = 1;
    static constexpr qreal gap = 8;
};
