#pragma once

#include <QList>
#include <QWidget>

// A row of controls aligned to the end edge. When the row is narrower than the
// controls' natural width they are scaled down uniformly, never up: kit
// controls (Fittable) draw themselves smaller, others are squeezed.
class FitRow : public QWidget {
    Q_OBJECT
public:
    explicit FitRow(const QList<QWidget *> &items, QWidget *parent = nullptr);

    qreal scale() const { return scale_; }
    // The row's width at scale 1.
    qreal naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QSizeF naturalSizeOf(QWidget *item) const;
    QList<QWidget *> shown() const;
    void place();

    QList<QWidget *> items_;
    qreal scale_ = 1;
    static constexpr qreal gap = 8;
};
