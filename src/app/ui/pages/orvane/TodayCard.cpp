/*
 * Builds three tally tiles, a status line and a bar for queued operations, then keeps the tiles in
 * step with the store. Each change signal starts _load(), which reads today's tally into tally_
 * and lets showTally() write it into labels found by object name. The pending count and the status
 * come from outside through setPending() and setStatus(), and the bar's button only emits
 * syncNow().
 */
#include "ui/pages/orvane/TodayCard.h"

#include "core/Crash.h"
#include "core/Fmt.h"
#include "core/L.h"
#include "data/OrvaneStore.h"
#include "ui/SoftButton.h"
#include "ui/pages/orvane/CardParts.h"
#include "ui/pages/orvane/OrvaneJobs.h"
#include "ui_kit/C.h"
#include "ui_kit/Cat.h"
#include "ui_kit/PicColors.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

TodayCard::TodayCard(QWidget *parent)
    : CoatCard({.id = QStringLiteral("oh.today"), .padding = QMargins(14, 12, 14, 14), .radius = 18, .shadow = true},
               parent)
{
    content()->setSpacing(10);
    content()->addWidget(headRow());
    auto *stats = new QHBoxLayout;
    stats->setSpacing(8);
    stats->addWidget(stat(QStringLiteral("oh.t.sale"), OJob::sale), 1);
    stats->addWidget(stat(QStringLiteral("oh.t.take"), OJob::take), 1);
    stats->addWidget(stat(QStringLiteral("oh.t.visit"), OJob::visit), 1);
    content()->addLayout(stats);
    // Starts hidden and empty, so it takes no room until setStatus() gets a text.
    status_ = TextBlock::oneLine(QString(), [] { return T::reg(12, C::muted()); });
    status_->setObjectName(QStringLiteral("oh.warm"));
    status_->hide();
    content()->addWidget(status_);
    content()->addWidget(pendingBar());
    connect(OrvaneStore::changed(), &IntNotifier::changed, this,
            [this] { Crash::run(_load(), QStringLiteral("TodayCard.load")); });
    // Must follow the tiles, whose labels it looks up; it fills them from the initial tally_ until
    // the first load answers.
    showTally();
    Crash::run(_load(), QStringLiteral("TodayCard.load"));
}

QWidget *TodayCard::headRow()
{
    auto *box = new QWidget;
    QHBoxLayout *row = card_parts::head(Sym::today, L::t("oh.today"));
    auto *note = new TextBlock(L::t("oh.fromDevice"), [] { return T::reg(11.5, C::muted()); });
    note->setMaxLines(1);
    row->addWidget(note, 0, Qt::AlignVCenter);
    box->setLayout(row);
    return box;
}

// The count and sum are filled by showTally; every tile keeps a sum line, blank for visits.
QWidget *TodayCard::stat(const QString &key, OJob job)
{
    const QelJob look = OrvaneJobs::look(job);
    // Copied out so that the colour functions below hold a plain number: they may be called after
    // this method has returned, when look is gone.
    const int cat = look.category;
    auto *tile = new CoatCard({.id = key,
                               .padding = QMargins(10, 9, 10, 9),
                               .fill = [cat] { return Cat::soft(cat); },
                               .borderWidth = 0,
                               .radius = 14});
    tile->content()->setSpacing(2);
    auto *name = TextBlock::oneLine(OrvaneJobs::title(job), [cat] { return T::semi(PicColors::of(cat), 12); });
    name->setIcon(look.glyph);
    tile->content()->addWidget(name);
    auto *count = TextBlock::oneLine(QStringLiteral("0"), [] { return T::bold(22); });
    // showTally() finds the label by this name, so the suffixes .n and .sum must be the same in
    // both places.
    count->setObjectName(key + QStringLiteral(".n"));
    tile->content()->addWidget(count);
    auto *sum = TextBlock::oneLine(QStringLiteral(" "), [] { return T::reg(12, C::muted()); });
    sum->setObjectName(key + QStringLiteral(".sum"));
    // Keeps the sign and digits in order when the interface runs right to left.
    sum->setTextDirection(Qt::LeftToRight);
    tile->content()->addWidget(sum);
    return tile;
}

QWidget *TodayCard::pendingBar()
{
    auto *bar = new CoatCard({.id = QStringLiteral("oh.pending"),
                              .padding = QMargins(12, 6, 8, 6),
                              .fill = &C::amberSoft,
                              .borderWidth = 0,
                              .radius = 12});
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    pendingText_ = TextBlock::oneLine(QString(), [] { return T::semi(C::amber(), 13); });
    pendingText_->setIcon(Sym::sync);
    row->addWidget(pendingText_, 1, Qt::AlignVCenter);
    auto *sync = new SoftButton(L::t("main.syncNow"), QStringLiteral("oh.syncnow"), SoftButton::Look{.height = 32});
    connect(sync, &QAbstractButton::clicked, this, &TodayCard::syncNow);
    row->addWidget(sync, 0, Qt::AlignVCenter);
    bar->content()->addLayout(row);
    bar->hide();
    pendingBar_ = bar;
    return bar;
}

void TodayCard::setPending(qint64 pending)
{
    // Zero or a negative count hides the bar, though its text is still set.
    pendingBar_->setVisible(pending > 0);
    pendingText_->setText(L::f(QStringLiteral("main.pendingBar"), {pending}));
}

void TodayCard::setStatus(const std::optional<QString> &status)
{
    // An empty text counts as no status and hides the line too.
    status_->setVisible(status && !status->isEmpty());
    status_->setText(status.value_or(QString()));
}

void TodayCard::showTally()
{
    // The keys must be those the constructor passed to stat(), since each label found is used
    // without a null check. Visits have no sum, and the single space written instead keeps their
    // line as high as the others.
    const struct {
        const char *key;
        qint64 count;
        std::optional<double> sum;
    } stats[] = {{"oh.t.sale", tally_.s, tally_.ss}, {"oh.t.take", tally_.t, tally_.ts}, {"oh.t.visit", tally_.v, {}}};
    for (const auto &s : stats) {
        const QString key = QString::fromLatin1(s.key);
        findChild<TextBlock *>(key + QStringLiteral(".n"))->setText(QString::number(s.count));
        findChild<TextBlock *>(key + QStringLiteral(".sum"))->setText(s.sum ? Fmt::n(*s.sum) : QStringLiteral(" "));
    }
}

// A failed read keeps what the card showed; the error is not the card's to handle.
QCoro::Task<> TodayCard::_load()
{
    QPointer<TodayCard> alive(this);
    // Marks this read as the newest. If a change arrives while read 1 waits, read 2 raises
    // loadGen_ to 2, and read 1 then finds 1 != 2 and drops its answer.
    const int generation = ++loadGen_;
    const DayTally tally = co_await OrvaneStore::today();
    // alive is tested first: the card may have been destroyed during the wait, and loadGen_ is one
    // of its members.
    if (!alive || generation != loadGen_)
        co_return;
    tally_ = tally;
    showTally();
}
