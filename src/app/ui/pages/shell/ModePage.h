#pragma once

#include "ui/RorodPage.h"

#include <QCoro/QCoroTask>

class QVBoxLayout;

// The way of working ("mode.way"): the Orvane mode or the full mode, chosen
// for the signed-in user on this device and worn at once (the home page below
// turns to that layout). The page stays until back.
class ModePage : public RorodPage {
    Q_OBJECT
public:
    explicit ModePage(QWidget *parent = nullptr);

private:
    QWidget *buildBody();
    void makeHeader();
    void refresh();
    QCoro::Task<> wear(bool orvane);

    QVBoxLayout *cards_ = nullptr;
};
