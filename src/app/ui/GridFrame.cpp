/*
 * Stacks an optional head band and the body in one card and floats a spinner over the body. The
 * spinner is in no layout, so placeSpinner() centres it by hand when it is shown and again when
 * the frame or the body changes its geometry.
 */
#include "ui/GridFrame.h"

#include "ui/Busy.h"
#include "ui/RorodCard.h"
#include "ui/StarRow.h"
#include "ui_kit/F.h"
#include "ui_kit/QelTheme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The head's ground: the band's gradient, mirrored in right-to-left layouts.
class HeadBand : public QWidget {
public:
    explicit HeadBand(StarRow *head)
    {
        auto *row = new QVBoxLayout(this);
        row->setContentsMargins(12, 9, 12, 9);
        row->addWidget(head);
        QelTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), F::band(rect(), layoutDirection()));
    }
};

}

GridFrame::GridFrame(StarRow *head, QWidget *body, QWidget *parent) : QWidget(parent), body_(body), spinner_(new Busy(28))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    auto *card = new RorodCard(RorodCard::Shape{.spacing = 0, .radius = 14});
    outer->addWidget(card);
    if (head) {
        headBand_ = new HeadBand(head);
        card->content()->addWidget(headBand_);
    }
    card->content()->addWidget(body, 1);
    spinner_->setParent(card);
    spinner_->hide();
    // The body can move or change size while the frame keeps its own, for example when the head
    // grows taller, so watching the frame's resizes is not enough.
    body->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void GridFrame::setBusy(bool busy)
{
    spinner_->setVisible(busy);
    if (busy) {
        placeSpinner();
        spinner_->raise();
    }
}

// Asks whether the spinner would show if this frame were visible, so a busy frame on a hidden
// screen still answers true.
bool GridFrame::isBusy() const { return spinner_->isVisibleTo(this); }

void GridFrame::placeSpinner()
{
    const QRect area = body_->geometry();
    spinner_->move(area.center() - QPoint(spinner_->width() / 2, spinner_->height() / 2));
}

void GridFrame::resizeEvent(QResizeEvent *event)
{
    placeSpinner();
    QWidget::resizeEvent(event);
}

// The event is only observed here; it still goes on to the body.
bool GridFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == body_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeSpinner();
    return QWidget::eventFilter(watched, event);
}
