/*
 * Shows a failed start as a centred, scrollable column with the error's details and two ways on.
 * retry() runs the function given to the constructor, while repair() hands the same error to the
 * repair dialog. makeColumn() stores both buttons in fields that setBusy() uses, so the body has
 * to be built before either action can run.
 */
#include "ui/pages/shell/StartFailedPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/CentreLayout.h"
#include "ui/DataRepairDialog.h"
#include "ui/DetailsBox.h"
#include "ui/LineButton.h"
#include "ui/PrimaryButton.h"
#include "ui/safety_net.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 460;
constexpr int margin = 24;

TextBlock *centred(const QString &text, StyleRole style, QWidget *parent)
{
    auto *block = new TextBlock(text, std::move(style), parent);
    block->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return block;
}

}

StartFailedPage::StartFailedPage(std::exception_ptr error, Retry retry, QWidget *parent)
    : RorodPage(parent), error_(error), retry_(std::move(retry))
{
    setObjectName(QStringLiteral("start.failed"));
    setRaw(true);
    safety_net::buildBody(this, [this] { return buildBody(); });
}

QWidget *StartFailedPage::buildBody()
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *room = new QWidget;
    // Leaves a margin of 24 on both sides and caps the width at 460: a room 400 wide gives a
    // column of 352, one 1000 wide gives 460.
    new CentreLayout([](int available) { return std::min(available - 2 * margin, columnWidth); }, room);
    auto *middle = new QWidget(room);
    auto *upright = new QVBoxLayout(middle);
    upright->setContentsMargins(0, margin, 0, margin);
    // Equal stretches above and below centre the column vertically; when it is taller than the
    // window they shrink to nothing and the page scrolls.
    upright->addStretch(1);
    upright->addWidget(makeColumn());
    upright->addStretch(1);
    static_cast<CentreLayout *>(room->layout())->setWidget(middle);
    scroll->setWidget(room);
    room->setAutoFillBackground(false);
    return scroll;
}

QWidget *StartFailedPage::makeColumn()
{
    auto *column = new QWidget;
    auto *items = new QVBoxLayout(column);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(14);
    // The symbol is a single UTF-32 code point, so it is converted with a length of 1 rather than
    // read as a terminated string.
    const char32_t symbol = Sym::error;
    items->addWidget(centred(QString::fromUcs4(&symbol, 1), [] { return T::symbol(48, C::danger()); }, column));
    items->addWidget(centred(L::t("err.start"), [] { return T::semi(C::ink(), 18); }, column));
    items->addWidget(centred(L::t("rep.safe"), [] { return T::reg(14, C::muted()); }, column));
    items->addWidget(new DetailsBox(QStringLiteral("start.details"), L::t("more.details"), Crash::describe(error_), column));
    auto *retry = new PrimaryButton(L::t("err.retry"), QStringLiteral("start.retry"), column);
    connect(retry, &QAbstractButton::clicked, this, [this] { Crash::run(this->retry()); });
    items->addWidget(retry);
    auto *repair = new LineButton(L::t("rep.title"), QStringLiteral("start.repair"), column);
    repair->setFixedHeight(44);
    connect(repair, &QAbstractButton::clicked, this, [this] { Crash::run(this->repair()); });
    items->addWidget(repair);
    retryButton_ = retry;
    repairButton_ = repair;
    return column;
}

// Switches the flag and both buttons together, so a repair cannot be started during a retry
// either.
void StartFailedPage::setBusy(bool busy)
{
    busy_ = busy;
    retryButton_->setEnabled(!busy);
    repairButton_->setEnabled(!busy);
}

QCoro::Task<> StartFailedPage::retry()
{
    // Guards calls that do not come through the disabled button.
    if (busy_)
        co_return;
    // A retry that succeeds, or fails again, puts a new root in place of this page's.
    QPointer<StartFailedPage> self(this);
    setBusy(true);
    QCoro::Task<> attempt = retry_();
    co_await std::move(attempt);
    // The buttons are touched again only if this page outlived the attempt.
    if (self)
        setBusy(false);
}

QCoro::Task<> StartFailedPage::repair() { co_await data_repair_dialog::showDataRepair(this, error_); }
