/*
 * Stacks a title line, a scroll area and a row of actions, and reports how the dialog ended
 * through closing_. The body and actions should be in place before opening, as showEvent sizes
 * everything and focuses the default action. Later layout requests from the body arrive through
 * the event filter and size the dialog again. answer(), reject() and the destructor each finish
 * closing_, so the waiter hears of the end whichever way it comes.
 */
#include "ui/KitDialog.h"

#include "core/L.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int margin = 24;
constexpr qreal heightShare = 0.7;

QWidget *titleLine(const KitDialog::Head &head, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (head.icon) {
        // The role is kept, not its colour, so the style asks for the colour anew each time it is
        // evaluated.
        const ColorRole color = head.iconColor ? head.iconColor : ColorRole(&C::accent);
        auto *icon = new TextBlock(QString::fromUcs4(&*head.icon, 1), [color] { return T::symbol(22, color()); }, line);
        icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        row->addWidget(icon, 0, Qt::AlignVCenter);
    }
    auto *title = new TextBlock(head.title, [] { return T::bold(17); }, line);
    title->setObjectName(QStringLiteral("dlg.title"));
    row->addWidget(title, 1);
    return line;
}

}

KitDialog::KitDialog(QWidget *context, const Head &head) : QDialog(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(head.title.isEmpty() ? QStringLiteral("Qel Didov") : head.title);
    setLayoutDirection(L::dir());
    connect(L::changed(), &LangNotifier::changed, this, [this] { setLayoutDirection(L::dir()); });
    QelTheme::follow(this, [this] { update(); });
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(margin, margin, margin, 16);
    column_->setSpacing(16);
    if (!head.title.isEmpty() || head.always)
        column_->addWidget(titleLine(head, this));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setAutoFillBackground(false);
    column_->addWidget(scroll_, 1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(8);
    // The stretch comes first and pushes the actions to the end of the row; it has no widget, so
    // fitActions passes over it.
    actions_->addStretch(1);
    column_->addLayout(actions_);
}

KitDialog::~KitDialog() { closing_.finishLater(); }

void KitDialog::answer(const QVariant &result)
{
    // Finished before accept(), so the answer comes ahead of the empty one from the destructor.
    closing_.finishLater(result);
    accept();
}

void KitDialog::reject()
{
    closing_.finishLater();
    QDialog::reject();
}

void KitDialog::setBody(QWidget *body, int width)
{
    body_ = body;
    width_ = width;
    scroll_->setWidget(body);
    // Has to follow setWidget(), which turns the background fill on; the card colour would not
    // show through otherwise.
    body->setAutoFillBackground(false);
    scroll_->setFixedWidth(width);
    body->installEventFilter(this);
}

void KitDialog::addAction(QWidget *action) { actions_->addWidget(action, 0, Qt::AlignTrailing | Qt::AlignVCenter); }

void KitDialog::setDefaultAction(QAbstractButton *action) { default_ = action; }

void KitDialog::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), C::coat());
}

void KitDialog::showEvent(QShowEvent *event)
{
    fitBody();
    QDialog::showEvent(event);
    if (default_)
        default_->setFocus();
}

// A focused button takes Space itself; Enter reaches the dialog. A text field
// that took the Enter (a prompt's) has already answered, and the dialog is hidden.
void KitDialog::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Shift and the keypad's modifier are not counted, so the keypad's Enter works too.
    const bool chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool takes = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (takes && !chord && isVisible()) {
        auto *focused = qobject_cast<QAbstractButton *>(focusWidget());
        // A focused button wins over the default one; with the focus elsewhere the default is
        // clicked, if it still exists and is enabled.
        QAbstractButton *target = focused && isAncestorOf(focused) ? focused : default_.data();
        if (target && target->isEnabled()) {
            target->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool KitDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == body_ && event->type() == QEvent::LayoutRequest && isVisible())
        fitBody();
    return QDialog::eventFilter(watched, event);
}

void KitDialog::fitActions()
{
    int natural = 0;
    int shown = 0;
    for (int i = 0; i < actions_->count(); ++i) {
        QWidget *action = actions_->itemAt(i)->widget();
        // isHidden() rather than isVisible(): before the dialog is shown its children are not
        // visible yet, though they were not hidden.
        if (action && !action->isHidden()) {
            natural += action->sizeHint().width();
            ++shown;
        }
    }
    natural += actions_->spacing() * std::max(0, shown - 1);
    // In a width of 400, two actions of 150 need 308 and stay side by side; three need 466 and are
    // stacked.
    actions_->setDirection(natural > width_ ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

// A scroll area asks for little height of its own: give it what the body
// needs at its width, up to the room the screen leaves.
void KitDialog::fitBody()
{
    fitActions();
    if (!body_)
        return;
    const int wanted = body_->hasHeightForWidth() ? body_->heightForWidth(width_) : body_->sizeHint().height();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With 1000 of screen height the room is 700, so a body wanting 900 scrolls and one wanting
    // 300 gets 300. Without a screen there is no limit.
    const int room = screen ? int(screen->availableGeometry().height() * heightShare) : wanted;
    scroll_->setFixedHeight(std::min(wanted, room));
    adjustSize();
}
