/*
 * Lays out the home's data card and mirrors the synchronisation state in it. The constructor sets
 * a row of controls above the progress bar and two text lines, passes the buttons' clicks on as
 * the card's signals and fills everything with a first refresh. The card starts no synchronisation
 * itself and does not listen for changes, so its owner must act on the signals and call refresh
 * whenever the state moves.
 */
#include "ui/pages/shell/DataCard.h"

#include "core/L.h"
#include "sync/SyncService.h"
#include "ui/BlueButton.h"
#include "ui/IcText.h"
#include "ui/KitSwitch.h"
#include "ui/LineProgress.h"
#include "ui/pages/shell/MainPage.h"
#include "ui_kit/C.h"
#include "ui_kit/CardLook.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Shared by the icon buttons and "Load", so they line up in the row.
constexpr qreal buttonHeight = 34;

// A small tinted button showing a symbol at 20, faded while it has no action.
class IconButton : public KitButton {
public:
    IconButton(char32_t icon, const char *id) : KitButton(QString(), QString::fromLatin1(id), nullptr), icon_(icon)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    QSizeF naturalSize() const override { return {38, buttonHeight}; }
    Face face(const QRectF &box) const override
    {
        Face f;
        f.shape = CardShape{10}.path(box);
        f.fill = C::accentSoft();
        f.content = C::accent();
        f.ring = C::accent();
        // Read from the enabled state whenever the face is asked for, so setOpens only has to
        // enable or disable the button.
        f.opacity = isEnabled() ? 1 : 0.6;
        return f;
    }
    TextStyle labelStyle(const QColor &content) const override { return T::semi(content, 13); }
    void paintContent(QPainter &painter, const QRectF &box, const QColor &content) const override
    {
        paintIcon(painter, box, icon_, 20, content);
    }

private:
    char32_t icon_;
};

}

DataCard::DataCard(QWidget *parent)
    : RorodCard(Shape{.spacing = 10}, parent), auto_(new KitSwitch(QStringLiteral("main.auto"))),
      settings_(new IconButton(Sym::gear, "main.settings")), netLog_(new IconButton(Sym::science, "main.netlog")),
      progress_(new LineProgress(4)),
      warm_(new IcText(QString(), IcText::Look{.maxLines = 2, .ellipsis = true})),
      step_(new IcText(QString(), IcText::Look{.style = [] { return T::reg(12, C::muted()); }, .maxLines = 1,
                                               .ellipsis = true}))
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *label = new IcText(L::t(QStringLiteral("main.autoSync")),
                             IcText::Look{.style = [] { return T::reg(13); }, .maxLines = 2, .ellipsis = true});
    row->addWidget(label, 1, Qt::AlignVCenter);
    row->addWidget(auto_, 0, Qt::AlignVCenter);
    auto *load = new BlueButton(L::t(QStringLiteral("main.loadNow")), QStringLiteral("main.load"),
                                BlueButton::Look{.height = buttonHeight, .fontSize = 13, .side = 14});
    row->addWidget(load, 0, Qt::AlignVCenter);
    row->addWidget(settings_, 0, Qt::AlignVCenter);
    row->addWidget(netLog_, 0, Qt::AlignVCenter);
    // The row's widgets were made without a parent; adding the row hands them to the widget that
    // content() lays out.
    content()->addLayout(row);
    content()->addWidget(progress_);
    warm_->setObjectName(QStringLiteral("main.warm"));
    content()->addWidget(warm_);
    step_->setObjectName(QStringLiteral("main.warmstep"));
    content()->addWidget(step_);

    // A click carries the switch's new state into autoToggled. setChecked does not emit clicked,
    // so refresh can move the switch without the signal going out again.
    connect(auto_, &QAbstractButton::clicked, this, &DataCard::autoToggled);
    connect(load, &QAbstractButton::clicked, this, &DataCard::loadNow);
    connect(settings_, &QAbstractButton::clicked, this, &DataCard::openSettings);
    connect(netLog_, &QAbstractButton::clicked, this, &DataCard::openNetLog);
    refresh();
}

// A disabled button emits no click, so the matching open signal stays silent as well as the button
// looking faded.
void DataCard::setOpens(bool settings, bool netLog)
{
    settings_->setEnabled(settings);
    netLog_->setEnabled(netLog);
}

void DataCard::refresh()
{
    auto_->setChecked(SyncService::autoEnabled());
    const bool refreshing = SyncService::refreshing();
    progress_->setVisible(refreshing);
    // Scales percent to a fraction: 45 becomes 0.45. The divisor is 100.0 so that whole numbers
    // are not cut to 0.
    progress_->setValue(SyncService::warmPercent() / 100.0);
    const WarmLine line = MainState::warmLine();
    warm_->setSource(line.text);
    // The colour is a function, called each time the style is needed rather than fixed now. It is
    // captured by value because line ends with this method.
    warm_->setStyle([color = line.color] { return T::reg(12.5, color()); });
    step_->setSource(SyncService::warmStep());
    // Both tests are needed: the first hides a step text left over after a refresh, the second an
    // empty line while no step is named.
    step_->setVisible(refreshing && !SyncService::warmStep().isEmpty());
}
