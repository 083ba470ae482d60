/*
 * Builds the settings page from cards bound to one SettingsState and keeps the two in step. A
 * control's signal stores its value in state_, which is then marked as changed, and refresh()
 * writes the whole state back into the widgets. The coroutines do the slow work: listing the
 * printers, printing a test receipt and asking before leaving. Those that touch the page after a
 * co_await hold a QPointer to it, because it may be destroyed while they are suspended. The saved
 * settings must be read before the body is built, and body and foot must both exist before the
 * first refresh().
 */
#include "ui/pages/shell/SettingsPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "print/PrinterSettings.h"
#include "print/Printers.h"
#include "print/SpoolError.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/Busy.h"
#include "ui/Caption.h"
#include "ui/ErrorText.h"
#include "ui/GhostButton.h"
#include "ui/GlassIcon.h"
#include "ui/IcText.h"
#include "ui/PageHeader.h"
#include "ui/PickBox.h"
#include "ui/RorodCard.h"
#include "ui/Stepper.h"
#include "ui/SwitchBox.h"
#include "ui/pages/shell/PrinterRow.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/F.h"
#include "ui_kit/QelTheme.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString settingsTask = QStringLiteral("settings");
// Used only in the widget id of the system row; the state marks that choice with an empty
// printerId instead.
const QString noPrinterId = QStringLiteral("sys");

// The foot's ground: the header band's gradient.
class BandBar : public QWidget {
public:
    BandBar()
    {
        setAutoFillBackground(false);
        // The gradient is painted by hand, so a theme change has to ask for a repaint.
        QelTheme::follow(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), F::band(rect(), layoutDirection()));
    }
};

IcText *heading(const QString &text) { return new IcText(text, IcText::Look{.style = [] { return T::bold(15, C::ink()); }}); }

RorodCard *card(const QString &title)
{
    auto *box = new RorodCard(RorodCard::Shape{.spacing = 10});
    box->content()->addWidget(heading(title));
    return box;
}

// Rethrows the stored exception to sort it by type: a SpoolError gives its own message, anything
// else goes through ErrorText. The pointer must not be null, as std::rethrow_exception requires;
// _testPrint() checks that before calling.
QString failureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SpoolError &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return ErrorText::of(failure);
    }
}

}

SettingsPage::SettingsPage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("set.page"));
    // While this is set, changed() leaves the dirty flag alone; _load() clears it once the
    // printers are listed.
    state_.loading = true;
    // optionsCard() takes the controls' starting values from the state, so this comes before the
    // body.
    state_.readSaved();

    auto *refreshIcon = new GlassIcon(QString(), QStringLiteral("set.refresh"), GlassIcon::Look{.icon = Sym::refresh});
    connect(refreshIcon, &QAbstractButton::clicked, this, [this] { Crash::run(_refresh()); });
    QList<QWidget *> actions{refreshIcon};
    auto *header = new PageHeader({.title = L::t("set.title"), .subtitle = L::t("set.sub"), .back = true,
                                   .actions = actions, .badge = true});
    connect(header, &PageHeader::backClicked, this, &SettingsPage::back);
    setHeader(header);
    // The foot, the first refresh() and the load follow only a body that was built, since
    // refresh() writes to its widgets.
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    setFoot(buildFoot());
    // Shows the saved values at once; the printer list follows when _load() has read it.
    refresh();
    Crash::act(_load(), settingsTask);
}

void SettingsPage::back() { Crash::act(_back(), settingsTask); }

// Stacks the cards in one scrolling column. The stretch at the end takes up spare height, so the
// cards keep their own height at the top.
QWidget *SettingsPage::buildBody()
{
    auto *column = new QWidget;
    column->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    for (QWidget *part : {currentCard(), printerCard(), sheetCard(), optionsCard(), scannerCard()})
        layout->addWidget(part);
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("set.list"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(column);

    // The spinner shares the list's cell, so it stands over the list.
    auto *body = new QWidget;
    auto *stack = new QGridLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    busy_ = new Busy(28);
    stack->addWidget(scroll, 0, 0);
    stack->addWidget(busy_, 0, 0, Qt::AlignCenter);
    return body;
}

QWidget *SettingsPage::buildFoot()
{
    auto *bar = new BandBar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    // The text starts empty and is filled by refresh() from the state's status, which is set only
    // while there are unsaved changes.
    status_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(12, C::onDeepMuted()); }, .maxLines = 1,
                                                 .ellipsis = true});
    status_->setObjectName(QStringLiteral("set.dirty"));
    save_ = new BlueButton(L::t("set.save"), QStringLiteral("set.save"),
                           BlueButton::Look{.fontSize = 15, .fill = &C::success, .ink = &C::white});
    connect(save_, &QAbstractButton::clicked, this, [this] { Crash::act(_save(), settingsTask); });
    row->addWidget(status_, 1, Qt::AlignVCenter);
    row->addWidget(save_);
    return bar;
}

