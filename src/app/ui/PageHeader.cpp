/*
 * Builds the header from one Args value: an optional badge line on top, then a row with the
 * leading control, the back control, the text column and the actions. The constructor does all the
 * placing; afterwards the setters change the texts, and each resize works out the width cap of the
 * actions again. A press of the back control leaves as backClicked().
 */
#include "ui/PageHeader.h"

#include "ui/FitRow.h"
#include "ui/GlassButton.h"
#include "ui/GlassIcon.h"
#include "ui/NetBadge.h"
#include "ui/widgets.h"
#include "ui_kit/C.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const DeepBand::Mark headerMark{120, 30, -24};

}

PageHeader::PageHeader(const Args &args, QWidget *parent)
    : DeepBand(QMargins(12, 10, 12, 12), headerMark, parent),
      title_(new TextBlock(args.title, [] { return T::bold(16, C::onDeep()); }, this)),
      subtitle_(new TextBlock(args.subtitle, [] { return T::reg(12, C::onDeepMuted()); }, this)),
      subtitleRoom_(args.subtitleRoom)
{
    if (args.badge) {
        auto *top = new QHBoxLayout;
        top->setContentsMargins(0, 0, 0, 6);
        badge_ = new NetBadge(this);
        // Equal stretches on both sides of the badge keep it centred at any width.
        top->addStretch();
        top->addWidget(badge_);
        top->addStretch();
        // The badge keeps its place while it shows nothing, so the row never jumps.
        QSizePolicy keep = badge_->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        badge_->setSizePolicy(keep);
        content()->addLayout(top);
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (args.leading)
        row->addWidget(args.leading, 0, Qt::AlignVCenter);
    if (args.back)
        row->addWidget(backControl(args), 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    title_->setMaxLines(2);
    title_->setElide(true);
    subtitle_->setMaxLines(1);
    subtitle_->setElide(true);
    // Inside the header already: shown without a parent it would be a window of its own.
    subtitle_->setVisible(subtitleRoom_ || !args.subtitle.isEmpty());
    // The texts stand on the back control's centre line, however tall the row.
    column->addStretch(1);
    column->addWidget(title_);
    column->addWidget(subtitle_);
    if (args.extra)
        column->addWidget(args.extra);
    column->addStretch(1);
    // The column alone has a stretch factor, so it takes the width that the controls beside it
    // leave over.
    row->addLayout(column, 1);

    if (!args.actions.isEmpty()) {
        actions_ = new FitRow(args.actions);
        row->addWidget(actions_, 0, Qt::AlignVCenter);
    }
    // The row had no parent widget until now; joining the content layout lets Qt reparent what was
    // placed in it, such as the back control and the actions, which are made without a parent.
    content()->addLayout(row);
}

QWidget *PageHeader::backControl(const Args &args)
{
    KitButton *back = nullptr;
    if (args.backLabel.isEmpty())
        back = new GlassIcon(QString(), QStringLiteral("back"), GlassIcon::Look{.icon = widgets::backIcon()});
    else
        back = new GlassButton(args.backLabel, QStringLiteral("back"), GlassButton::Look{.flat = true});
    // Both kinds of back control report through the same signal, so listeners need not know which
    // one was built.
    connect(back, &QAbstractButton::clicked, this, &PageHeader::backClicked);
    return back;
}

void PageHeader::setTitle(const QString &title) { title_->setText(title); }

void PageHeader::setSubtitle(const QString &subtitle)
{
    subtitle_->setText(subtitle);
    // The same rule as in the constructor: an empty subtitle gives up its line unless room was
    // reserved for it.
    subtitle_->setVisible(subtitleRoom_ || !subtitle.isEmpty());
}

QString PageHeader::title() const { return title_->text(); }

void PageHeader::resizeEvent(QResizeEvent *event)
{
    // A header built without actions has no FitRow. The cap is cut down to whole pixels: a width
    // of 375 gives 232.5, so 232.
    if (actions_)
        actions_->setMaximumWidth(int(width() * actionsShare));
    DeepBand::resizeEvent(event);
}
