#pragma once

#include "ui/GlassIcon.h"
#include "ui/pages/shell/HomeMenuEntry.h"

#include <QList>
#include <QPointer>
#include <functional>

// The home's round menu button ("main.menu") and its popup below it. The
// entries are asked for each time the popup opens, so they follow the mode;
// an entry without an action is drawn faded and does nothing.
class HomeMenu : public GlassIcon {
    Q_OBJECT
public:
    struct Entry {
        HomeMenuEntry shown;
        std::function<void()> action;
    };

    explicit HomeMenu(std::function<QList<Entry>()> entries, QWidget *parent = nullptr);
    ~HomeMenu() override;

    // The popup while it is open.
    QWidget *popup() const { return popup_; }

private:
    void openPopup();

    std::function<QList<Entry>()> entries_;
    QPointer<QWidget> popup_;
};
