/*
 * Draws a round button that opens a popup list of actions under itself. Each click asks the
 * entries_ callback for a new list, builds one row per entry and places the popup by the reading
 * direction. A row's click closes the popup first and runs the entry's action from the event loop
 * afterwards. The popup deletes itself on closing, and the button holds it through a QPointer, so
 * popup_ becomes null without further care.
 */
#include "ui/pages/shell/HomeMenu.h"

#include "core/L.h"
#include "ui/KitButton.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int popupWidth = 250;

// One entry: its symbol in the secondary ink at the start, then its text.
class MenuRow : public KitButton {
public:
    MenuRow(const HomeMenuEntry &entry, QWidget *parent)
        : KitButton(entry.text, QStringLiteral("menu.") + entry.value, parent), icon_(entry.icon)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    QSizeF naturalSize() const override
    {
        // Three paddings are counted: before the symbol, between symbol and text, and after the
        // text. paintContent() lays the row out by the same sum, so the two must change together.
        return {labelPainter(C::ink()).naturalSize().width() + iconSide + 3 * sidePadding(), 48};
    }
    Face face(const QRectF &box) const override
    {
        Face f;
        f.shape.addRect(box);
        f.content = C::ink();
        f.ring = C::accent();
        f.opacity = isEnabled() ? 1 : 0.6;
        return f;
    }
    TextStyle labelStyle(const QColor &content) const override { return T::reg(14, content); }
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const override
    {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal side = sidePadding();
        const QRectF iconBox(rtl ? box.right() - side - iconSide : box.left() + side, box.top(), iconSide, box.height());
        paintIcon(painter, iconBox, icon_, iconSide, C::sub());
        TextPainter text = labelPainter(content);
        text.alignment = Qt::AlignLeading | Qt::AlignVCenter;
        // The text starts after two paddings and the symbol: with a padding of 10 that is 2 * 10 +
        // 22 = 42 from the leading edge, which is the right edge in a right-to-left layout.
        const qreal start = side * 2 + iconSide;
        text.paint(painter, box.adjusted(rtl ? side : start, 0, rtl ? -start : -side, 0));
    }

private:
    static constexpr qreal iconSide = 22;
    char32_t icon_;
};

// The popup's ground: the card colour with the card's outline.
class MenuPopup : public QWidget {
public:
    MenuPopup() : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("main.menu.popup"));
        setAttribute(Qt::WA_DeleteOnClose);
        setLayoutDirection(L::dir());
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(1, 6, 1, 6);
        column->setSpacing(0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), C::coat());
        p.setPen(C::line());
        // The half-pixel inset centres the one-pixel pen on the outermost pixels; without it half
        // of the outline would fall outside the widget.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

}

HomeMenu::HomeMenu(std::function<QList<Entry>()> entries, QWidget *parent)
    : GlassIcon(QString(), QStringLiteral("main.menu"), GlassIcon::Look{.icon = Sym::moreVert, .size = 38}, parent),
      entries_(std::move(entries))
{
    setToolTip(L::t(QStringLiteral("main.menu")));
    connect(this, &QAbstractButton::clicked, this, &HomeMenu::openPopup);
}

// The popup is a top-level window without a parent, so Qt does not delete it together with the
// button.
HomeMenu::~HomeMenu() { delete popup_; }

void HomeMenu::openPopup()
{
    // A closed popup is deleted later by the event loop, so an older one may still exist here;
    // when it is gone the QPointer is null and the delete does nothing.
    delete popup_;
    auto *popup = new MenuPopup;
    popup_ = popup;
    for (const Entry &entry : entries_()) {
        auto *row = new MenuRow(entry.shown, popup);
        // An empty action makes the row disabled, so it emits no click and the handler below never
        // runs an empty function.
        row->setEnabled(bool(entry.action));
        // The popup closes first; the action may open a page or ask a question.
        connect(row, &QAbstractButton::clicked, popup, [this, popup, action = entry.action] {
            popup->close();
            QTimer::singleShot(0, this, action);
        });
        popup->layout()->addWidget(row);
    }
    popup->setFixedWidth(popupWidth);
    popup->adjustSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The popup lines up with the button's trailing edge: left to right, a button 38 wide gives x
    // = 38 - 250 = -212, so both right edges meet; right to left, x = 0 makes the left edges meet.
    const QPoint below = mapToGlobal(QPoint(rtl ? 0 : width() - popupWidth, height() + 4));
    popup->move(below);
    popup->show();
}