// The name and kind labels start empty, and refresh() fills them and decides whether the test
// button is enabled.
QWidget *SettingsPage::currentCard()
{
    RorodCard *box = card(L::t("set.current"));
    curName_ = new IcText(QString(), IcText::Look{.style = [] { return T::reg(14, C::ink()); }});
    curName_->setObjectName(QStringLiteral("set.curName"));
    curKind_ = new Caption(QString());
    curKind_->setObjectName(QStringLiteral("set.curKind"));
    test_ = new GhostButton(L::t("set.test"), QStringLiteral("set.test"), GhostButton::Look{.fullWidth = true});
    connect(test_, &QAbstractButton::clicked, this, [this] { Crash::act(_testPrint(), settingsTask); });
    box->content()->addWidget(curName_);
    box->content()->addWidget(curKind_);
    box->content()->addWidget(test_);
    return box;
}

QWidget *SettingsPage::printerCard()
{
    RorodCard *box = card(L::t("win.listTitle"));
    // Stays empty here; showPrinterRows() fills this layout and replaces its rows after each new
    // listing.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(8);
    box->content()->addLayout(rows_);
    listHint_ = new Caption(QString());
    listHint_->setObjectName(QStringLiteral("set.listHint"));
    box->content()->addWidget(listHint_);
    return box;
}

QWidget *SettingsPage::sheetCard()
{
    RorodCard *box = card(L::t("win.a4Title"));
    // Starts without entries or a selection; showSheetEntries() supplies both.
    sheet_ = new PickBox({}, -1, QStringLiteral("set.sheet"));
    connect(sheet_, &PickBox::picked, this, [this](int index) {
        // The index refers to sheetShown_, the entries last put into the box, so it is checked
        // against that list and looked up there.
        if (index < 0 || index >= sheetShown_.size())
            return;
        state_.sheetPrinter = sheetShown_[index].value;
        edited();
    });
    box->content()->addWidget(sheet_);
    box->content()->addWidget(new Caption(L::t("win.a4Hint")));
    return box;
}

QWidget *SettingsPage::optionsCard()
{
    RorodCard *box = card(L::t("set.opts"));
    // Turns the width in dots into an index: 576 gives 1, the 80 mm entry, and any other width
    // gives 0, the 58 mm entry.
    const int wide = state_.width == SettingsState::wideDots ? 1 : 0;
    paper_ = choice({L::t("prn.paper58"), L::t("prn.paper80")}, wide, QStringLiteral("set.paper"));
    connect(paper_, &PickBox::picked, this, [this](int index) {
        state_.width = index == 1 ? SettingsState::wideDots : SettingsState::narrowDots;
        edited();
    });
    copies_ = new Stepper(state_.copies, SettingsState::minCopies, SettingsState::maxCopies, QStringLiteral("set.copies"));
    connect(copies_, &Stepper::stepped, this, [this](int value) {
        state_.copies = std::clamp(value, SettingsState::minCopies, SettingsState::maxCopies);
        edited();
    });
    feed_ = new Stepper(state_.feed, SettingsState::minFeed, SettingsState::maxFeed, QStringLiteral("set.feed"));
    connect(feed_, &Stepper::stepped, this, [this](int value) {
        // Unlike the other handlers this one skips edited(), because setFeed() clamps the value,
        // remembers that the user set it and calls changed() itself.
        state_.setFeed(value);
        refresh();
    });
    cut_ = new SwitchBox(QStringLiteral("set.cut"), state_.cut);
    connect(cut_, &QAbstractButton::clicked, this, [this](bool on) {
        state_.cut = on;
        edited();
    });
    // The comparison doubles as the index: true selects entry 1, false entry 0.
    raster_ = choice({L::t("prn.rasterModern"), L::t("prn.rasterCompat")}, state_.raster == 1,
                     QStringLiteral("set.raster"));
    connect(raster_, &PickBox::picked, this, [this](int index) {
        state_.raster = index == 1 ? 1 : 0;
        edited();
    });
    direct_ = new SwitchBox(QStringLiteral("set.direct"), state_.direct);
    connect(direct_, &QAbstractButton::clicked, this, [this](bool on) {
        state_.direct = on;
        edited();
    });
    footer_ = new BoxRorod(QStringLiteral("set.footer"),
                           BoxRorod::Look{.keyboard = Keyboard::multiline, .height = 96, .maxLines = 3});
    footer_->setText(state_.footer);
    connect(footer_, &BoxRorod::edited, this, [this](const QString &text) {
        state_.footer = text;
        edited();
    });

    QVBoxLayout *content = box->content();
    content->addWidget(optionRow(L::t("set.paper"), paper_));
    content->addWidget(optionRow(L::t("set.copies"), copies_));
    content->addWidget(optionRow(L::t("set.feed"), feed_));
    content->addWidget(optionRow(L::t("set.cut"), cut_));
    content->addWidget(optionRow(L::t("win.raster"), raster_));
    content->addWidget(optionRow(L::t("set.direct"), direct_));
    content->addSpacing(6);
    content->addWidget(new IcText(L::t("set.footer"), IcText::Look{.style = [] { return T::reg(13.5, C::ink()); }}));
    content->addWidget(footer_);
    content->addWidget(new Caption(L::t("set.footerHint")));
    return box;
}

