#pragma once

#include "ui_kit/DeepBand.h"

class GlassIcon;
class HomeMenu;
class TextBlock;
class UserAvatar;

// The greeting band of the Orvane home: the user's initial, the company, the
// greeting of the time of day and the network badge, then the sync button
// with the count of pending operations and the home's menu.
class MainOrvaneBand : public DeepBand {
    Q_OBJECT
public:
    explicit MainOrvaneBand(HomeMenu *menu, QWidget *parent = nullptr);

    // Reads the user, the clock and the queue again.
    void refresh();

signals:
    // Not raised while a sync cycle runs.
    void syncNow();

private:
    QWidget *syncWithCount();
    QWidget *texts();

    UserAvatar *avatar_ = nullptr;
    TextBlock *company_ = nullptr;
    TextBlock *hello_ = nullptr;
    GlassIcon *sync_ = nullptr;
    QWidget *count_ = nullptr;
};
