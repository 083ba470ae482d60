/*
 * Lays a bar over the bottom of its host, outside the host's layout. The constructor retires an
 * older bar, builds the row, then places, shows and raises itself. An event filter on the host
 * keeps the bar in position as the host resizes. The bar deletes itself on a press or a timeout,
 * so a kept pointer to it can go stale.
 */
#include "ui/NoticeBar.h"

#include "ui/SoftButton.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int margin = 16;
constexpr int maxWidth = 720;

}

NoticeBar::NoticeBar(const QString &id, const QString &text, const QString &action, QWidget *host) : QWidget(host)
{
    // This bar is already a child of the host but not yet visible, so the search cannot find it.
    // The older one is hidden at once because deleteLater waits for the event loop.
    if (NoticeBar *older = in(host)) {
        older->hide();
        older->deleteLater();
    }
    setObjectName(id);
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    text_ = new TextBlock(text, [] { return T::reg(14, C::white()); }, this);
    row->addWidget(text_, 1);
    if (!action.isEmpty()) {
        auto *press = new SoftButton(action, id + ".action", SoftButton::Look{.height = 34}, this);
        connect(press, &QAbstractButton::clicked, this, [this] {
            // Listeners are told while the bar still exists; the deferred delete also lets the
            // button finish handling its click.
            emit actionPressed();
            deleteLater();
        });
        row->addWidget(press, 0, Qt::AlignVCenter);
    }
    auto *dismiss = new SoftButton(QString(), id + ".close", SoftButton::Look{.icon = Sym::close, .width = 34, .height = 34}, this);
    connect(dismiss, &QAbstractButton::clicked, this, &QObject::deleteLater);
    row->addWidget(dismiss, 0, Qt::AlignVCenter);
    QelTheme::follow(this, [this] { update(); });
    host->installEventFilter(this);
    place();
    show();
    raise();
}

NoticeBar *NoticeBar::in(QWidget *host)
{
    for (auto *bar : host->findChildren<NoticeBar *>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->isVisible())
            return bar;
    return nullptr;
}

QString NoticeBar::text() const { return text_->text(); }

// The bar is the timer's context, so a bar dismissed earlier cancels the call.
void NoticeBar::closeAfter(int ms) { QTimer::singleShot(ms, this, &QObject::deleteLater); }

void NoticeBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(CardShape{10}.path(rect()), C::toast());
}

bool NoticeBar::eventFilter(QObject *watched, QEvent *event)
{
    // Resizing is merely observed; the event goes on to the host.
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void NoticeBar::place()
{
    const QWidget *host = parentWidget();
    // A host 500 wide gives a bar of 468; one 1000 wide gives 720, starting at x 140.
    const int width = std::min(maxWidth, host->width() - 2 * margin);
    // A narrower bar can wrap its text and need more height, so the width is settled first. A
    // layout without a height for that width answers -1, and the size hint is used.
    const int height = layout()->heightForWidth(width) > 0 ? layout()->heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - height - margin, width, height);
}
