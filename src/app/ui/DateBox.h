#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QPointer>

class DatePicker;

// A framed box showing a date as the program writes days (year-month-day, left
// to right in every language, shrunk to fit). A tap opens the date picker; a
// picked date is shown and reported, a cancelled picker changes nothing.
class DateBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int height = 44;

    DateBox(const QDate &date, const QString &id, QWidget *parent = nullptr);

    QDate date() const { return date_; }
    void setDate(const QDate &date);
    QString shownText() const;
    // The picker while it is open.
    DatePicker *picker() const;

    QSize sizeHint() const override;

signals:
    void picked(const QDate &date);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openPicker();

    QDate date_;
    QPointer<DatePicker> picker_;
};
