/*
 * Stacks a header, a stretching host and a foot in one column, and a CentreLayout places the body
 * inside the host. Setting the body, switching raw mode and resizing all end in placeEdge, which
 * picks the area worth scrolling and gives it to the edge bar together with the host's strip. raw_
 * is shared by both halves: it turns off the centring and also the choice of an area. Wheel events
 * that reach the page go to the bar while it is visible.
 */
#include "ui/RorodPage.h"

#include "core/L.h"
#include "ui/CentreLayout.h"
#include "ui/EdgeBar.h"
#include "ui/PageHeader.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

namespace {

QList<QAbstractScrollArea *> areasOf(QWidget *body)
{
    // findChildren leaves out the widget it is called on, so a body that is a scroll area itself
    // has to be added by hand.
    QList<QAbstractScrollArea *> areas = body->findChildren<QAbstractScrollArea *>();
    if (auto *itself = qobject_cast<QAbstractScrollArea *>(body))
        areas.prepend(itself);
    return areas;
}

}

RorodPage::RorodPage(QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    setLayoutDirection(L::dir());
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    host_ = new QWidget(this);
    // raw_ is read on each call, so setRaw only has to invalidate the layout, not rebuild it.
    bodyLayout_ = new CentreLayout([this](int available) { return bodyRect({0, 0, available, 0}, raw_).width(); }, host_);
    column_->addWidget(host_, 1);
    edge_ = new EdgeBar(this);
    connect(edge_, &EdgeBar::areaShownOrHidden, this, &RorodPage::placeEdge);
    QelTheme::follow(this, [this] { update(); });
}

QRect RorodPage::bodyRect(const QRect &available, bool raw)
{
    // At 979 the body keeps the full width; at 980 it gets 900 and starts 40 in from the left.
    if (raw || available.width() < wideFrom)
        return available;
    return {available.x() + (available.width() - wideBody) / 2, available.y(), wideBody, available.height()};
}

void RorodPage::setHeader(PageHeader *header)
{
    // Deleting a widget also takes it out of its layout, so no empty slot stays behind. The header
    // goes in at index 0 and the foot at the end, so the setters may be called in any order.
    delete header_;
    header_ = header;
    if (header)
        column_->insertWidget(0, header);
}

void RorodPage::setBody(QWidget *body)
{
    delete body_;
    body_ = body;
    bodyLayout_->setWidget(body);
    if (!body)
        return;
    // Areas shown or filled later are looked at again when their range moves.
    for (QAbstractScrollArea *area : areasOf(body)) {
        // These connections end with the old body, since its scroll bars are deleted with it.
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &RorodPage::placeEdge);
        edge_->watch(area);
    }
    placeEdge();
}

void RorodPage::setFoot(QWidget *foot)
{
    delete foot_;
    foot_ = foot;
    if (foot)
        column_->addWidget(foot);
}

void RorodPage::setBackground(ColorRole background)
{
    background_ = std::move(background);
    update();
}

void RorodPage::setRaw(bool raw)
{
    raw_ = raw;
    bodyLayout_->invalidate();
    placeEdge();
}

void RorodPage::paintEvent(QPaintEvent *)
{
    // The role is called on each paint, so the update on a theme change is enough to bring in the
    // new colour.
    QPainter(this).fillRect(rect(), background_ ? background_() : C::bg());
}

void RorodPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEdge();
}

// The margins beside a centred column scroll it too.
void RorodPage::wheelEvent(QWheelEvent *event)
{
    if (edge_->isVisible())
        QCoreApplication::sendEvent(edge_, event);
    else
        QWidget::wheelEvent(event);
}

// The visible area that takes most of the body's height and nearly all its
// width; a raw page places its own areas.
QAbstractScrollArea *RorodPage::mainArea() const
{
    if (raw_ || !body_)
        return nullptr;
    constexpr int inset = 32;
    QAbstractScrollArea *best = nullptr;
    for (QAbstractScrollArea *area : areasOf(body_)) {
        // The area already followed stays a candidate even if its own bar is switched off;
        // otherwise the next placeEdge would drop it.
        const bool scrollsDown = area == edge_->followed() || area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        // In a body 900 wide and 700 high, an area needs at least 868 by 350. isVisibleTo asks
        // about visibility inside the body, so it also works before the page is shown.
        if (!scrollsDown || !area->isVisibleTo(body_) || area->width() < body_->width() - inset
            || area->height() * 2 < body_->height())
            continue;
        // The comparison is strict, so of two equally high areas the first one found wins.
        if (!best || area->height() > best->height())
            best = area;
    }
    return best;
}

void RorodPage::placeEdge()
{
    edge_->follow(mainArea());
    // The strip spans the page's whole width, not the body's, which keeps the bar at the window's
    // edge beside a centred column.
    edge_->place({0, host_->y(), width(), host_->height()});
}
