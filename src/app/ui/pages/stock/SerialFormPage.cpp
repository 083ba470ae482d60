/*
 * Shows one serial-numbered unit as a card and runs its picture load, save and sales order as
 * coroutines. The constructor builds the header and body, calls refresh() and queues the picture
 * load. The check boxes and number boxes write each edit straight into the shared SerialFormState,
 * and _save() asks that state what differs from the loaded row. The page can be closed during a
 * wait, so the picture load and the save hold their own shared pointer to the state and a guarded
 * pointer to the page.
 */
#include "ui/pages/stock/SerialFormPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/Attempt.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/GlassButton.h"
#include "ui/IcText.h"
#include "ui/NumBox.h"
#include "ui/PageHeader.h"
#include "ui/PictureBox.h"
#include "ui/RorodCard.h"
#include "ui/pages/sales/PosLaunch.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/T.h"
#include "ui_kit/WidgetLook.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString serialFormTask = QStringLiteral("serial card");

// The thin line between the card's head and its boxes.
class Divider : public QWidget {
public:
    Divider()
    {
        setFixedHeight(1);
        // C::line() is read inside paintEvent(), so following the theme only takes a repaint and
        // no colour is stored here.
        QelTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), C::line());
    }
};

// The style comes as a function, so colours such as C::ink() are looked up when the label calls it
// and are not fixed by the caller.
IcText *text(const QString &value, StyleRole style)
{
    return new IcText(value, IcText::Look{.style = std::move(style)});
}

}

SerialFormPage::SerialFormPage(SerialDashRow row, QWidget *parent)
    : RorodPage(parent), state_(std::make_shared<SerialFormState>(std::move(row)))
{
    setObjectName(QStringLiteral("sn.cardpage"));
    QList<QWidget *> actions;
    // Both buttons are decided once, from the row as it was loaded and the user's rights. Ticking
    // the reserved or hidden box later neither adds nor removes one.
    if (state_->offersOrder()) {
        auto *order = new GlassButton(L::t("sn.order"), QStringLiteral("sn.order"));
        connect(order, &QAbstractButton::clicked, this, [this] { Crash::act(_order(), serialFormTask); });
        actions << order;
    }
    if (state_->mayEdit) {
        auto *save = new GlassButton(L::t("sn.save"), QStringLiteral("sn.save"));
        connect(save, &QAbstractButton::clicked, this, [this] { Crash::act(_save(), serialFormTask); });
        actions << save;
    }
    auto *header = new PageHeader({.title = L::t("sn.card"), .back = true, .actions = actions, .badge = true});
    connect(header, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    setHeader(header);
    // refresh() dereferences busy_ and may use picture_, and both are created in buildBody(). When
    // the build reports false the constructor stops here, before anything can reach those null
    // pointers.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    refresh();
    // The zero delay starts the load from the event loop, after the constructor has returned. With
    // the page as the timer's context, the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] { Crash::run(_loadImage(), serialFormTask); });
}

QWidget *SerialFormPage::buildBody()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    picture_ = new PictureBox(QStringLiteral("sn.img"), 190);
    // The box stays hidden until refresh() has handed it a picture, so an item without one leaves
    // no gap above the card.
    picture_->hide();
    busy_ = new Busy(28);
    layout->addWidget(picture_);
    layout->addWidget(buildCard());
    layout->addWidget(busy_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column);
    // QScrollArea::setWidget() turns on background filling for the widget it takes, so this must
    // come after that call; set earlier, it would be undone and the column would paint over the
    // page's background.
    column->setAutoFillBackground(false);
    return scroll;
}

QWidget *SerialFormPage::buildCard()
{
    const SerialFormState &s = *state_;
    auto *card = new RorodCard;
    QVBoxLayout *content = card->content();
    content->setSpacing(10);
    content->addWidget(text(s.it.name().value_or(QString()), [] { return T::bold(16); }));
    content->addWidget(text(L::t("sn.colSerial") + QStringLiteral(": ") + s.it.serial().value_or(QString()),
                            [] { return T::reg(13, C::ink()); }));
    // The line and its colour come from the loaded row, not from the check box, so they keep
    // telling the stored state while the user edits. The lambda copies the flag because it can
    // outlive this function.
    const bool reserved = s.reserved();
    auto *state = text(s.stateLine(), [reserved] { return T::bold(13, reserved ? C::amber() : C::success()); });
    state->setObjectName(QStringLiteral("sn.state"));
    content->addWidget(state);
    content->addWidget(new Divider);
    content->addWidget(buildFlags());
    content->addWidget(buildAmounts());
    for (const SerialDetail &detail : s.details())
        content->addWidget(detailLine(detail));
    if (!s.mayEdit) {
        auto *note = new IcText(L::t("sn.viewOnly"),
                                IcText::Look{.style = [] { return T::reg(12, C::muted()); }, .centred = true});
        note->setObjectName(QStringLiteral("sn.viewonly"));
        content->addWidget(note);
    }
    return card;
}

QCheckBox *SerialFormPage::check(const QString &label, bool value, const QString &id)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(id);
    box->setChecked(value);
    box->setEnabled(state_->mayEdit);
    box->setFont(T::reg(13).font);
    box->setPalette(WidgetLook::editor(box->palette(), C::ink(), C::muted()));
    return box;
}

