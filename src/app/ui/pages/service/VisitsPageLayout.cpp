/*
 * Builds the widgets of the visit screen and copies the state into them. Full mode puts the form,
 * the busy sign, the empty note and the log into one scrolling column; quick mode has a location
 * card, type cards and a note, with the save button in the foot. Input widgets write straight into
 * state_, and refresh carries values back, except for the type cards, which refreshTypeCards
 * rebuilds. Both modes set locText_, note_ and save_; the other widget pointers belong to one mode
 * and stay null in the other.
 */
#include "ui/pages/service/VisitsPage.h"

#include "core/L.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/DateBox.h"
#include "ui/GlassButton.h"
#include "ui/GlassRetry.h"
#include "ui/Glyph.h"
#include "ui/GreenButton.h"
#include "ui/IcText.h"
#include "ui/LineButton.h"
#include "ui/ListLayout.h"
#include "ui/PageHeader.h"
#include "ui/PickBox.h"
#include "ui/PrimaryButton.h"
#include "ui/RorodCard.h"
#include "ui/SoftButton.h"
#include "ui/TimeBox.h"
#include "ui/grid_ui.h"
#include "ui/pages/service/VisitLogModel.h"
#include "ui/pages/service/VisitLogView.h"
#include "ui/pages/service/service_ui.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/CatIcon.h"
#include "ui_kit/CoatCard.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

TextBlock *sectionTitle(const QString &text)
{
    return new TextBlock(text, [] { return T::bold(14); });
}

// The texts keep the order of types(), so a position in the pick box can be stored as typeIdx
// unchanged.
QStringList typeTexts()
{
    QStringList texts;
    for (const VisitsPageState::Type &type : VisitsPageState::types())
        texts << type.text;
    return texts;
}

}

