/*
 * Assembles the home band from the session's user. The public constructor makes the avatar and the
 * logout button, then delegates to the private one, because the base needs both in its arguments
 * and the header keeps pointers to them. The names shown change only when refresh is called, so it
 * must follow a change of user.
 */
#include "ui/pages/shell/HomeHeader.h"

#include "core/L.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "ui/GlassButton.h"
#include "ui/pages/shell/HomeMenu.h"
#include "ui/pages/shell/UserAvatar.h"
#include "ui_kit/C.h"

#include <QPainter>

namespace {

// The product logo: the picture on a white rounded square.
class Logo : public QWidget {
public:
    Logo() : picture_(QStringLiteral(":/assets/brand/qellogo.png")) { setFixedSize(30, 30); }

    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(Qt::NoPen);
        p.setBrush(C::white());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
        // Inset by 3 on each side, the picture is stretched to 24 by 24 whatever its proportions.
        p.drawPixmap(rect().adjusted(3, 3, -3, -3), picture_);
    }

private:
    QPixmap picture_;
};

// A free function, as it runs before the base class is constructed, when no member can be used
// yet.
PageHeader::Args argsOf(HomeMenu *menu, QWidget *avatar, KitButton *logout)
{
    const UserInfo user = AppSession::user();
    return {.title = user.storeName(),
            .subtitle = user.name(),
            .actions = {avatar, menu, logout},
            .leading = new Logo,
            .badge = true};
}

}

HomeHeader::HomeHeader(HomeMenu *menu, QWidget *parent)
    : HomeHeader(menu, new UserAvatar({}),
                 new GlassButton(L::t(QStringLiteral("main.logout")), QStringLiteral("main.logout"),
                                 GlassButton::Look{.height = 27, .fontSize = 11}),
                 parent)
{
}

HomeHeader::HomeHeader(HomeMenu *menu, UserAvatar *avatar, KitButton *logout, QWidget *parent)
    : PageHeader(argsOf(menu, avatar, logout), parent), avatar_(avatar), logout_(logout)
{
    avatar_->setObjectName(QStringLiteral("main.avatar"));
    connect(logout_, &QAbstractButton::clicked, this, &HomeHeader::logoutClicked);
    // The avatar was made with an empty name; this gives it the user's.
    refresh();
}

void HomeHeader::refresh()
{
    const UserInfo user = AppSession::user();
    setTitle(user.storeName());
    setSubtitle(user.name());
    avatar_->setName(user.name());
}