QWidget *SerialFormPage::buildFlags()
{
    // check() sets the starting value before toggled is connected, so only later changes reach the
    // state. Those two fields are what change() compares with the row.
    auto *blocked = check(L::t("sn.reserved"), state_->blocked, QStringLiteral("sn.blocked"));
    auto *hide = check(L::t("sn.hide"), state_->hide, QStringLiteral("sn.hidebox"));
    connect(blocked, &QCheckBox::toggled, this, [this](bool on) { state_->blocked = on; });
    connect(hide, &QCheckBox::toggled, this, [this](bool on) { state_->hide = on; });
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(blocked);
    line->addStretch(1);
    line->addWidget(hide);
    return row;
}

QWidget *SerialFormPage::buildAmounts()
{
    cost_ = new NumBox(QStringLiteral("sn.costbox"), NumBox::Look{.height = 40});
    price_ = new NumBox(QStringLiteral("sn.pricebox"), NumBox::Look{.height = 40});
    // The starting texts go in before edited is connected, so filling the boxes cannot write back
    // into the state.
    cost_->setText(state_->costText);
    price_->setText(state_->priceText);
    for (NumBox *box : {cost_, price_})
        box->setEnabled(state_->mayEdit);
    // What is typed is kept as text, and change() parses it at save time, so a half-typed number
    // is held exactly as it stands.
    connect(cost_, &NumBox::edited, this, [this](const QString &typed) { state_->costText = typed; });
    connect(price_, &NumBox::edited, this, [this](const QString &typed) { state_->priceText = typed; });
    auto *box = new QWidget;
    auto *grid = new QVBoxLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    auto *labels = new QHBoxLayout;
    labels->addWidget(new Caption(L::t("sn.cost")), 1);
    labels->addWidget(new Caption(L::t("sn.price")), 1);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(10);
    boxes->addWidget(cost_, 1);
    boxes->addWidget(price_, 1);
    grid->addLayout(labels);
    grid->addLayout(boxes);
    return box;
}

QWidget *SerialFormPage::detailLine(const SerialDetail &detail)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *label = text(detail.label, [] { return T::reg(12.5, C::muted()); });
    // Each label has the same width, which makes the values of all the detail lines start in one
    // column.
    label->setFixedWidth(90);
    line->addWidget(label);
    // An isolate keeps a phone number's order and leaves it on the reading side like the other values.
    const QString value = detail.ltr ? L::ltr(detail.value) : detail.value;
    line->addWidget(text(value, [] { return T::reg(13, C::ink()); }), 1);
    return row;
}

void SerialFormPage::refresh()
{
    busy_->setVisible(state_->busy);
    // refresh() also runs at each change of the busy mark, and the hasPicture() test keeps a
    // picture already in place from being loaded again. The result of setPicture() decides whether
    // the box shows.
    if (state_->picture && !picture_->hasPicture())
        picture_->setVisible(picture_->setPicture(*state_->picture));
}

void SerialFormPage::_showBusy(bool busy)
{
    state_->busy = busy;
    refresh();
}

QCoro::Task<> SerialFormPage::_loadImage()
{
    // The state's own coroutine works on a raw this, so s must keep that object alive if the page
    // closes during the load. The guarded pointer then tells whether there are still widgets to
    // refresh.
    QPointer<SerialFormPage> alive(this);
    const std::shared_ptr<SerialFormState> s = state_;
    co_await s->_loadImage();
    if (alive)
        refresh();
}

QCoro::Task<> SerialFormPage::_save()
{
    QPointer<SerialFormPage> alive(this);
    const std::shared_ptr<SerialFormState> s = state_;
    // Busy is true while a write runs, so pressing save again during it does nothing.
    if (s->busy)
        co_return;
    const SerialChange change = s->change();
    // With no difference from the row, the user is told so and neither the question nor the server
    // call follows.
    if (!change.any()) {
        co_await widgets::showMessage(this, L::t("sn.card"), L::t("sn.noChanges"));
        co_return;
    }
    const QString question = L::t(s->questionKey(change));
    const bool yes = co_await widgets::ask(this, L::t("sn.card"), question);
    // The page may have gone while the question was open, and _showBusy() below uses its widgets.
    // Nothing has been sent yet, so leaving here changes nothing on the server.
    if (!alive || !yes)
        co_return;
    _showBusy(true);
    Attempt::Steps steps;
    // This undoes the _showBusy(true) above. If busy stayed true, the check at the top would drop
    // each later save from this page.
    steps.settle = [this](const Attempt &) { _showBusy(false); };
    const Attempted<std::optional<OkResponse>> saved = co_await Attempt::on(this, s->_save(change), steps);
    if (!saved.ok())
        co_return;
    const std::optional<OkResponse> &answer = saved.value;
    // The call went through but brought no answer or a refusal. A refusal with a message shows
    // that message; a missing answer, or a refusal with a missing or empty message, shows the
    // general text. The page stays open with the edits in place.
    if (!answer || !answer->ok()) {
        const QString said = answer ? answer->message().value_or(QString()) : QString();
        const QString shown = said.isEmpty() ? L::t("svc.unexpected") : said;
        co_await widgets::showMessage(this, L::t("error"), shown);
        co_return;
    }
    co_await widgets::showMessage(this, L::t("done"), L::t("sn.saved"));
    // The message was another wait, so the page is checked again. The true result sets this close
    // apart from the header's back button, which pops without one.
    if (alive)
        widgets::pop(this, true);
}

QCoro::Task<> SerialFormPage::_order()
{
    const std::optional<SerialOrder> order = state_->order();
    if (!order) {
        co_await widgets::showMessage(this, L::t("warn"), L::t("sn.noOrderBook"));
        co_return;
    }
    // The order is a local of this coroutine, so its title and preset last for the whole wait. The
    // preset is built from the loaded row, which means a price typed on the card but not saved is
    // not carried into the order.
    co_await pos_launch::salesOrder(this, order->bookProp, order->title, order->preset);
}
