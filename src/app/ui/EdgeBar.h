#pragma once

#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;

// A page's scroll bar at the window's edge on the reading side's end. It
// stands in for the bar of the page's main scrolling area, which is hidden,
// wherever that area sits (a column centred on a wide window, a list inset
// by a margin): both bars keep the same range and position.
class EdgeBar : public QScrollBar {
    Q_OBJECT
public:
    explicit EdgeBar(QWidget *page);
    ~EdgeBar() override;

    // The area to stand in for; null for none. The area's own bar comes back when it is left.
    void follow(QAbstractScrollArea *area);
    QAbstractScrollArea *followed() const { return area_; }
    // Stands at the end of the band (in the page's coordinates) on the reading side's end.
    void place(const QRect &band);
    // Tells when the area is shown or hidden (a stack turning its page): another may then be the main one.
    void watch(QAbstractScrollArea *area);

signals:
    void areaShownOrHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leave();
    void takeRange();

    QPointer<QAbstractScrollArea> area_;
    Qt::ScrollBarPolicy areaPolicy_ = Qt::ScrollBarAsNeeded;
    QList<QMetaObject::Connection> links_;
};
