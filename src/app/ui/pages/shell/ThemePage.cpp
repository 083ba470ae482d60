/*
 * Puts the palette grid in a scroll area and announces a shuffled palette in a short notice.
 * Header and grid take their translated labels when constructed, so a language change replaces
 * both instead of updating them. The header's shuffle button calls the grid, and the grid reports
 * back through onShuffled to shuffled. grid_ is a QPointer because the grid it names is deleted
 * and replaced during the page's life.
 */
#include "ui/pages/shell/ThemePage.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/GlassIcon.h"
#include "ui/NoticeBar.h"
#include "ui/PageHeader.h"
#include "ui/PageStack.h"
#include "ui/pages/shell/LookBack.h"
#include "ui/ThemeChoice.h"
#include "ui/safety_net.h"
#include "ui_kit/QelThemeGrid.h"
#include "ui_kit/Sym.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString themePageLabel = QStringLiteral("ThemePage");
constexpr int themePageMargin = 16;
constexpr int noticeMs = 2000;

// Whatever the awaited choice yields is dropped, so the grid is given a plain task to run.
QCoro::Task<> choose(const QelPalette *palette) { co_await ThemeChoice::choose(palette); }

}

ThemePage::ThemePage(QWidget *parent) : RorodPage(parent)
{
    setObjectName(QStringLiteral("theme.page"));
    setRaw(true);
    makeHeader();
    if (!safety_net::buildBody(this, [this] { return buildBody(); }))
        return;
    // Connected only once the body stands, because makeGrid needs scroll_.
    connect(L::changed(), &LangNotifier::changed, this, [this] {
        makeHeader();
        makeGrid();
    });
}

QWidget *ThemePage::buildBody()
{
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    makeGrid();
    return scroll_;
}

void ThemePage::makeHeader()
{
    auto *shuffle = new GlassIcon(L::t("theme.shuffle"), QStringLiteral("theme.shuffleBtn"),
                                  GlassIcon::Look{.icon = Sym::shuffle, .size = 38});
    connect(shuffle, &QAbstractButton::clicked, this, [this] {
        // Looked up at the click, not when the button is made: the first header is built before
        // any grid exists, and later grids replace earlier ones.
        if (grid_)
            Crash::act(grid_->shuffle(), themePageLabel);
    });
    auto *header = new PageHeader({.title = L::t("theme.title"), .back = true, .actions = {shuffle}});
    connect(header, &PageHeader::backClicked, this, [this] { look_back::leave(this); });
    setHeader(header);
}

void ThemePage::makeGrid()
{
    auto *room = new QWidget;
    room->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(room);
    column->setContentsMargins(themePageMargin, themePageMargin, themePageMargin, themePageMargin);
    // Told after the pick was stored, when the page may have gone.
    const QPointer<ThemePage> self(this);
    grid_ = new QelThemeGrid({.nameOf = &ThemeChoice::name,
                              .onPick = &choose,
                              .shuffleLabel = L::t("theme.shuffle"),
                              .defaultTag = L::t("theme.original"),
                              .darkTag = L::t("theme.darkTag"),
                              .onShuffled = [self](const QelPalette &palette) {
                                  if (self)
                                      self->shuffled(palette);
                              }});
    column->addWidget(grid_, 0, Qt::AlignHCenter | Qt::AlignTop);
    column->addStretch(1);
    // takeWidget hands the old room back to the caller, so it must be deleted here, and its grid
    // goes with it. On the first run it returns null, which delete accepts.
    delete scroll_->takeWidget();
    scroll_->setWidget(room);
}

void ThemePage::shuffled(const QelPalette &palette)
{
    PageStack *stack = PageStack::of(this);
    // The notice is parented to the widget around the page stack, not to this page, so it is not
    // destroyed with the page if the user goes back within its 2000 ms.
    QWidget *host = stack ? stack->parentWidget() : nullptr;
    if (!host)
        return;
    auto *bar = new NoticeBar(QStringLiteral("theme.notice"), L::f(QStringLiteral("theme.now"), {ThemeChoice::name(palette)}),
                              QString(), host);
    bar->closeAfter(noticeMs);
}
