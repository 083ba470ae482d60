/*
 * Builds the cards of the visit page and keeps them in step with state_. body makes the lasting
 * controls once, while the rebuild methods replace the rows that depend on the loaded visit. User
 * edits flow from the controls into state_, and refresh carries state_ back into the controls,
 * deciding what is visible and enabled. After a load the rebuild has to come before refresh,
 * because refresh uses controls that the rebuild makes. Buttons start the coroutines of the page
 * through run, with a label for each.
 */
#include "ui/pages/service/SrvVisitPage.h"

#include "core/Fmt.h"
#include "core/L.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/DateBox.h"
#include "ui/Desk.h"
#include "ui/EmptyLayout.h"
#include "ui/GlassIcon.h"
#include "ui/Glyph.h"
#include "ui/GreenButton.h"
#include "ui/ListLayout.h"
#include "ui/NumBox.h"
#include "ui/PageHeader.h"
#include "ui/PickBox.h"
#include "ui/RorodCard.h"
#include "ui/SoftButton.h"
#include "ui/StatusChip.h"
#include "ui/TapText.h"
#include "ui/Tick.h"
#include "ui/pages/service/service_ui.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Every label gets this same width, so the contents of the information rows start on one vertical
// line.
constexpr int labelColumn = 88;
// Moves a step's note in from the edge, so that it sits below the step's label and not below its
// tick.
constexpr int stepIndent = 40;

TextBlock *cardTitle(const QString &text)
{
    auto *title = new TextBlock(text, [] { return T::bold(15); });
    title->setMaxLines(1);
    title->setElide(true);
    return title;
}

// The id becomes the object name, by which the note can be found in the widget tree.
IcText *muted(const QString &text, const QString &id)
{
    auto *note = new Caption(text);
    note->setObjectName(id);
    return note;
}

// A card with its bold title line, its controls standing apart by the spacing.
RorodCard *titledCard(const QString &title, int spacing)
{
    auto *card = new RorodCard;
    card->content()->setSpacing(spacing);
    card->content()->addWidget(cardTitle(title));
    return card;
}

// A column in the card for the rows a loaded visit fills.
QVBoxLayout *rowsIn(RorodCard *card, int spacing)
{
    auto *rows = new QWidget;
    card->content()->addWidget(rows);
    return service_ui::column(rows, spacing);
}

// The label is held at the top, so it stays beside the first line when the content takes up
// several. The content gets all the width the label leaves.
QWidget *infoRow(const QString &label, QWidget *content)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *name = new IcText(label, IcText::Look{.style = [] { return T::reg(12, C::muted()); }});
    name->setFixedWidth(labelColumn);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(content, 1);
    return row;
}

// A row of information, or nothing when its text is blank.
void addInfo(QVBoxLayout *rows, const char *label, const std::optional<QString> &text)
{
    // A text of spaces counts as blank too, so no label is left standing without a value.
    if (!text || text->trimmed().isEmpty())
        return;
    auto *content = new IcText(*text, IcText::Look{.style = [] { return T::reg(13.5); }});
    rows->addWidget(infoRow(L::t(label), content));
}

// The layout has no parent yet. The caller must add it to another layout, which then takes
// ownership of it and places its widgets.
QHBoxLayout *row(int spacing = 8)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

}

PageHeader *SrvVisitPage::header(const QString &title)
{
    auto *reload = new GlassIcon(QStringLiteral("⟳"), QStringLiteral("srv.reload"));
    // A tap during a running load starts no second one; _load notes the request and reads once
    // more afterwards.
    connect(reload, &QAbstractButton::clicked, this, [this] { run(_load(), QStringLiteral("SrvVisit.reload")); });
    auto *head =
        new PageHeader({.title = title, .subtitle = L::t("srv.title"), .back = true, .actions = {reload}, .badge = true});
    connect(head, &PageHeader::backClicked, this, [this] { widgets::pop(this); });
    return head;
}