PageHeader *VisitsPage::fullHeader()
{
    // This label is just the start value; refresh switches it between vis.hide and vis.add as the
    // form opens and closes.
    toggle_ = new GlassButton(L::t("vis.add"), QStringLiteral("vis.toggle"));
    connect(toggle_, &QAbstractButton::clicked, this, &VisitsPage::_toggleForm);
    auto *head = new PageHeader({.title = L::t("vis.title"), .back = true, .actions = {toggle_}, .badge = true});
    connect(head, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    return head;
}

PageHeader *VisitsPage::quickHeader()
{
    // The name is read once, since quick mode has no way to pick another customer. Without a
    // customer the subtitle is empty.
    const QString name = state_.customer ? state_.customer->name : QString();
    auto *head = new PageHeader({.title = L::t("vis.tVisit"), .subtitle = name, .back = true, .badge = true});
    connect(head, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    return head;
}

QWidget *VisitsPage::fullBody()
{
    auto *content = new QWidget;
    QVBoxLayout *layout = service_ui::column(content, 10, {12, 12, 12, 16});
    // form() also sets the input pointers that refresh needs in full mode, so it must run even
    // though the form starts hidden.
    layout->addWidget(form_ = form());
    busy_ = new Busy(28);
    layout->addWidget(busy_, 0, Qt::AlignHCenter);
    none_ = grid_ui::emptyNote(L::t("vis.none30"), QStringLiteral("vis.none"));
    layout->addWidget(none_);
    log_ = new VisitLogView;
    layout->addWidget(log_);
    // The log has a fixed height, so the stretch takes up the room left under a short log and
    // keeps the entries at the top.
    layout->addStretch(1);
    return list_layout::scrollColumn(QStringLiteral("vis.list"), content);
}

QWidget *VisitsPage::form()
{
    auto *card = new RorodCard;
    QVBoxLayout *layout = card->content();
    layout->setSpacing(10);
    customer_ = new LineButton(L::t("vis.pickCust"), QStringLiteral("vis.cust"));
    // A slot cannot await a task, so the click hands it to run together with a label for the
    // action.
    connect(customer_, &QAbstractButton::clicked, this,
            [this] { run(_pickCustomer(), QStringLiteral("Visits.pick")); });
    layout->addWidget(customer_);

    auto *when = new QHBoxLayout;
    when->setSpacing(10);
    date_ = new DateBox(state_.date, QStringLiteral("vis.date"));
    // A pick goes into state_ without a refresh; the next refresh gives the box the same value
    // back.
    connect(date_, &DateBox::picked, this, [this](const QDate &date) { state_.date = date; });
    time_ = new TimeBox(state_.time, QStringLiteral("vis.time"));
    connect(time_, &TimeBox::picked, this, [this](const QTime &time) { state_.time = time; });
    // The row is shared 3 to 2: of 500 free pixels the date gets 300 and the time 200, as far as
    // their size limits allow.
    when->addWidget(date_, 3);
    when->addWidget(time_, 2);
    layout->addLayout(when);

    auto *type = new QHBoxLayout;
    type->setSpacing(10);
    type->addWidget(new IcText(L::t("vis.type"), IcText::Look{.style = [] { return T::semi(C::ink(), 13.5); }}), 0,
                    Qt::AlignVCenter);
    type_ = new PickBox(typeTexts(), state_.typeIdx, QStringLiteral("vis.typepick"));
    connect(type_, &PickBox::picked, this, [this](int index) { state_.typeIdx = index; });
    type->addWidget(type_, 1);
    layout->addLayout(type);

    auto *where = new QHBoxLayout;
    where->setSpacing(10);
    locate_ = new SoftButton(L::t("vis.captureLoc"), QStringLiteral("vis.locbtn"));
    connect(locate_, &QAbstractButton::clicked, this,
            [this] { run(_captureLocation(), QStringLiteral("Visits.locate")); });
    locText_ = locationLine();
    where->addWidget(locate_);
    where->addWidget(locText_, 1, Qt::AlignVCenter);
    layout->addLayout(where);

    layout->addWidget(note_ = noteField());
    save_ = new GreenButton(L::t("vis.save"), QStringLiteral("vis.save"));
    connect(save_, &QAbstractButton::clicked, this, [this] { run(_save(), QStringLiteral("Visits.save")); });
    layout->addWidget(save_);
    return card;
}

IcText *VisitsPage::locationLine()
{
    // The line also shows error texts of unknown length, so it is held to two lines and cut with
    // an ellipsis.
    auto *line =
        new IcText(state_.locText,
                   IcText::Look{.style = [] { return T::reg(12.5, C::muted()); }, .maxLines = 2, .ellipsis = true});
    line->setObjectName(QStringLiteral("vis.loctext"));
    return line;
}

BoxRorod *VisitsPage::noteField()
{
    auto *note = new BoxRorod(QStringLiteral("vis.note"), {.hint = L::t("vis.notesPh"), .height = 84, .maxLines = 3});
    // state_.note must follow each edit, because refresh writes it back into the box and would
    // otherwise replace typed text with an older one.
    connect(note, &BoxRorod::edited, this, [this](const QString &text) { state_.note = text; });
    return note;
}

QWidget *VisitsPage::quickBody()
{
    auto *content = new QWidget;
    QVBoxLayout *layout = service_ui::column(content, 10, {12, 12, 12, 16});
    layout->addWidget(locationCard());
    layout->addWidget(sectionTitle(L::t("vis.type")));
    layout->addWidget(typeCards());
    layout->addWidget(sectionTitle(L::t("oh.notes")));
    layout->addWidget(note_ = noteField());
    layout->addStretch(1);
    return list_layout::scrollColumn(QStringLiteral("vis.list"), content);
}

QWidget *VisitsPage::locationCard()
{
    auto *card = new RorodCard;
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new CatIcon(Sym::myLocation, 2, CatIcon::Look{}), 0, Qt::AlignTop);
    auto *column = new QWidget;
    auto *texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addWidget(new TextBlock(L::t("oh.location"), [] { return T::bold(14.5); }));
    locText_ = locationLine();
    texts->addWidget(locText_);
    row->addWidget(column, 1, Qt::AlignVCenter);
    // These three share the end of the row, and refresh shows exactly one: the busy sign while
    // locating, then the tick if there is a location or the retry button if there is none.
    locating_ = new Busy(24);
    locOk_ = new IcText(QStringLiteral("✔ ") + L::t("oh.locGot"),
                        IcText::Look{.style = [] { return T::semi(C::success(), 12.5); }});
    locOk_->setObjectName(QStringLiteral("vis.locok"));
    retry_ = new GlassRetry;
    connect(retry_, &QAbstractButton::clicked, this,
            [this] { run(_captureLocation(), QStringLiteral("Visits.locate")); });
    // The casts give the braced list one element type; three different pointer types would not
    // compile in this loop.
    for (QWidget *end :
         {static_cast<QWidget *>(locating_), static_cast<QWidget *>(locOk_), static_cast<QWidget *>(retry_)})
        row->addWidget(end, 0, Qt::AlignVCenter);
    card->content()->addLayout(row);
    return card;
}

QWidget *VisitsPage::typeCards()
{
    auto *grid = new QWidget;
    // types_ must be set before refreshTypeCards, which puts the cards into it.
    types_ = new QGridLayout(grid);
    types_->setContentsMargins(0, 0, 0, 0);
    types_->setSpacing(10);
    refreshTypeCards();
    return grid;
}

void VisitsPage::refreshTypeCards()
{
    // A tap on a card rebuilds the cards from inside that card's own event.
    for (CoatCard *card : typeCards_) {
        // deleteLater waits for the event loop, so the old card leaves the grid and is hidden at
        // once. Otherwise it would share a cell with its successor until then.
        types_->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    typeCards_.clear();
    const QList<VisitsPageState::Type> types = VisitsPageState::types();
    for (int i = 0; i < int(types.size()); ++i) {
        // The choice is drawn into the card when it is made, as an accent border 2 wide instead of
        // 1, so a new choice needs new cards.
        const bool chosen = i == state_.typeIdx;
        auto *card = new CoatCard({.id = QStringLiteral("vis.type.") + QString::number(i),
                                   .tappable = true,
                                   .border = chosen ? ColorRole(&C::accent) : ColorRole(&C::line),
                                   .borderWidth = chosen ? 2.0 : 1.0,
                                   .radius = 14,
                                   .label = types[i].text});
        // typeJobs() runs parallel to types(): entry i of both must mean the same type, and a
        // fifth type without a fifth job would read past the array.
        const QelJob job = VisitsPageState::typeJobs()[size_t(i)];
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new CatIcon(job.glyph, job.category, CatIcon::Look{.size = 38, .radius = 12}));
        row->addWidget(new TextBlock(types[i].text, [] { return T::semi(C::ink(), 13.5); }), 1, Qt::AlignVCenter);
        card->content()->addLayout(row);
        // i is copied, since the loop is long over when a tap comes. After the rebuild the lambda
        // touches nothing more, as its own card is then waiting for deletion.
        connect(card, &CoatCard::tapped, this, [this, i] {
            state_.typeIdx = i;
            refreshTypeCards();
        });
        // Indexes 0 to 3 land in row and column (0,0), (0,1), (1,0) and (1,1).
        types_->addWidget(card, i / 2, i % 2);
        typeCards_.append(card);
    }
}

QWidget *VisitsPage::quickFoot()
{
    auto *foot = new QWidget;
    auto *layout = new QVBoxLayout(foot);
    layout->setContentsMargins(12, 8, 12, 12);
    // This sets the save_ that refresh uses, so in quick mode the foot must be built before the
    // first refresh.
    save_ = new PrimaryButton(QStringLiteral("✔ ") + L::t("vis.save"), QStringLiteral("vis.save"));
    connect(save_, &QAbstractButton::clicked, this, [this] { run(_save(), QStringLiteral("Visits.save")); });
    layout->addWidget(save_);
    return foot;
}

void VisitsPage::refresh()
{
    locText_->setSource(state_.locText);
    note_->setText(state_.note);
    save_->setEnabled(!state_.saving);
    if (state_.quick) {
        // The status text gives way to locOk_ once a location is held; until then it tells of the
        // progress or the failure.
        locText_->setVisible(state_.location.isEmpty());
        locating_->setVisible(state_.locating);
        locOk_->setVisible(!state_.locating && !state_.location.isEmpty());
        retry_->setVisible(!state_.locating && state_.location.isEmpty());
        // The widgets below are null in quick mode, so it must leave here.
        return;
    }
    toggle_->setText(state_.showForm ? L::t("vis.hide") : L::t("vis.add"));
    // The accessible name does not follow the visible text by itself once it has been set, so it
    // is renewed with each change of label.
    toggle_->setAccessibleName(Glyph::plain(toggle_->text()));
    // The two labels can differ in width, so the header's layout is asked to measure the button
    // again.
    toggle_->updateGeometry();
    form_->setVisible(state_.showForm);
    customer_->setText(state_.customer ? state_.customer->name : L::t("vis.pickCust"));
    date_->setDate(state_.date);
    time_->setTime(state_.time);
    type_->setSelected(state_.typeIdx);
    locate_->setEnabled(!state_.locating);
    busy_->setVisible(state_.busy);
    // An empty list during a load is not yet an answer, so the note waits until busy is false.
    none_->setVisible(state_.rows.isEmpty() && !state_.busy);
}
