#include "ui_kit/DatePicker.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"

#include <QCalendarWidget>
#include <QVBoxLayout>

namespace {

QLocale localeOf(const QString &lang)
{
    if (lang == u"en")
        return QLocale(QLocale::English);
    if (lang == u"fr")
        return QLocale(QLocale::French);
    return QLocale(QLocale::Arabic);
}

}

DatePicker::DatePicker(const QDate &selected, QWidget *anchor)
    : QWidget(anchor, Qt::Popup), calendar_(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("date.picker"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(L::dir());
    setLocale(localeOf(L::lang()));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(calendar_);
    calendar_->setLocale(locale());
    calendar_->setDateRange(first, last);
    calendar_->setSelectedDate(selected.isValid() ? selected : QDate::currentDate());
    calendar_->setGridVisible(false);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(calendar_, &QCalendarWidget::clicked, this, &DatePicker::finish);
    connect(calendar_, &QCalendarWidget::activated, this, &DatePicker::finish);
    restyle();
    QelTheme::follow(this, [this] { restyle(); });
    adjustSize();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    move(layoutDirection() == Qt::RightToLeft ? below - QPoint(width() - anchor->width(), 0) : below);
}

void DatePicker::finish(const QDate &date)
{
    // A double click reports both a click and an activation: the first one counts.
    if (done_)
        return;
    done_ = true;
    emit picked(date);
    close();
}

void DatePicker::restyle()
{
    setFont(T::reg(13).font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, C::line());
    palette.setColor(QPalette::Base, C::coat());
    palette.setColor(QPalette::AlternateBase, C::coatShade());
    palette.setColor(QPalette::Button, C::coat());
    palette.setColor(QPalette::ButtonText, C::ink());
    palette.setColor(QPalette::Text, C::ink());
    palette.setColor(QPalette::WindowText, C::ink());
    palette.setColor(QPalette::Highlight, C::accent());
    palette.setColor(QPalette::HighlightedText, C::onAccent());
    setPalette(palette);
}
