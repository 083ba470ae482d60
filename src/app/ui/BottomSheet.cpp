#include "ui/BottomSheet.h"

#include "core/L.h"
#include "ui/ListLayout.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr qreal radius = 22;
constexpr qreal scrimOpacity = 0.45;
constexpr int handleHeight = 4;
// On a wide window the sheet keeps the width of a phone's, centred.
constexpr int maxWidth = 560;

// The bar at the sheet's top that says it can be pulled down.
class DragHandle : public QWidget {
public:
    DragHandle() { setFixedSize(40, handleHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(C::lineStrong());
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }
};

// The sheet's own surface, in the palette's background colour.
class Panel : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(CardShape{radius, true, false}.path(rect()), C::bg());
    }
};

}

BottomSheet::BottomSheet(const QString &id, QWidget *context)
    : QWidget(context ? context->window() : nullptr), panel_(new Panel)
{
    setObjectName(id);
    setLayoutDirection(L::dir());
    setFocusPolicy(Qt::StrongFocus);
    panel_->setParent(this);
    auto *column = new QVBoxLayout(panel_);
    column->setContentsMargins(16, 10, 16, 18);
    column->setSpacing(12);
    column->addWidget(new DragHandle, 0, Qt::AlignHCenter);
    auto *inner = new QWidget;
    QWidget *scroll = list_layout::scrollColumn(QString(), inner);
    content_ = new QVBoxLayout(inner);
    content_->setContentsMargins(0, 0, 0, 0);
    content_->setSpacing(0);
    column->addWidget(scroll, 1);
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    QelTheme::follow(this, [this] { update(); });
}

BottomSheet::~BottomSheet() { closing_.finishLater(); }

void BottomSheet::answer(const QVariant &result)
{
    closing_.finishLater(result);
    hide();
    deleteLater();
}

QCoro::Task<QVariant> BottomSheet::show(BottomSheet *sheet)
{
    const Closing closing = sheet->closing_;
    if (!sheet->parentWidget()) {
        delete sheet;
        co_return QVariant();
    }
    sheet->place();
    sheet->QWidget::show();
    sheet->raise();
    sheet->setFocus();
    const QVariant result = co_await Closing::wait(closing);
    co_return result;
}

void BottomSheet::place()
{
    const QWidget *window = parentWidget();
    setGeometry(window->rect());
    const int panelWidth = std::min(width(), maxWidth);
    const QMargins margins = panel_->layout()->contentsMargins();
    const int inner = panelWidth - margins.left() - margins.right();
    const QLayout *rows = content_;
    const int natural = rows->hasHeightForWidth() ? rows->heightForWidth(inner) : rows->sizeHint().height();
    const int chrome = margins.top() + margins.bottom() + handleHeight + panel_->layout()->spacing();
    const int height = std::min(natural + chrome, int(window->height() * maxShare));
    panel_->setGeometry((width() - panelWidth) / 2, this->height() - height, panelWidth, height);
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor scrim = C::toast();
    scrim.setAlphaF(scrimOpacity);
    p.fillRect(rect(), scrim);
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    if (!panel_->geometry().contains(event->position().toPoint()))
        answer();
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        answer();
    else
        QWidget::keyPressEvent(event);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
