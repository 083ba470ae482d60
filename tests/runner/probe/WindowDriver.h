#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QStringList>
#include <QWidget>

#include "support/UiStallProbe.h"

#include <functional>

// Drives the program's window as a user would, one command at a time, for a
// test that runs the program as a process of its own. Commands arrive as JSON
// lines on standard input; each gets one line "reply {json}" on standard output:
//   {"do":"wait","name":N,"ms":M}      the control N is shown (bounded by M)
//   {"do":"firstPaint","name":N,"ms":M} N has been painted on screen, "at" that moment in ms
//                                      of the steady clock, the one every process reads alike
//   {"do":"waitEnabled","name":N,"ms":M}  N is shown and takes clicks
//   {"do":"waitDisabled","name":N,"ms":M} N is shown and takes none (its work is under way)
//   {"do":"waitTop","name":N,"ms":M}   the page on top is named N
//   {"do":"waitText","text":T,"ms":M}  a shown text holds T
//   {"do":"click","name":N}            a click in the middle of N
//   {"do":"type","name":N,"text":T}    keys typed into N; "retype" replaces its text first
//   {"do":"key","name":N,"key":K}      one key (Return, Escape, Back, Tab) on N
//   {"do":"burst","text":T}            a scanner's key burst ending with Return, where the focus is
//   {"do":"burstPainted","text":T,"paint":P,"ms":M}  the same, timed until the widget P is painted, "ms"
//   {"do":"keyPainted","name":N,"text":T,"paint":P}  keys typed into N, timed until P is painted
//   {"do":"shot","path":P}             a picture of the window
//   {"do":"text","name":N}             the text N shows
//   {"do":"pending"}                   the operations the pending page lists
//   {"do":"press","key":K}             a button of a pending card ("pend.again.7")
//   {"do":"texts"}                     the shown texts
//   {"do":"watchStalls"}               starts timing the event loop's longest stall
//   {"do":"stalls"}                    the longest stall since then, "longestMs"
//   {"do":"refreshing"}                whether the refresh of the kept data runs, "refreshing"
//   {"do":"strays"}                    every window shown so far besides the main one, its dialogs
//                                      and its popups, "windows" (as "Class \"name\" WxH")
class WindowDriver : public QObject {
public:
    explicit WindowDriver(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readInput();
    void runNext();
    void run(const QJsonObject &command);
    void waitUntil(const QJsonObject &command, std::function<bool()> condition,
                   std::function<QJsonObject()> told = {});
    void notePaint(const QWidget &widget);
    void reply(bool ok, const QJsonObject &extra = {});

    QPointer<QWidget> window_;
    QSocketNotifier input_;
    QByteArray buffer_;
    QList<QJsonObject> queue_;
    bool busy_ = false;
    test_support::UiStallProbe stalls_;
    QStringList strays_;
    QHash<QString, double> firstPainted_;
};
