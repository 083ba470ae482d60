#pragma once

#include <QAbstractButton>

// A row of the receipt printer list: the name over what kind of printer it
// is; the chosen row is tinted, outlined in the accent and checked.
class PrinterRow : public QAbstractButton {
    Q_OBJECT
public:
    PrinterRow(const QString &title, const QString &subtitle, const QString &id, QWidget *parent = nullptr);

    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Texts;
    Texts texts() const;
    qreal textWidth(int width) const;

    QString title_;
    QString subtitle_;
    bool selected_ = false;
};
