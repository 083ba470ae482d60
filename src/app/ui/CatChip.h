#pragma once

#include "ui/PillButton.h"

// A category filter chip: its label on one line, the accent fill when
// selected, the pale accent otherwise. A press emits clicked().
class CatChip : public PillButton {
    Q_OBJECT
public:
    CatChip(const QString &label, bool selected, const QString &id, QWidget *parent = nullptr);

    bool selected() const { return selected_; }
    void setSelected(bool selected);

protected:
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;

private:
    bool selected_;
};
