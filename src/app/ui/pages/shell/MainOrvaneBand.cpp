/*
 * Lays out one row of avatar, texts, sync button and the caller's menu on the band, then fills it
 * from the session, the clock and the sync queue. The constructor builds the widgets first and
 * calls refresh last; later changes to the user, the greeting or the pending count show after
 * another refresh. A click on the sync button starts nothing here: it only emits syncNow, and the
 * receiver does the work.
 */
#include "ui/pages/shell/MainOrvaneBand.h"

#include "core/Clock.h"
#include "net/UserInfo.h"
#include "session/AppSession.h"
#include "sync/SyncService.h"
#include "ui/GlassIcon.h"
#include "ui/NetBadge.h"
#include "ui/pages/shell/HomeMenu.h"
#include "ui/pages/shell/MainState.h"
#include "ui/pages/shell/UserAvatar.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int syncSize = 38;
constexpr int badgeOut = 4;

// The count of pending operations over the sync button's top end corner.
class CountBadge : public QWidget {
public:
    CountBadge(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("oh.sync.count"));
        // The badge lies over part of the button, so clicks on it must pass through to the button
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The width grows with the digits but never drops below the height of 20: text 6.2 wide gives
    // 7 + 10 = 17, so 20 is used, while 23.4 gives 34. With the corner radius at half the height,
    // the smallest badge is a circle and a wider one a pill.
    void setCount(qint64 count)
    {
        text_ = QString::number(count);
        setAccessibleName(text_);
        const QFontMetricsF metrics(T::bold(11.5).font);
        setFixedSize(std::max(20, int(std::ceil(metrics.horizontalAdvance(text_))) + 10), 20);
        update();
    }

    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::amber());
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const TextStyle style = T::bold(11.5, C::white());
        p.setFont(style.font);
        p.setPen(style.color);
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
};

// Holds the sync button with room for the badge that stands out of its corner.
class SyncHolder : public QWidget {
public:
    SyncHolder(GlassIcon *button, CountBadge *badge) : button_(button), badge_(badge)
    {
        button->setParent(this);
        badge->setParent(this);
        // The button's 38 plus 4 on both sides makes a 46 pixel square, and that margin is where
        // the badge stands out.
        setFixedSize(syncSize + 2 * badgeOut, syncSize + 2 * badgeOut);
        place();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        // The children are placed by hand, with no layout to mirror them, so a change of direction
        // has to move the badge itself.
        if (event->type() == QEvent::LayoutDirectionChange)
            place();
        QWidget::changeEvent(event);
    }

    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // With a badge 20 wide in the 46 pixel holder, x is 26 left to right and 0 right to left. The
    // badge is raised so that the button cannot cover it.
    void place()
    {
        button_->setGeometry(badgeOut, badgeOut, syncSize, syncSize);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const int x = rtl ? 0 : width() - badge_->width();
        badge_->move(x, 0);
        badge_->raise();
    }

    GlassIcon *button_;
    CountBadge *badge_;
};

}

MainOrvaneBand::MainOrvaneBand(HomeMenu *menu, QWidget *parent)
    : DeepBand(QMargins(16, 14, 14, 18), Mark{.height = 150, .endOffset = 40, .topOffset = -30}, parent)
{
    setObjectName(QStringLiteral("oh.band"));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    avatar_ = new UserAvatar({.size = 46, .fontSize = 18, .borderWidth = 2});
    avatar_->setObjectName(QStringLiteral("oh.avatar"));
    row->addWidget(avatar_, 0, Qt::AlignVCenter);
    row->addSpacing(12);
    row->addWidget(texts(), 1);
    row->addSpacing(8);
    row->addWidget(syncWithCount(), 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(menu, 0, Qt::AlignVCenter);
    content()->addLayout(row);
    refresh();
}

QWidget *MainOrvaneBand::texts()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    company_ = new TextBlock(QString(), [] { return T::semi(C::onDeepMuted(), 12); });
    company_->setMaxLines(1);
    company_->setElide(true);
    // Ignoring the text's own width keeps a long company name from widening the row; the label
    // takes the space left over and elides.
    company_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(company_);
    hello_ = new TextBlock(QString(), [] { return T::bold(19, C::onDeep()).withHeight(1.3); });
    hello_->setObjectName(QStringLiteral("oh.hello"));
    hello_->setMaxLines(2);
    hello_->setElide(true);
    hello_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(hello_);
    column->addSpacing(4);
    column->addWidget(new NetBadge(box), 0, Qt::AlignLeading);
    return box;
}

QWidget *MainOrvaneBand::syncWithCount()
{
    sync_ = new GlassIcon(QString(), QStringLiteral("oh.sync"), GlassIcon::Look{.icon = Sym::sync, .size = syncSize});
    connect(sync_, &QAbstractButton::clicked, this, [this] {
        // A click during a running sync is dropped, not queued.
        if (!SyncService::syncing())
            emit syncNow();
    });
    auto *badge = new CountBadge(nullptr);
    count_ = badge;
    return new SyncHolder(sync_, badge);
}

void MainOrvaneBand::refresh()
{
    const UserInfo user = AppSession::user();
    avatar_->setName(user.name());
    company_->setText(user.storeName());
    hello_->setText(MainState::greeting(Clock::now().time(), user.name()));
    const qint64 pending = SyncService::pendingCount();
    // The cast holds because syncWithCount stored a CountBadge in count_; putting another kind of
    // widget there would break it.
    static_cast<CountBadge *>(count_)->setCount(pending);
    // With nothing pending the badge is hidden, so a zero is not shown.
    count_->setVisible(pending > 0);
}
