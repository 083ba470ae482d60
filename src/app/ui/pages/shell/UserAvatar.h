#pragma once

#include <QWidget>

// The user's initial on a glass circle of the header band ("؟" without a name).
class UserAvatar : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int size = 28;
        qreal fontSize = 12.5;
        qreal borderWidth = 1;
    };

    explicit UserAvatar(const Look &look, QWidget *parent = nullptr);

    // The first letter of the trimmed name, or "؟" without one.
    static QString initialOf(const QString &name);

    void setName(const QString &name);

    QSize sizeHint() const override { return {look_.size, look_.size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look look_;
    QString initial_;
};
