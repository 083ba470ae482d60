/*
 * Paints a combo box entirely by itself and keeps its own record, shown_, of the option on
 * display. setSelected() writes shown_ and Qt's current index together, while a user's pick
 * arrives through activated and goes out as picked() only if it differs from shown_. Painting
 * reads shown_ to choose between option and hint, and restyle() renews font and palette at each
 * theme change.
 */
#include "ui/PickBox.h"

#include "ui/FrameBox.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"
#include "ui_kit/WidgetLook.h"

#include <QAbstractItemView>
#include <QPainter>

namespace {

constexpr qreal pickBoxSide = 12;
constexpr qreal chevron = 20;

}

PickBox::PickBox(const QStringList &options, int selected, const QString &id, const QString &hint, QWidget *parent)
    : QComboBox(parent), hint_(hint)
{
    setObjectName(id);
    addItems(options);
    setFixedHeight(height);
    // Together with the minimum length below, this bases the width on six characters instead of
    // the longest option, so longer texts are elided.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    view()->setTextElideMode(Qt::ElideRight);
    setSelected(selected);
    // Qt emits activated for a user's choice only, even of the option already current, hence the
    // comparison. Selections made by code never report a pick.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == shown_)
            return;
        shown_ = index;
        emit picked(index);
    });
    restyle();
    QelTheme::follow(this, [this] { restyle(); });
}

void PickBox::setSelected(int index)
{
    // With three options, 0 to 2 are kept, while 3 or any negative index becomes -1, Qt's value
    // for no selection.
    shown_ = index >= 0 && index < count() ? index : -1;
    setCurrentIndex(shown_);
    update();
}

QString PickBox::shownText() const { return shown_ < 0 ? hint_ : itemText(shown_); }

void PickBox::restyle()
{
    const TextStyle text = T::reg(14);
    setFont(text.font);
    QPalette palette = WidgetLook::surface(this->palette());
    // The option under the pointer is tinted, not filled.
    palette.setColor(QPalette::Highlight, C::accentSoft());
    palette.setColor(QPalette::HighlightedText, C::accentDeep());
    setPalette(palette);
    view()->setPalette(palette);
    view()->setFont(text.font);
    update();
}

void PickBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    FrameBox::paintFrame(p, rect(), isEnabled());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    TextPainter label;
    label.text = shownText();
    label.style = T::reg(14, shown_ < 0 ? C::muted() : C::ink());
    label.maxLines = 1;
    label.elide = true;
    label.alignment = Qt::AlignLeading | Qt::AlignVCenter;
    label.direction = layoutDirection();
    const QRectF inner = QRectF(rect()).adjusted(pickBoxSide, 0, -pickBoxSide, 0);
    // The text leaves room for the chevron and a gap of 4. In a box 200 wide, left to right, the
    // text spans 12 to 164 and the chevron 168 to 188; right to left, the chevron spans 12 to 32
    // and the text 36 to 188.
    label.paint(p, inner.adjusted(rtl ? chevron + 4 : 0, 0, rtl ? 0 : -(chevron + 4), 0));
    const TextStyle glyph = T::symbol(chevron, isEnabled() ? C::muted() : C::lineStrong());
    p.setFont(glyph.font);
    p.setPen(glyph.color);
    const QRectF mark(rtl ? inner.left() : inner.right() - chevron, (height - chevron) / 2.0, chevron, chevron);
    const char32_t down = Sym::chevronDown;
    p.drawText(mark, Qt::AlignCenter, QString::fromUcs4(&down, 1));
}
