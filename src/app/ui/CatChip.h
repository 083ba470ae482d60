#pragma once

#include "ui/KitButton.h"

// A category filter chip: its label on one line, the accent fill when
// selected, the pale accent otherwise. A press emits clicked().
class CatChip : public KitButton {
    Q_OBJECT
public:
    CatChip(const QString &label, bool selected, const QString &id, QWidget *parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    qreal sidePadding() const override { return 14; }

private:
    bool selected_;
};
