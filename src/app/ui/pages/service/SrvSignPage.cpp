/*
 * Shows the signing pad above a name field and turns the drawn strokes into the page's result. The
 * stroke list is shared with the pad, and this page reads, empties and exports it. Saving first
 * looks for a real line, then exports the strokes in a coroutine and closes the page with the
 * picture and the name. The saving mark keeps a second save out while the first is under way.
 */
#include "ui/pages/service/SrvSignPage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/BlueButton.h"
#include "ui/BoxRorod.h"
#include "ui/GhostButton.h"
#include "ui/GlassIcon.h"
#include "ui/PageHeader.h"
#include "ui/pages/service/SignPad.h"
#include "ui/safety_net.h"
#include "ui/widgets.h"
#include "ui_kit/Sym.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

SrvSignPage::SrvSignPage(QString signerName, QWidget *parent) : RorodPage(parent), signerName_(std::move(signerName))
{
    setObjectName(QStringLiteral("sign.page"));
    setHeader(header());
    // Without a finished body save_ may still be null, and refresh would write through it.
    if (!safety_net::buildBody(this, [this] { return body(); }))
        return;
    setRaw(true);
    refresh();
}

PageHeader *SrvSignPage::header()
{
    auto *close = new GlassIcon(QString(), QStringLiteral("sign.close"), GlassIcon::Look{.icon = Sym::close});
    connect(close, &QAbstractButton::clicked, this, [this] { widgets::pop(this); });
    return new PageHeader({.title = L::t(QStringLiteral("srv.sign")), .leading = close});
}

QWidget *SrvSignPage::body()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->setSpacing(10);
    pad_ = new SignPad(strokes_);
    connect(pad_, &SignPad::drawn, this, &SrvSignPage::refresh);
    layout->addWidget(pad_, 1);

    name_ = new BoxRorod(QStringLiteral("sign.name"), {.hint = L::t(QStringLiteral("srv.signName")), .height = 42});
    name_->setText(signerName_);
    layout->addWidget(name_);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *clearButton = new GhostButton(L::t(QStringLiteral("srv.signClear")), QStringLiteral("sign.clear"),
                                        GhostButton::Look{.fullWidth = true});
    clearButton->setFixedHeight(40);
    connect(clearButton, &QAbstractButton::clicked, this, &SrvSignPage::clear);
    save_ = new BlueButton(L::t(QStringLiteral("srv.signSaveBtn")), QStringLiteral("sign.save"),
                           BlueButton::Look{.height = 40});
    connect(save_, &QAbstractButton::clicked, this, [this] { Crash::act(save(), QStringLiteral("SrvSignPage.save")); });
    for (QWidget *button : {static_cast<QWidget *>(clearButton), static_cast<QWidget *>(save_)}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(button, 1);
    }
    layout->addLayout(buttons);
    return column;
}

// Only a running save disables the button. With an empty pad it stays enabled, and save answers
// the tap with a hint.
void SrvSignPage::refresh() { save_->setEnabled(!saving_); }

void SrvSignPage::clear()
{
    // The list is emptied in place because the pad holds the same one; a new list here would part
    // the two.
    strokes_->clear();
    pad_->update();
    refresh();
}

// Dots alone are no signature: strokes of 1 and 1 points give false, strokes of 1 and 2 give true.
bool SrvSignPage::hasLine() const
{
    return std::any_of(strokes_->begin(), strokes_->end(), [](const SrvMedia::Stroke &s) { return s.size() >= 2; });
}

QSizeF SrvSignPage::padSize() const
{
    if (!pad_->isVisible())
        return {fallbackWidth, fallbackHeight};
    return pad_->size();
}

QCoro::Task<> SrvSignPage::save()
{
    QPointer<SrvSignPage> alive(this);
    if (!hasLine()) {
        co_await widgets::showMessage(this, L::t(QStringLiteral("warn")), L::t(QStringLiteral("srv.signHint")));
        co_return;
    }
    if (saving_)
        co_return;
    saving_ = true;
    refresh();
    const QSizeF size = padSize();
    QString png;
    // A failure is held back until the page is known to exist and the button works again, then
    // thrown on. If the page has gone, it is dropped.
    std::exception_ptr failure;
    try {
        png = co_await SrvMedia::exportSignPng(*strokes_, size.width(), size.height());
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have been closed while the picture was made.
    if (!alive)
        co_return;
    saving_ = false;
    refresh();
    if (failure)
        std::rethrow_exception(failure);
    widgets::pop(this, QStringList{png, name_->text().trimmed()});
}