QWidget *SettingsPage::scannerCard()
{
    RorodCard *box = card(L::t("win.scanTitle"));
    box->content()->addWidget(new Caption(L::t("win.scanHint")));
    return box;
}

// Puts the label and its control on one line. The label takes all the stretch, which pushes the
// control to the far end, and may wrap to two lines.
QWidget *SettingsPage::optionRow(const QString &label, QWidget *control)
{
    auto *row = new QWidget;
    // One height for every row, whatever its control, so the rows line up evenly.
    row->setMinimumHeight(PickBox::height);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new IcText(label, IcText::Look{.style = [] { return T::reg(13.5, C::ink()); }, .maxLines = 2}), 1,
                    Qt::AlignVCenter);
    line->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

// The fixed width makes the paper and raster boxes equally wide, however long their entries are.
PickBox *SettingsPage::choice(const QStringList &options, int selected, const QString &id)
{
    auto *box = new PickBox(options, selected, id);
    box->setFixedWidth(170);
    return box;
}

// Callers store the new value in state_ first. The refresh() here writes state_ back into the
// controls, so a value not yet stored would be replaced on screen by the old one.
void SettingsPage::edited()
{
    state_.changed();
    refresh();
}

// Copies the state into the widgets, never the other way, and is cheap enough to run after every
// change because the two lists are rebuilt only when they differ. The switches are connected to
// clicked, which Qt does not emit for setChecked(), so setting them here does not come back as an
// edit.
void SettingsPage::refresh()
{
    const SettingsState &s = state_;
    curName_->setSource(s.curName());
    curKind_->setSource(s.curKind());
    test_->setEnabled(s.mayTest());
    showPrinterRows();
    listHint_->setSource(s.listHint);
    showSheetEntries();
    paper_->setSelected(s.width == SettingsState::wideDots ? 1 : 0);
    copies_->setValue(s.copies);
    feed_->setValue(s.feed);
    cut_->setChecked(s.cut);
    raster_->setSelected(s.raster == 1 ? 1 : 0);
    direct_->setChecked(s.direct);
    footer_->setText(s.footer);
    busy_->setVisible(s.busy);
    // Raises the spinner above the scroll area that shares its grid cell.
    if (s.busy)
        busy_->raise();
    status_->setSource(s.status.value_or(QString()));
    save_->setEnabled(s.dirty);
}

// Rebuilds the rows only when listing_ has moved on, and otherwise just updates the selection. The
// counters start at 0 and -1, so the first refresh() already builds the system row, before any
// printer is known. A click on a row leads back here through refresh(); as the listing is
// unchanged then, the row that is still emitting its signal is not deleted.
void SettingsPage::showPrinterRows()
{
    if (rowsShown_ != listing_) {
        rowsShown_ = listing_;
        qDeleteAll(printerRows_);
        printerRows_.clear();
        for (const PrinterInfo &p : state_.printers)
            printerRows_ << new PrinterRow(p.name, L::t(p.isDefault ? "win.kindDefault" : "win.kindRow"),
                                           QStringLiteral("set.prn.") + p.id);
        // The system row comes last, at index printers.size(). With three printers it is row 3,
        // and the bounds checks below give it an empty id.
        printerRows_ << new PrinterRow(L::t("win.sysRow"), L::t("win.kindSys"), QStringLiteral("set.prn.") + noPrinterId);
        for (int i = 0; i < printerRows_.size(); ++i) {
            PrinterRow *row = printerRows_[i];
            const QString id = i < state_.printers.size() ? state_.printers[i].id : QString();
            // The id is captured by value, so the handler does not depend on the row's position in
            // the list.
            connect(row, &QAbstractButton::clicked, this, [this, id, row] {
                state_.choose(id, row->title());
                refresh();
            });
            rows_->addWidget(row);
        }
    }
    // Compares each row with the chosen id: an empty printerId selects the system row, and a saved
    // printer that is not in the list leaves every row unselected.
    for (int i = 0; i < printerRows_.size(); ++i) {
        const QString id = i < state_.printers.size() ? state_.printers[i].id : QString();
        printerRows_[i]->setSelected(id == state_.printerId);
    }
}

