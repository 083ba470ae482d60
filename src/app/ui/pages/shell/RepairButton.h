#pragma once

#include "ui/LineButton.h"

// The outlined button that opens the data repair: a wrench before its label.
class RepairButton : public LineButton {
    Q_OBJECT
public:
    RepairButton(const QString &label, const QString &id, QWidget *parent = nullptr);

protected:
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const override;
};
