/*
 * Draws the sync bar and turns clicks on it into signals. The caller passes a look to showLook,
 * which sets visibility, fill, text and chip state together; paintEvent then reads the stored fill
 * role at each paint. Clicks split two ways: the chip emits syncNow, while a left release
 * elsewhere on the bar emits tapped, provided setTappable has turned that on.
 */
#include "ui/pages/shell/SyncBar.h"

#include "core/L.h"
#include "ui/IcText.h"
#include "ui/KitButton.h"
#include "ui/pages/shell/MainPage.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelPalette.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The chip's ink on its white pill: the dark palette's light accent would not read there.
QColor chipInk() { return QelPalette::luminance(C::accentDeep().rgba()) > 0.35 ? C::deep() : C::accentDeep(); }

// The bar's chip: the sync symbol and "Sync now" on a light pill, muted while it has no action.
class SyncChip : public KitButton {
public:
    explicit SyncChip(QWidget *parent)
        : KitButton(QString::fromUtf8("\U0001F504 ") + L::t(QStringLiteral("main.syncNow")), QStringLiteral("main.syncnow"),
                    parent)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    QSizeF naturalSize() const override
    {
        // The label's width plus 12 on both sides, at a fixed height of 30: a label 80 wide gives
        // a pill of 104 by 30.
        return {labelPainter(content()).naturalSize().width() + 2 * sidePadding(), 30};
    }
    Face face(const QRectF &box) const override
    {
        Face f;
        // Half the height as corner radius makes the ends full half circles, 15 for a box 30 high.
        f.shape = CardShape{box.height() / 2}.path(box);
        f.fill = C::white();
        f.content = content();
        f.ring = chipInk();
        return f;
    }
    TextStyle labelStyle(const QColor &content) const override { return T::semi(content, 12.5); }
    qreal sidePadding() const override { return 12; }

private:
    QColor content() const { return isEnabled() ? chipInk() : C::muted(); }
};

// White reads on the bar's strong colours; the dark palette's lighter amber
// and accent take the band's deepest colour instead.
QColor textOn(const QColor &fill) { return QelPalette::luminance(fill.rgba()) > 0.35 ? C::deeper() : C::white(); }

}

SyncBar::SyncBar(QWidget *parent)
    : QWidget(parent),
      text_(new IcText(QString(), IcText::Look{.maxLines = 2, .ellipsis = true})),
      chip_(new SyncChip(this))
{
    setObjectName(QStringLiteral("main.syncbar"));
    text_->setObjectName(QStringLiteral("main.synctext"));
    // The label lets mouse events through, so a press on the text lands on the bar itself and can
    // end as a tap.
    text_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 10, 7);
    row->setSpacing(10);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    connect(chip_, &QAbstractButton::clicked, this, &SyncBar::syncNow);
}

void SyncBar::showLook(const SyncBarLook &look)
{
    setVisible(look.shown);
    fill_ = look.fill;
    // The role is captured by copy, not as a finished colour, so each evaluation of the style
    // picks ink to suit the fill of that moment.
    text_->setStyle([fill = look.fill] { return T::semi(textOn(fill()), 12.5); });
    text_->setSource(look.text);
    chip_->setEnabled(look.chipActive);
    update();
}

void SyncBar::setTappable(bool tappable)
{
    tappable_ = tappable;
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString SyncBar::text() const { return text_->source(); }

void SyncBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), fill());
}

void SyncBar::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the bar before release does not count as a tap.
    if (tappable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
    QWidget::mouseReleaseEvent(event);
}
