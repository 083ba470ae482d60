#pragma once

#include <QStringList>
#include <functional>

class QWidget;
class RorodPage;

// What stands in for a part of a screen that failed.
namespace safety_net {

// A small warning row ("err.part") in place of the part; the error's details
// are not shown in it (they went to the crash log).
QWidget *safeErrorWidget();

// Builds a part of a screen; when building throws, the error goes through the
// toolkit's error handler (crash log "Framework", the crash notice) and the
// warning row takes the part's place, so the rest of the screen still works.
QWidget *safeBuild(const std::function<QWidget *()> &build);

// Builds the page's body through safeBuild. False when building threw: the
// warning row is the body, the header's actions and a foot already set (they
// work on the body) are off while its back and the actions named in stayOn
// (a close, or what never touches the body) still work, and the page goes no
// further.
bool buildBody(RorodPage *page, const std::function<QWidget *()> &build, const QStringList &stayOn = {});

// The next part built throws, as a part broken by its data would.
void breakNextBuildForTest();
void resetForTest();

}