// Refills the box only if a label or value differs from what it shows, so an edit elsewhere on the
// page does not clear and rebuild it. sheetShown_ is updated together with the box, which keeps
// picked indexes valid.
void SettingsPage::showSheetEntries()
{
    const QList<SheetEntry> entries = state_.sheetEntries();
    const bool same = entries.size() == sheetShown_.size()
        && std::equal(entries.begin(), entries.end(), sheetShown_.begin(), [](const SheetEntry &a, const SheetEntry &b) {
               return a.label == b.label && a.value == b.value;
           });
    if (!same) {
        sheetShown_ = entries;
        QStringList labels;
        for (const SheetEntry &e : entries)
            labels << e.label;
        sheet_->clear();
        sheet_->addItems(labels);
    }
    // Set on every call, because the choice can change while the entries stay the same.
    sheet_->setSelected(state_.sheetIndex());
}

QCoro::Task<> SettingsPage::_load()
{
    QPointer<SettingsPage> alive(this);
    co_await _buildPrinters();
    if (!alive)
        co_return;
    state_.loading = false;
    // The page starts clean: what it shows now is what was read from the store.
    state_.setDirty(false);
    refresh();
}

// Reads the printer list for both _load() and _refresh(). A failure is not caught here and passes
// to the caller, with the previous list still in place.
QCoro::Task<> SettingsPage::_buildPrinters()
{
    QPointer<SettingsPage> alive(this);
    QList<PrinterInfo> listed = co_await Printers::list();
    if (!alive)
        co_return;
    state_.setPrinters(std::move(listed));
    // Must follow setPrinters() and precede refresh(), or the rows would keep showing the old
    // list. Nothing suspends between these three steps, so rows and printers stay aligned by
    // index.
    ++listing_;
    refresh();
}

// Stores and refreshes before the message opens, so Save is already disabled behind it. Nothing
// touches the page after the co_await, so no QPointer is needed.
QCoro::Task<> SettingsPage::_save()
{
    state_.save();
    refresh();
    co_await widgets::showMessage(this, L::t("set.title"), L::t("set.saved"));
}

// Prints with the stored settings, not the working copy. Unsaved changes would therefore be
// missing from the test, so the user is told to save first and nothing is printed.
QCoro::Task<> SettingsPage::_testPrint()
{
    QPointer<SettingsPage> alive(this);
    if (state_.dirty) {
        co_await widgets::showMessage(this, L::t("set.title"), L::t("set.testSaveFirst"));
        co_return;
    }
    // Shows the spinner and, through mayTest(), disables the test button, so a second click cannot
    // start another print.
    state_.busy = true;
    refresh();
    const QString id = PrinterSettings::defaultMac();
    const int width = PrinterSettings::widthDots();
    std::exception_ptr failure;
    try {
        co_await Printers::printTest(id, width);
    } catch (...) {
        // The exception is kept for later because C++ does not allow co_await inside a catch
        // block, and the error message has to be awaited. It also lets success and failure share
        // the step that clears busy.
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    state_.busy = false;
    refresh();
    if (failure) {
        const QString said = L::f("set.testFail", {failureText(failure)});
        co_await widgets::showMessage(this, L::t("error"), said);
        co_return;
    }
    const QString sent = L::f("set.testOk", {PrinterSettings::defaultName()});
    co_await widgets::showMessage(this, L::t("set.title"), sent);
}

// Reads the printers again with the spinner showing. The failure is held back until busy is
// cleared and then rethrown to the caller, even if the page is gone by then; the working copy's
// choices are left as they are.
QCoro::Task<> SettingsPage::_refresh()
{
    QPointer<SettingsPage> alive(this);
    state_.busy = true;
    refresh();
    std::exception_ptr failure;
    try {
        co_await _buildPrinters();
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive) {
        state_.busy = false;
        refresh();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Leaves at once when nothing is unsaved. Otherwise the page is popped only if the user agrees and
// it still exists after the question.
QCoro::Task<> SettingsPage::_back()
{
    QPointer<SettingsPage> alive(this);
    if (state_.dirty) {
        const bool leave = co_await widgets::ask(this, L::t("set.title"), L::t("set.leaveDirty"));
        if (!alive || !leave)
            co_return;
    }
    widgets::pop(this);
}
