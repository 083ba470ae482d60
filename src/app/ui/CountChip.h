#pragma once

#include "ui/Fittable.h"

#include <QWidget>

// A small glass chip for the header band, most often with the number of rows.
class CountChip : public QWidget, public Fittable {
    Q_OBJECT
public:
    CountChip(const QString &text, const QString &id, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);

    QSizeF unscaledSize() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};
