#include "ui/RorodPage.h"

#include "core/L.h"
#include "ui/CentreLayout.h"
#include "ui/PageHeader.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"

#include <QPainter>
#include <QVBoxLayout>

RorodPage::RorodPage(QWidget *parent) : QWidget(parent), column_(new QVBoxLayout(this))
{
    setLayoutDirection(L::dir());
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    auto *host = new QWidget(this);
    bodyLayout_ = new CentreLayout([this](int available) { return bodyRect({0, 0, available, 0}, raw_).width(); }, host);
    column_->addWidget(host, 1);
    QelTheme::follow(this, [this] { update(); });
}

QRect RorodPage::bodyRect(const QRect &available, bool raw)
{
    if (raw || available.width() < wideFrom)
        return available;
    return {available.x() + (available.width() - wideBody) / 2, available.y(), wideBody, available.height()};
}

void RorodPage::setHeader(PageHeader *header)
{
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
}

void RorodPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), background_ ? background_() : C::bg());
}
