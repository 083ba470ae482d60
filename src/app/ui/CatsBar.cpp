/*
 * Joins a mode switch with a scrolling row of category chips. The bar keeps no choice of its own:
 * presses go out as signals, and the owner answers by calling setListMode and select. The chips
 * and their ids are kept in two lists with matching positions, which setChips replaces together.
 */
#include "ui/CatsBar.h"

#include "core/L.h"
#include "ui/CatChip.h"
#include "ui/GhostButton.h"

#include <QHBoxLayout>
#include <QScrollArea>

CatsBar::CatsBar(const QString &viewId, int chipsHeight, QWidget *parent)
    : QWidget(parent), view_(new GhostButton(QString(), viewId))
{
    view_->setFixedHeight(34);
    connect(view_, &QAbstractButton::clicked, this, &CatsBar::viewToggled);
    auto *chips = new QWidget;
    chipsRow_ = new QHBoxLayout(chips);
    chipsRow_->setContentsMargins(0, 0, 0, 0);
    chipsRow_->setSpacing(6);
    // This stretch stays behind the chips and takes the spare width, which keeps them together at
    // the leading edge.
    chipsRow_->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(chipsHeight);
    scroll->viewport()->setAutoFillBackground(false);
    chips->setAutoFillBackground(false);
    scroll->setWidget(chips);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(view_);
    line->addWidget(scroll, 1);
}

void CatsBar::setListMode(bool listMode)
{
    const QString label = L::t(listMode ? QStringLiteral("pos.viewPhotos") : QStringLiteral("pos.viewList"));
    if (view_->text() == label)
        return;
    view_->setText(label);
    view_->updateGeometry();
}

void CatsBar::setChips(const QList<Chip> &chips)
{
    QList<qint64> ids;
    for (const Chip &chip : chips)
        ids << chip.id;
    // Ids are compared in order, so the same categories in another order are built anew.
    if (ids == ids_)
        return;
    // Deletion waits for the event loop, so a rebuild started by a chip's own click does not
    // destroy the chip while it is still emitting.
    for (CatChip *chip : std::as_const(chips_))
        chip->deleteLater();
    chips_.clear();
    ids_ = ids;
    for (const Chip &made : chips) {
        // New chips start unselected, so select has to be called after a rebuild.
        auto *chip = new CatChip(made.label, false, made.key);
        connect(chip, &QAbstractButton::clicked, this, [this, id = made.id] { emit picked(id); });
        // The count so far is the position: the third chip goes in at 2. Old chips still awaiting
        // deletion and the stretch are pushed back.
        chipsRow_->insertWidget(int(chips_.size()), chip);
        chips_ << chip;
    }
}

void CatsBar::select(qint64 id)
{
    // An id that no chip has clears the whole selection.
    for (qsizetype i = 0; i < chips_.size(); ++i)
        chips_[i]->setSelected(ids_[i] == id);
}
