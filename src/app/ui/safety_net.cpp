#include "ui/safety_net.h"

#include "core/Crash.h"
#include "core/L.h"
#include "ui/FitRow.h"
#include "ui/PageHeader.h"
#include "ui/RorodPage.h"
#include "ui_kit/C.h"
#include "ui_kit/Sym.h"
#include "ui_kit/T.h"
#include "ui_kit/TextBlock.h"

#include <QHBoxLayout>
#include <stdexcept>
#include <utility>

namespace safety_net {

namespace {

bool breakNext = false;

// Only the actions that would work on a missing body go off.
void disableActions(QWidget *actions, const QStringList &stayOn)
{
    if (stayOn.isEmpty()) {
        actions->setEnabled(false);
        return;
    }
    // The container must stay enabled here, since a child of a disabled parent cannot be enabled.
    // A direct child whose object name is not listed goes off.
    for (QWidget *action : actions->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        action->setEnabled(stayOn.contains(action->objectName()));
}

}

QWidget *safeErrorWidget()
{
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("safe.error"));
    part->setLayoutDirection(L::dir());
    auto *row = new QHBoxLayout(part);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    row->addStretch(1);
    const char32_t warning = Sym::warning;
    auto *icon = new TextBlock(QString::fromUcs4(&warning, 1), [] { return T::symbol(18, C::amber()); }, part);
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *text = new TextBlock(L::t(QStringLiteral("err.part")), [] { return T::reg(13, C::partFailed()); }, part);
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    row->addWidget(text, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return part;
}

QWidget *safeBuild(const std::function<QWidget *()> &build)
{
    try {
        // The flag is cleared before the throw, so setting it once breaks one build and the next
        // works again.
        if (std::exchange(breakNext, false))
            throw std::runtime_error("a part broken for a test");
        return build();
    } catch (...) {
        Crash::report(std::current_exception(), Crash::toolkitLabel, StackTrace::capture().text());
        return safeErrorWidget();
    }
}

bool buildBody(RorodPage *page, const std::function<QWidget *()> &build, const QStringList &stayOn)
{
    // safeBuild returns a widget either way, so this flag tells the two cases apart. A nested part
    // that fails inside its own safeBuild leaves it true.
    bool built = false;
    page->setBody(safeBuild([&] {
        QWidget *body = build();
        built = true;
        return body;
    }));
    if (built)
        return true;
    if (page->header() && page->header()->actions())
        disableActions(page->header()->actions(), stayOn);
    if (page->foot())
        page->foot()->setEnabled(false);
    return false;
}

void breakNextBuildForTest() { breakNext = true; }

void resetForTest() { breakNext = false; }

}