QWidget *SrvVisitPage::body()
{
    auto *content = new QWidget;
    QVBoxLayout *layout = service_ui::column(content, 10, {12, 12, 12, 16});
    // The indicator stands outside cards_, so it can be seen while the cards are still hidden
    // during the first load.
    busy_ = new Busy(28);
    layout->addWidget(busy_, 0, Qt::AlignHCenter);
    cards_ = new QWidget;
    QVBoxLayout *cards = service_ui::column(cards_, 10);
    cards->addWidget(infoCard());
    cards->addWidget(stepsCard());
    cards->addWidget(partsCard());
    cards->addWidget(photosCard());
    cards->addWidget(signCard());
    // The finish card is the one card kept in a member, since refresh shows or hides it as a
    // whole.
    cards->addWidget(finish_ = finishCard());
    layout->addWidget(cards_);
    layout->addStretch(1);
    return list_layout::scrollColumn(QStringLiteral("srv.card"), content);
}

RorodCard *SrvVisitPage::infoCard()
{
    auto *card = new RorodCard;
    card->content()->setSpacing(8);
    QHBoxLayout *top = row(10);
    // The line and the chip start empty: rebuildInfo supplies the line and refresh the status,
    // once a visit has arrived.
    topLine_ = new TextBlock(QString(), [] { return T::bold(15); });
    topLine_->setMaxLines(1);
    topLine_->setElide(true);
    status_ = new StatusChip(QString(), &C::muted, QStringLiteral("srv.status"), 11.5);
    top->addWidget(topLine_, 1);
    top->addWidget(status_, 0, Qt::AlignTop);
    card->content()->addLayout(top);
    infoRows_ = rowsIn(card, 6);
    times_ = muted(QString(), QStringLiteral("srv.times"));
    card->content()->addWidget(times_);
    start_ = new GreenButton(L::t("srv.startBtn"), QStringLiteral("srv.start"));
    connect(start_, &QAbstractButton::clicked, this, [this] { run(_start(), QStringLiteral("SrvVisit.start")); });
    card->content()->addWidget(start_);
    return card;
}

RorodCard *SrvVisitPage::stepsCard()
{
    RorodCard *card = titledCard(L::t("srv.steps"), 8);
    noSteps_ = muted(L::t("srv.noSteps"), QStringLiteral("srv.nosteps"));
    card->content()->addWidget(noSteps_);
    // Only the rows in this column are replaced on a load; the note above and the button below are
    // made once and stay.
    stepRows_ = rowsIn(card, 10);
    saveSteps_ = new BlueButton(L::t("srv.saveSteps"), QStringLiteral("srv.savesteps"), BlueButton::Look{.height = 40});
    connect(saveSteps_, &QAbstractButton::clicked, this,
            [this] { run(_saveSteps(), QStringLiteral("SrvVisit.saveSteps")); });
    card->content()->addWidget(saveSteps_, 0, Qt::AlignLeading);
    return card;
}

RorodCard *SrvVisitPage::partsCard()
{
    RorodCard *card = titledCard(L::t("srv.parts"), 8);
    noParts_ = muted(L::t("srv.noParts"), QStringLiteral("srv.noparts"));
    card->content()->addWidget(noParts_);
    partRows_ = rowsIn(card, 8);
    // The entry form stands outside partRows_, so rebuilding the parts leaves half-typed values
    // alone.
    card->content()->addWidget(entry_ = partEntry());
    return card;
}

