#pragma once

#include <QWidget>

// A column centred and at most 440 wide, as on the login page.
class Narrow : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 440;

    explicit Narrow(QWidget *column, QWidget *parent = nullptr);
};
