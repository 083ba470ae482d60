/*
 * Shows a caption row that opens and closes a read-only text below it. The checked state of the
 * row is the only record of being open: its toggled signal runs flip(), which shows or hides the
 * text, and isOpen() reads the same state. The text has no scroll bars and takes the height of its
 * wrapped lines instead, so the layout is asked again whenever the size of its document changes.
 */
#include "ui/DetailsBox.h"

#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextPainter.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

namespace {

constexpr qreal chevronSide = 18;

// The caption row: the caption and a chevron that points the way it will move.
class Heading : public QAbstractButton {
public:
    Heading(const QString &caption, QWidget *parent) : QAbstractButton(parent)
    {
        setText(caption);
        // Being checkable makes a click or the space bar flip the state and emit toggled, which
        // drives the whole box.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

    QSize sizeHint() const override
    {
        // A caption 100 wide and 17 high gives 100 + 18 + 8 = 126 by 18 + 12 = 30, the chevron
        // being the taller of the two.
        return QSizeF(label().naturalSize().width() + chevronSide + 8, std::max(label().naturalSize().height(), chevronSide) + 12)
            .toSize();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The chevron stands at the far end of the row: on the right, or at 0 when the layout runs
        // right to left.
        const QRectF chevron(rtl ? 0 : width() - chevronSide, (height() - chevronSide) / 2, chevronSide, chevronSide);
        const TextStyle glyph = T::symbol(chevronSide, C::muted());
        p.setFont(glyph.font);
        p.setPen(glyph.color);
        const char32_t code = isChecked() ? Sym::chevronUp : Sym::chevronDown;
        p.drawText(chevron, Qt::AlignCenter, QString::fromUcs4(&code, 1));
        // Keeps the same 18 + 8 clear beside the chevron as sizeHint() adds, so the caption does
        // not run under it.
        label().paint(p, QRectF(rect()).adjusted(rtl ? chevronSide + 8 : 0, 0, rtl ? 0 : -(chevronSide + 8), 0));
    }

private:
    // Built anew for each use, so the text, the theme's colours and the direction are current
    // without being tracked.
    TextPainter label() const
    {
        TextPainter painter;
        painter.text = text();
        painter.style = T::semi(C::ink(), 13.5);
        painter.maxLines = 1;
        painter.alignment = Qt::AlignLeading | Qt::AlignVCenter;
        painter.direction = layoutDirection();
        return painter;
    }
};

// Plain, selectable text as tall as its lines: error texts hold long paths
// and addresses without blanks, so lines break anywhere when they must.
class SelectableText : public QTextEdit {
public:
    explicit SelectableText(QWidget *parent) : QTextEdit(parent)
    {
        setReadOnly(true);
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        document()->setDocumentMargin(8);
        // A new text or width wraps into a different number of lines; without this the widget
        // would keep its old height and, having no scroll bars, cut lines off.
        connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateGeometry(); });
        restyle();
    }

    // The font and the palette hold fixed values, unlike colours looked up while painting, so they
    // must be set again on each theme change.
    void restyle()
    {
        setFont(T::reg(12.5).font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Base, C::coatShade());
        palette.setColor(QPalette::Text, C::sub());
        palette.setColor(QPalette::Highlight, C::accent());
        palette.setColor(QPalette::HighlightedText, C::onAccent());
        setPalette(palette);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured on a copy: setting the width on the live document would change its size, emit
        // documentSizeChanged and make the layout ask again in the middle of asking.
        const std::unique_ptr<QTextDocument> laid(document()->clone());
        laid->setDefaultFont(font());
        laid->setTextWidth(width);
        return int(std::ceil(laid->size().height()));
    }
    // A widget without a width yet is measured at 300, because wrapping at 0 would give a
    // meaningless height.
    QSize sizeHint() const override { return {300, heightForWidth(width() > 0 ? width() : 300)}; }
    QSize minimumSizeHint() const override { return {60, heightForWidth(width() > 0 ? width() : 300)}; }
};

}

DetailsBox::DetailsBox(const QString &id, const QString &caption, const QString &text, QWidget *parent)
    : QWidget(parent), toggle_(new Heading(caption, this)), text_(new SelectableText(this))
{
    setObjectName(id);
    toggle_->setObjectName(id + ".toggle");
    text_->setObjectName(id + ".text");
    // The content is technical text such as paths, which reads left to right even when the
    // interface does not.
    text_->setLayoutDirection(Qt::LeftToRight);
    text_->setPlainText(text);
    // Matches the heading, which starts unchecked; flip() runs only on a change and would not
    // correct a mismatch at the start.
    text_->hide();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(toggle_);
    column->addWidget(text_);
    connect(toggle_, &QAbstractButton::toggled, this, &DetailsBox::flip);
    QelTheme::follow(this, [this] {
        // The cast holds because the constructor puts a SelectableText there; that type is known
        // only within this file.
        static_cast<SelectableText *>(text_)->restyle();
        update();
    });
}

bool DetailsBox::isOpen() const { return toggle_->isChecked(); }

QString DetailsBox::text() const { return text_->toPlainText(); }

void DetailsBox::setText(const QString &text)
{
    // Setting the text anew would drop the user's selection, and DataRepairDialog::refresh()
    // passes the same text again and again.
    if (text != text_->toPlainText())
        text_->setPlainText(text);
}

void DetailsBox::flip() { text_->setVisible(toggle_->isChecked()); }
