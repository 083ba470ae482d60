#pragma once

#include "core/NextSignal.h"
#include "native/MethodChannel.h"
#include "print/JobTail.h"
#include "print/PreviewShot.h"
#include "print/PrintError.h"
#include "print/Sheet.h"
#include "print/ThermalShot.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Turns one self-contained HTML page into a preview, a measured sheet, a
// silent print or the print dialog, by driving the print host's hidden
// browser over the channel "rorod/winprint". Jobs run strictly one after
// another; a failed job never blocks the ones behind it.
class PrintEngine {
public:
    static constexpr auto channelName = "rorod/winprint";
    static constexpr std::chrono::milliseconds defaultCallDeadline{30000};
    // A "print" the host has begun (it answers one not begun within the call
    // deadline as expired) is waited for this much longer.
    static constexpr std::chrono::milliseconds defaultPrintRunBound{150000};

    PrintEngine();
    PrintEngine(const PrintEngine &) = delete;
    PrintEngine &operator=(const PrintEngine &) = delete;

    QCoro::Task<> load(QString html);
    QCoro::Task<PreviewShot> preview(double width, double scale);
    QCoro::Task<Sheet> measure();
    // Nothing when printed; otherwise the failure as the host or the channel gave it.
    // A print never answered fails with PrintUnanswered: it may still come out.
    QCoro::Task<std::optional<QString>> printSilent(QString printer);
    QCoro::Task<> showDialog();
    // The loaded page in print media with the receipt footer under its last
    // page, captured at the printer's width in dots.
    QCoro::Task<ThermalShot> captureThermal(int widthDots, QString footer);
    // Not a job itself: the capture is queued, the build and raw send follow it.
    QCoro::Task<> printThermal(QString printer, int widthDots, int copies, bool cut, int feedLines, QString footer,
                               int rasterMode);

    static QString prepare(const QString &html);
    static Sheet sheetFromPdf(const QByteArray &bytes);

    // A stuck host would otherwise hold every later job; each call gets this long.
    void setCallDeadline(std::chrono::milliseconds deadline) { callDeadline_ = deadline; }
    void setPrintRunBound(std::chrono::milliseconds bound) { printRunBound_ = bound; }

    // Building blocks of jobs (never queued themselves).
    template <typename T>
    QCoro::Task<T> _serial(std::function<QCoro::Task<T>()> job);
    QCoro::Task<QVariant> _eval(QString script);
    QCoro::Task<QJsonObject> _cdp(QString method, QJsonObject params = {});
    QCoro::Task<QByteArray> _pdf();
    QCoro::Task<Sheet> _measure();

private:
    QCoro::Task<MethodResult> _send(QString method, QVariantMap arguments, std::chrono::milliseconds deadline);
    // Like _send, but an error (or not-implemented) answer fails with PrintError.
    QCoro::Task<QVariant> _call(QString method, QVariantMap arguments);

    // Undoes what a job set in the page; its own failure is raised only when the job succeeded.
    QCoro::Task<> _undo(QString method, QJsonObject params, bool jobFailed);

    QCoro::Task<> loadJob(QString html);
    QCoro::Task<PreviewShot> previewJob(double width, double scale);
    QCoro::Task<PreviewShot> captureFitted(double scale);
    QCoro::Task<std::optional<QString>> printJob(QString printer);
    QCoro::Task<> dialogJob();
    QCoro::Task<> pageRule(Sheet page);
    QCoro::Task<ThermalShot> thermalJob(int widthDots, QString footer);
    QCoro::Task<ThermalShot> captureReceipt(int widthDots, QString footer);

    MethodChannel channel_;
    std::shared_ptr<JobTail> tail_;
    std::chrono::milliseconds callDeadline_ = defaultCallDeadline;
    std::chrono::milliseconds printRunBound_ = defaultPrintRunBound;
};

template <typename T>
QCoro::Task<T> PrintEngine::_serial(std::function<QCoro::Task<T>()> job)
{
    auto previous = tail_;
    auto mine = std::make_shared<JobTail>();
    tail_ = mine;
    if (!previous->isDone())
        co_await NextSignal(previous.get(), &JobTail::finished);
    // The next job starts from the event loop, not inside this one's unwinding.
    struct Release {
        std::shared_ptr<JobTail> tail;
        ~Release() { QTimer::singleShot(0, tail.get(), [t = tail] { t->finish(); }); }
    } release{mine};
    if constexpr (std::is_void_v<T>)
        co_await job();
    else
        co_return co_await job();
}