QWidget *SrvVisitPage::partEntry()
{
    auto *entry = new QWidget;
    QVBoxLayout *layout = service_ui::column(entry, 8);
    QHBoxLayout *fields = row();
    partCode_ = new BoxRorod(QStringLiteral("srv.partcode"), {.hint = L::t("srv.partCode"), .height = 40});
    partQty_ = new NumBox(QStringLiteral("srv.partqty"), {.width = 84, .hint = L::t("srv.partQty")});
    partPrice_ = new NumBox(QStringLiteral("srv.partprice"), {.width = 96, .hint = L::t("srv.partPrice")});
    // Each edit goes into state_ at once. refresh writes these values back into the fields, so an
    // edit missing from state_ would be overwritten by the older text.
    connect(partCode_, &BoxRorod::edited, this, [this](const QString &text) { state_.partCode = text; });
    connect(partQty_, &NumBox::edited, this, [this](const QString &text) { state_.partQty = text; });
    connect(partPrice_, &NumBox::edited, this, [this](const QString &text) { state_.partPrice = text; });
    fields->addWidget(partCode_, 1);
    fields->addWidget(partQty_);
    fields->addWidget(partPrice_);
    layout->addLayout(fields);

    QHBoxLayout *charge = row();
    charge_ = new Tick(false, QStringLiteral("srv.partcharge"));
    connect(charge_, &QAbstractButton::toggled, this, [this](bool on) { state_.chargeable = on; });
    auto *label = new TapText(L::t("srv.partCharge"), IcText::Look{.style = [] { return T::reg(13.5); }},
                              QStringLiteral("srv.partchargelabel"));
    // The label only toggles the tick. The tick's own signal then updates state_, so both ways of
    // tapping take the same path.
    connect(label, &TapText::tapped, charge_, &QAbstractButton::toggle);
    addPart_ = new BlueButton(L::t("srv.partAdd"), QStringLiteral("srv.addpart"), BlueButton::Look{.height = 40});
    connect(addPart_, &QAbstractButton::clicked, this, [this] { run(_addPart(), QStringLiteral("SrvVisit.addPart")); });
    charge->addWidget(charge_, 0, Qt::AlignVCenter);
    charge->addWidget(label, 1, Qt::AlignVCenter);
    charge->addWidget(addPart_);
    layout->addLayout(charge);
    return entry;
}

RorodCard *SrvVisitPage::photosCard()
{
    RorodCard *card = titledCard(L::t("srv.photos"), 8);
    photoCount_ = muted(QString(), QStringLiteral("srv.photocount"));
    card->content()->addWidget(photoCount_);
    photoRows_ = rowsIn(card, 4);
    photoButtons_ = new QWidget;
    auto *buttons = new QHBoxLayout(photoButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    camera_ = new SoftButton(L::t("srv.photoCam"), QStringLiteral("srv.cam"));
    gallery_ = new SoftButton(L::t("srv.photoPick"), QStringLiteral("srv.gal"));
    connect(camera_, &QAbstractButton::clicked, this, [this] { run(_camera(), QStringLiteral("SrvVisit.camera")); });
    connect(gallery_, &QAbstractButton::clicked, this, [this] { run(_gallery(), QStringLiteral("SrvVisit.gallery")); });
    // Equal stretch and an expanding width make the two buttons share the row evenly.
    for (KitButton *button : {camera_, gallery_}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    card->content()->addWidget(photoButtons_);
    return card;
}

RorodCard *SrvVisitPage::signCard()
{
    RorodCard *card = titledCard(L::t("srv.sign"), 8);
    signState_ = new IcText(QString());
    signState_->setObjectName(QStringLiteral("srv.signstate"));
    card->content()->addWidget(signState_);
    signButton_ = new SoftButton(L::t("srv.signBtn"), QStringLiteral("srv.signbtn"));
    connect(signButton_, &QAbstractButton::clicked, this, [this] { run(_sign(), QStringLiteral("SrvVisit.sign")); });
    card->content()->addWidget(signButton_, 0, Qt::AlignLeading);
    return card;
}

RorodCard *SrvVisitPage::finishCard()
{
    RorodCard *card = titledCard(L::t("srv.finish"), 10);
    // The -1 is just a starting value; refresh sets the selection from state_.resultIndex.
    result_ = new PickBox(SrvVisitPageState::resultNames(), -1, QStringLiteral("srv.result"), L::t("srv.result"));
    connect(result_, &PickBox::picked, this, [this](int index) {
        state_.resultIndex = index;
        // The chosen result decides whether the department, the next date and the hints are shown,
        // so the card is refreshed at once.
        refresh();
    });
    card->content()->addWidget(result_);
    // An empty slot keeps the place between the result and the date for the department picker,
    // which rebuildDepts makes anew with each loaded visit.
    deptSlot_ = new QVBoxLayout;
    deptSlot_->setContentsMargins(0, 0, 0, 0);
    card->content()->addLayout(deptSlot_);

    nextRow_ = new QWidget;
    auto *next = new QHBoxLayout(nextRow_);
    next->setContentsMargins(0, 0, 0, 0);
    next->setSpacing(10);
    next_ = new DateBox(state_.nextDate.date(), QStringLiteral("srv.next"));
    // The box picks a day only, so the time of day is kept: 2 May 09:30 with 5 May picked becomes
    // 5 May 09:30.
    connect(next_, &DateBox::picked, this,
            [this](const QDate &date) { state_.nextDate = QDateTime(date, state_.nextDate.time()); });
    next->addWidget(new IcText(L::t("srv.nextDate"), IcText::Look{.style = [] { return T::reg(13.5); }}), 1);
    next->addWidget(next_, 1);
    card->content()->addWidget(nextRow_);

    finishNote_ = new BoxRorod(QStringLiteral("srv.finnote"), {.hint = L::t("srv.noteLbl"), .height = 70, .maxLines = 3});
    connect(finishNote_, &BoxRorod::edited, this, [this](const QString &text) { state_.finishNote = text; });
    card->content()->addWidget(finishNote_);
    hints_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(12.5, C::amber()); }});
    hints_->setObjectName(QStringLiteral("srv.reqhint"));
    card->content()->addWidget(hints_);
    finishButton_ = new GreenButton(L::t("srv.finishBtn"), QStringLiteral("srv.finishbtn"));
    connect(finishButton_, &QAbstractButton::clicked, this,
            [this] { run(_finish(), QStringLiteral("SrvVisit.finish")); });
    card->content()->addWidget(finishButton_);
    return card;
}

