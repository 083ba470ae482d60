#pragma once

#include "ui/KitButton.h"

// One of the two connection-mode buttons of the login page; the current mode's
// is drawn selected: bold label, the accent's full fill and a white border.
class ModeButton : public KitButton {
    Q_OBJECT
public:
    ModeButton(const QString &label, const QString &id, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;

private:
    bool selected_ = false;
};
