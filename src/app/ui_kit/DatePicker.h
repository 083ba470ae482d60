#pragma once

#include <QDate>
#include <QWidget>

class QCalendarWidget;

// The date picker: a calendar that drops down under the control that opened
// it, speaks the application's language and offers 1 January 2000 to
// 1 January 2100. A pick is reported once and closes it; Escape or a click
// elsewhere closes it with nothing picked.
class DatePicker : public QWidget {
    Q_OBJECT
public:
    static inline const QDate first{2000, 1, 1};
    static inline const QDate last{2100, 1, 1};

    DatePicker(const QDate &selected, QWidget *anchor);

    QCalendarWidget *calendar() const { return calendar_; }

signals:
    void picked(const QDate &date);

private:
    void restyle();
    void finish(const QDate &date);

    QCalendarWidget *calendar_;
    bool done_ = false;
};
