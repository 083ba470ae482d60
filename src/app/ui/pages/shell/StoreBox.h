#pragma once

#include "ui/KitButton.h"

// The company box of the login page: the chosen company's name on one line,
// cut with an ellipsis, or the hint in the muted colour; a tap offers the list.
class StoreBox : public KitButton {
    Q_OBJECT
public:
    StoreBox(const QString &hint, const QString &id, QWidget *parent = nullptr);

    // None shows the hint.
    void setChosen(const std::optional<QString> &name);
    void setHint(const QString &hint);
    // What the box shows now.
    QString shownText() const;

protected:
    QSizeF naturalSize() const override;
    Face face(const QRectF &box) const override;
    TextStyle labelStyle(const QColor &content) const override;
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const override;

private:
    QString hint_;
    std::optional<QString> chosen_;
};
