#pragma once

#include "ui/PageHeader.h"

#include <functional>

class HomeMenu;
class KitButton;
class UserAvatar;

// The band of the full home layout: the product logo, the company and the
// user, the network badge, then the user's initial, the menu and "Logout".
class HomeHeader : public PageHeader {
    Q_OBJECT
public:
    HomeHeader(HomeMenu *menu, QWidget *parent = nullptr);

    // Reads the signed-in user again.
    void refresh();
    KitButton *logout() const { return logout_; }

signals:
    void logoutClicked();

private:
    HomeHeader(HomeMenu *menu, UserAvatar *avatar, KitButton *logout, QWidget *parent);

    UserAvatar *avatar_;
    KitButton *logout_;
};
