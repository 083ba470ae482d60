#pragma once

#include <QLayout>
#include <functional>

// Holds one widget, centred horizontally at the width a rule gives for the
// width available; the height is the whole height.
class CentreLayout : public QLayout {
public:
    using WidthRule = std::function<int(int available)>;

    CentreLayout(WidthRule rule, QWidget *parent = nullptr);
    ~CentreLayout() override;

    void setWidget(QWidget *widget);

    void addItem(QLayoutItem *item) override;
    int count() const override { return item_ ? 1 : 0; }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Where the widget goes inside the available rectangle.
    QRect placed(const QRect &available) const;

private:
    WidthRule rule_;
    QLayoutItem *item_ = nullptr;
};
