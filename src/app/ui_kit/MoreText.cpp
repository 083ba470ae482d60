/*
 * Stacks a short text, a toggle and a box with the long text, the last two only when distinct()
 * finds a long text worth showing. A click runs flip(), which changes expanded_, shows or hides
 * the box and repaints the toggle. The toggle keeps no state: while painting it asks its owner for
 * the icon, so expanded_ is the one source of truth.
 */
#include "ui_kit/MoreText.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal iconSide = 16;
constexpr qreal labelSize = 12.5;

// The toggle: an icon followed by its label, both in the accent.
class Toggle : public QAbstractButton {
public:
    Toggle(const QString &label, const MoreText *owner, QWidget *parent) : QAbstractButton(parent), owner_(owner)
    {
        setText(label);
        setObjectName(QStringLiteral("moreTextToggle"));
        setCursor(Qt::PointingHandCursor);
        // Tab reaches the toggle, but a click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QSizeF label = labelPainter().naturalSize();
        // Must agree with the offsets in paintEvent: icon, gap of 6, label. A label of 80 by 18
        // gives 102 by 22.
        return QSizeF(iconSide + 6 + label.width(), std::max(iconSide, label.height()) + 4).toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRectF icon(rtl ? width() - iconSide : 0, (height() - iconSide) / 2, iconSide, iconSide);
        const TextStyle glyph = T::symbol(iconSide, C::accent());
        p.setFont(glyph.font);
        p.setPen(glyph.color);
        const char32_t code = owner_->toggleIcon();
        p.drawText(icon, Qt::AlignCenter, QString::fromUcs4(&code, 1));
        // The label gets what the icon and gap leave. At a width of 102 it spans 22 to 102, or 0
        // to 80 in right-to-left, where the icon starts at 86.
        const QRectF label = QRectF(rect()).adjusted(rtl ? 0 : iconSide + 6, 0, rtl ? -(iconSide + 6) : 0, 0);
        labelPainter().paint(p, label);
    }

private:
    // Measuring and painting share this setup, so the size hint fits the text that is drawn.
    TextPainter labelPainter() const
    {
        TextPainter p;
        p.text = text();
        p.style = T::semi(C::accent(), labelSize);
        p.maxLines = 1;
        p.alignment = Qt::AlignLeading | Qt::AlignVCenter;
        p.direction = layoutDirection();
        return p;
    }

    // Not owned. The owner is also the parent that deletes the toggle, so it is there whenever the
    // toggle paints.
    const MoreText *owner_;
};

// The shaded box that holds the long wording.
class LongBox : public QWidget {
public:
    LongBox(const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("moreTextLong"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->addWidget(new TextBlock(text, [] { return T::reg(13, C::sub()); }, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(CardShape{10}.path(rect()), C::coatShade());
    }
};

bool distinct(const std::optional<QString> &longText, const QString &shortText)
{
    // The order matters: the optional is read only once it is known to hold a value. Trimming
    // serves the blank test alone; the comparison is exact, so texts that differ just in outer
    // spaces count as distinct.
    return longText && !longText->trimmed().isEmpty() && *longText != shortText;
}

}

MoreText::MoreText(const QString &shortText, const std::optional<QString> &longText, const QString &toggleLabel,
                   StyleRole shortStyle, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!shortStyle)
        shortStyle = [] { return T::reg(14.5); };
    column->addWidget(new TextBlock(shortText, std::move(shortStyle), this));
    // Leaves toggle_ and longBox_ null together, which is what hasToggle() reports. flip() may use
    // both unchecked, as only the toggle's click calls it.
    if (!distinct(longText, shortText))
        return;
    toggle_ = new Toggle(toggleLabel, this, this);
    connect(toggle_, &QAbstractButton::clicked, this, &MoreText::flip);
    column->addWidget(toggle_, 0, Qt::AlignLeading);
    longBox_ = new LongBox(*longText, this);
    // Matches the initial expanded_ of false. An explicitly hidden child stays hidden when its
    // parent is shown, and takes no room in the column.
    longBox_->hide();
    column->addWidget(longBox_);
    // The toggle and the box do not follow the theme themselves; repainting this widget repaints
    // its visible children too.
    QelTheme::follow(this, [this] { update(); });
}

char32_t MoreText::toggleIcon() const { return expanded_ ? Sym::chevronUp : Sym::help; }

void MoreText::flip()
{
    expanded_ = !expanded_;
    longBox_->setVisible(expanded_);
    // The icon depends on expanded_, which the button does not know about, so nothing else asks
    // for this repaint.
    toggle_->update();
}
