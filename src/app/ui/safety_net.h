#pragma once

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
// warning row is the body, the header's actions (they work on the body) are
// off while its back still works, and the page goes no further.
bool buildBody(RorodPage *page, const std::function<QWidget *()> &build);

}
