/*
 * Mirrors another area's scroll bar through signals. follow() leaves the old area, saves the new
 * one's bar policy, hides its bar and links the two; takeRange() copies steps, range and position.
 * leave() cuts the links and gives the policy back, from the destructor too.
 */
#include "ui/EdgeBar.h"

#include <QAbstractScrollArea>
#include <QEvent>

EdgeBar::EdgeBar(QWidget *page) : QScrollBar(Qt::Vertical, page)
{
    setObjectName(QStringLiteral("page.scroll"));
    hide();
}

EdgeBar::~EdgeBar() { leave(); }

void EdgeBar::follow(QAbstractScrollArea *area)
{
    if (area == area_)
        return;
    // Must run before area_ and areaPolicy_ change, since it returns the saved policy to the old
    // area.
    leave();
    area_ = area;
    if (!area) {
        hide();
        return;
    }
    areaPolicy_ = area->verticalScrollBarPolicy();
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar *own = area->verticalScrollBar();
    // The two value links do not loop: setValue with the present value emits nothing.
    links_ << connect(own, &QScrollBar::rangeChanged, this, &EdgeBar::takeRange)
           << connect(own, &QScrollBar::valueChanged, this, &QScrollBar::setValue)
           << connect(this, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    takeRange();
}

void EdgeBar::place(const QRect &band)
{
    const int width = sizeHint().width();
    // right() is left + width - 1, hence the + 1: a band from 0, 800 wide, and a bar of 12 give
    // 799 + 1 - 12 = 788.
    const int x = layoutDirection() == Qt::RightToLeft ? band.left() : band.right() + 1 - width;
    setGeometry(x, band.top(), width, band.height());
    raise();
}

void EdgeBar::watch(QAbstractScrollArea *area) { area->installEventFilter(this); }

bool EdgeBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        emit areaShownOrHidden();
    return QScrollBar::eventFilter(watched, event);
}

void EdgeBar::leave()
{
    for (const QMetaObject::Connection &link : std::as_const(links_))
        disconnect(link);
    links_.clear();
    if (area_)
        area_->setVerticalScrollBarPolicy(areaPolicy_);
    area_ = nullptr;
}

void EdgeBar::takeRange()
{
    const QScrollBar *own = area_->verticalScrollBar();
    setSingleStep(own->singleStep());
    setPageStep(own->pageStep());
    setRange(own->minimum(), own->maximum());
    setValue(own->value());
    // A policy of always off on the area is ours; the area's own wish decides what shows.
    setVisible(areaPolicy_ != Qt::ScrollBarAlwaysOff && (own->maximum() > own->minimum() || areaPolicy_ == Qt::ScrollBarAlwaysOn));
}
