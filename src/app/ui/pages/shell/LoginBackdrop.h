#pragma once

#include <QWidget>

// Behind the login page ("login.bg"): the large band of the login page across
// the top with three faint circles on it, the page colour below.
class LoginBackdrop : public QWidget {
    Q_OBJECT
public:
    static constexpr int bandHeight = 300;

    explicit LoginBackdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