// Needs a loaded visit, since the methods called here read state_.visit without testing it. The
// new controls get their enabled and visible state only from the refresh that must follow.
void SrvVisitPage::rebuildVisit()
{
    rebuildInfo();
    rebuildSteps();
    rebuildParts();
    rebuildPhotos();
    rebuildDepts();
}

void SrvVisitPage::rebuildInfo()
{
    const SrvVisitInfo &visit = *state_.visit;
    topLine_->setText(state_.topLine());
    // The old rows go first, or each reload would add a second set below them.
    emptyLayout(infoRows_);
    const QString plan = state_.planText();
    addInfo(infoRows_, "srv.plan", plan);
    addInfo(infoRows_, "srv.site", visit.siteName());
    addInfo(infoRows_, "srv.device", SrvVisitPageState::join({visit.devName(), visit.modelName()}));
    addInfo(infoRows_, "srv.serial", visit.serialNo());
    addInfo(infoRows_, "srv.contract", visit.conNo());
    addInfo(infoRows_, "srv.contact", visit.contact());
    addInfo(infoRows_, "srv.address", visit.address());
    // The phone row is built by hand because its text can be tapped to dial. A number that is
    // empty after trimming gets no row, as with the other fields.
    const QString phone = visit.phone().value_or(QString()).trimmed();
    if (!phone.isEmpty()) {
        auto *dial =
            new TapText(QStringLiteral("📞 ") + phone,
                        IcText::Look{.style = [] { return T::bold(13.5, C::accent()); }, .direction = Qt::LeftToRight},
                        QStringLiteral("srv.phone"));
        // The number itself reads left to right in every language, but it should start at the
        // page's leading edge. AlignAbsolute stops Qt from mirroring the side, so the side is
        // chosen here: right in a right-to-left page, otherwise left.
        dial->setAlignment(Qt::AlignAbsolute | (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        // The handler keeps its own copy of the number, because it runs long after this method has
        // returned.
        connect(dial, &TapText::tapped, this,
                [this, phone] { run(Desk::dial(QPointer<QWidget>(this), phone), QStringLiteral("SrvVisit.dial")); });
        infoRows_->addWidget(infoRow(L::t("cust.colMobile"), dial));
    }
    addInfo(infoRows_, "srv.note", visit.note());
    times_->setSource(state_.timesText());
}

void SrvVisitPage::rebuildSteps()
{
    emptyLayout(stepRows_);
    // The three lists point to controls of the rows just removed, and refresh walks them, so they
    // are emptied together with the layout.
    ticks_.clear();
    stepLabels_.clear();
    stepNotes_.clear();
    for (qsizetype i = 0; i < state_.steps.size(); ++i) {
        const SrvVisitPageState::StepUi &step = state_.steps[i];
        // The index ends the object names, so the first step has srv.step.0, srv.steplabel.0 and
        // srv.stepnote.0.
        const QString n = QString::number(i);
        auto *line = row(10);
        auto *tick = new Tick(step.done, QStringLiteral("srv.step.") + n);
        // The handler keeps the index and not a reference to the step, because a load can replace
        // the list. The bounds test covers a row that outlives its step: with 2 steps left, a
        // signal from row 2 changes nothing.
        connect(tick, &QAbstractButton::toggled, this, [this, i](bool on) {
            if (i < state_.steps.size())
                state_.steps[i].done = on;
        });
        auto *label = new TapText(SrvVisitPageState::stepLabel(step),
                                  IcText::Look{.style = [] { return T::semi(C::ink(), 13.5); }},
                                  QStringLiteral("srv.steplabel.") + n);
        connect(label, &TapText::tapped, tick, &QAbstractButton::toggle);
        line->addWidget(tick, 0, Qt::AlignTop);
        line->addWidget(label, 1);
        if (step.row.needPhoto()) {
            auto *needs = new IcText(QStringLiteral("📷 ") + Glyph::plain(L::t("srv.needPhoto")),
                                     IcText::Look{.style = [] { return T::reg(12.5, C::amber()); }});
            line->addWidget(needs, 0, Qt::AlignTop);
        }
        stepRows_->addLayout(line);
        auto *noteLine = row(0);
        noteLine->addSpacing(stepIndent);
        auto *note = new BoxRorod(QStringLiteral("srv.stepnote.") + n, {.hint = L::t("srv.note"), .height = 40});
        // The saved note is set before the signal is connected, so filling the field is not taken
        // for an edit by the user.
        note->setText(step.note);
        connect(note, &BoxRorod::edited, this, [this, i](const QString &text) {
            if (i < state_.steps.size())
                state_.steps[i].note = text;
        });
        noteLine->addWidget(note, 1);
        stepRows_->addLayout(noteLine);
        // One entry goes into each list per step, so the same index means the same step in all
        // three; refresh depends on that.
        ticks_.append(tick);
        stepLabels_.append(label);
        stepNotes_.append(note);
    }
}

void SrvVisitPage::rebuildParts()
{
    emptyLayout(partRows_);
    deleteParts_.clear();
    for (const SrvPartRow &part : state_.visit->parts()) {
        auto *line = row(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name =
            new TextBlock(SrvVisitPageState::join({part.code(), part.itemName()}), [] { return T::bold(13.5); });
        name->setMaxLines(1);
        name->setElide(true);
        QString amounts = Fmt::upTo(part.qty()) + QStringLiteral(" × ") + Fmt::upTo(part.price());
        if (part.chargeable())
            amounts += QStringLiteral("  ·  ") + L::t("srv.partCharge");
        texts->addWidget(name);
        texts->addWidget(new Caption(amounts));
        line->addLayout(texts, 1);
        // Deleting needs the part's id, so a part whose id is 0 or below gets no button.
        // deleteParts_ can therefore be shorter than the list of parts and must not be indexed by
        // part.
        if (part.vpID() > 0) {
            const qint64 vp = part.vpID();
            auto *remove =
                new SoftButton(QString(), QStringLiteral("srv.delpart.") + QString::number(vp),
                               SoftButton::Look{.icon = Sym::close, .width = 34, .height = 34, .danger = true});
            // The id is captured by value, as the loop's part is gone by the time the button is
            // clicked.
            connect(remove, &QAbstractButton::clicked, this,
                    [this, vp] { run(_deletePart(vp), QStringLiteral("SrvVisit.deletePart")); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
            deleteParts_.append(remove);
        }
        partRows_->addLayout(line);
    }
}

void SrvVisitPage::rebuildPhotos()
{
    emptyLayout(photoRows_);
    // One list serves both the rows and the count, so the number shown matches the rows. With no
    // photos the count still appears, as 0.
    const QList<SrvPhotoRow> photos = state_.visit->photos();
    for (const SrvPhotoRow &photo : photos) {
        auto *line = new IcText(QStringLiteral("🖼 ") + SrvVisitPageState::join({photo.fileName(), photo.dt()}),
                                IcText::Look{.style = [] { return T::reg(12, C::muted()); }, .maxLines = 1});
        photoRows_->addWidget(line);
    }
    photoCount_->setSource(L::f(QStringLiteral("srv.photoCount"), {photos.size()}));
}

void SrvVisitPage::rebuildDepts()
{
    emptyLayout(deptSlot_);
    QStringList names;
    // A department without text still adds an empty name. Skipping it would shift the later ones:
    // of three with the second unnamed, picking the third must give index 2.
    for (const SrvDeptItem &dept : state_.depts)
        names << dept.text().value_or(QString());
    // The picker starts with the index held in state_. Whether it shows at all is settled by
    // refresh, which has to run after this.
    dept_ = new PickBox(names, state_.deptIndex, QStringLiteral("srv.dept"), L::t("srv.dept"));
    connect(dept_, &PickBox::picked, this, [this](int index) { state_.deptIndex = index; });
    deptSlot_->addWidget(dept_);
}

// Can be called at any time once the body exists, as it only copies state_ into the controls.
// Being allowed to edit mostly decides what is visible, and a running action what is enabled.
void SrvVisitPage::refresh()
{
    busy_->setVisible(state_.busy);
    cards_->setVisible(state_.visit.has_value());
    // Before the first visit there is nothing to show, and dept_ is still null, so the lines below
    // must not be reached.
    if (!state_.visit)
        return;
    const bool editable = state_.editable();
    // While one action is being sent, the buttons that send the others are disabled too, not just
    // the one tapped.
    const bool idle = !state_.sending;
    const qint64 status = state_.status();

    status_->setText(L::t(SrvVisitPageState::statusKey(status)));
    status_->setColor([status] { return service_ui::srvStatusColor(status); });
    // Starting is offered in states 0 and 1 only; in any other the button is hidden.
    start_->setVisible(status == 0 || status == 1);
    start_->setEnabled(idle);

    noSteps_->setVisible(state_.steps.isEmpty());
    // Step rows stay visible when the visit can't be edited, so that what was done can still be
    // read; they are merely disabled.
    for (qsizetype i = 0; i < ticks_.size(); ++i) {
        ticks_[i]->setEnabled(editable);
        stepLabels_[i]->setEnabled(editable);
        stepNotes_[i]->setEnabled(editable);
    }
    saveSteps_->setVisible(editable && !state_.steps.isEmpty());
    saveSteps_->setEnabled(idle);

    noParts_->setVisible(state_.visit->parts().isEmpty());
    for (KitButton *remove : deleteParts_)
        remove->setVisible(editable);
    entry_->setVisible(editable);
    // This is how the form empties after a part is added: _addPart clears the values in state_,
    // and here they reach the fields.
    partCode_->setText(state_.partCode);
    partQty_->setText(state_.partQty);
    partPrice_->setText(state_.partPrice);
    charge_->setChecked(state_.chargeable);
    addPart_->setEnabled(idle);

    photoButtons_->setVisible(editable);
    camera_->setEnabled(idle);
    gallery_->setEnabled(idle);

    const bool signedAlready = state_.visit->hasSign();
    signState_->setSource(signedAlready ? L::t("srv.signDone") : L::t("srv.signHint"));
    // The style function holds its own copy of the flag, not a reference to this method's local
    // variable.
    signState_->setStyle([signedAlready] { return T::reg(13, signedAlready ? C::success() : C::muted()); });
    signButton_->setVisible(editable);
    signButton_->setEnabled(idle);

    finish_->setVisible(state_.finishable());
    result_->setSelected(state_.resultIndex);
    // Result 3 brings up the department and result 4 the next date. With any other result both
    // stay hidden, though their values remain in state_.
    dept_->setVisible(state_.result() == 3);
    dept_->setSelected(state_.deptIndex);
    nextRow_->setVisible(state_.result() == 4);
    next_->setDate(state_.nextDate.date());
    finishNote_->setText(state_.finishNote);
    // The state gives text keys, which are translated and shown one to a line. With no hints the
    // label is hidden and takes no room.
    QStringList hints;
    for (const QString &key : state_.finishHints())
        hints << L::t(key);
    hints_->setSource(hints.join(u'\n'));
    hints_->setVisible(!hints.isEmpty());
    // Open hints don't disable the button: a tap is then answered by _finish, which shows the
    // reason when state_ refuses.
    finishButton_->setEnabled(idle);
}
