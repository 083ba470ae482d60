#pragma once

#include "ui_kit/Roles.h"

#include <QWidget>

class CentreLayout;
class EdgeBar;
class PageHeader;
class QAbstractScrollArea;
class QVBoxLayout;

// The frame of every screen: the header, the body taking the remaining
// height, and an optional foot. The body is centred at 900 wide when 980 or
// more are available, unless the page is raw. Runs right to left in Arabic.
// The body's main scrolling area scrolls by a bar at the window's edge.
class RorodPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 980;
    static constexpr int wideBody = 900;

    explicit RorodPage(QWidget *parent = nullptr);

    void setHeader(PageHeader *header);
    void setBody(QWidget *body);
    void setFoot(QWidget *foot);
    // None: C::bg.
    void setBackground(ColorRole background);
    // The body takes the whole width whatever the width.
    void setRaw(bool raw);

    PageHeader *header() const { return header_; }
    QWidget *body() const { return body_; }
    QWidget *foot() const { return foot_; }

    // The body's place inside the width available to it.
    static QRect bodyRect(const QRect &available, bool raw);
    // The bar at the window's edge, shown while the body's main area scrolls.
    EdgeBar *edgeBar() const { return edge_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QAbstractScrollArea *mainArea() const;
    void placeEdge();

    QVBoxLayout *column_;
    CentreLayout *bodyLayout_;
    PageHeader *header_ = nullptr;
    QWidget *body_ = nullptr;
    QWidget *foot_ = nullptr;
    QWidget *host_;
    EdgeBar *edge_;
    ColorRole background_;
    bool raw_ = false;
};
