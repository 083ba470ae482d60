#include "ui_kit/DatePicker.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/WidgetLook.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTextCharFormat>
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
    // Arabic day names are long words; their narrow forms keep the calendar compact.
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    connect(calendar_, &QCalendarWidget::clicked, this, &DatePicker::finish);
    connect(calendar_, &QCalendarWidget::activated, this, &DatePicker::finish);
    restyle();
    QelTheme::follow(this, [this] { restyle(); });
    setFixedSize(320, 260);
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
    QPalette palette = WidgetLook::surface(this->palette());
    // The popup's own ground shows only as its one-pixel border.
    palette.setColor(QPalette::Window, C::line());
    setPalette(palette);
    calendar_->setPalette(WidgetLook::surface(calendar_->palette()));
    // Every day in the ink: Qt would paint the weekend in a red of its own.
    QTextCharFormat day;
    day.setForeground(C::ink());
    for (int weekday = Qt::Monday; weekday <= Qt::Sunday; ++weekday)
        calendar_->setWeekdayTextFormat(Qt::DayOfWeek(weekday), day);
    // Qt sizes the day cells by the font's widest glyph, which in the Arabic
    // family is a long ligature: let the cells share the picker's width instead.
    if (auto *days = calendar_->findChild<QTableView *>()) {
        days->horizontalHeader()->setMinimumSectionSize(1);
        days->verticalHeader()->setMinimumSectionSize(1);
    }
    calendar_->setMinimumSize(1, 1);
}
