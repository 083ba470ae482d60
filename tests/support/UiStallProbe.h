#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace test_support {

// How long the UI thread went without turning its event loop: a 1 ms timer on
// that thread notes the longest gap between two of its ticks. Work done on the
// thread between two ticks (a page built, a list laid out, a key handled)
// shows as one gap, whether it ran from an event or straight from the caller.
class UiStallProbe : public QObject {
public:
    static constexpr std::chrono::milliseconds tick{1};

    UiStallProbe();

    // Forgets what was noted and starts noting from now.
    void start();
    // Ends the noting with the gap up to now, so work that has not yet let a
    // tick in still counts.
    void stop();
    // The longest gap, less the tick itself.
    std::chrono::microseconds longest() const { return longest_; }
    double longestMs() const { return std::chrono::duration<double, std::milli>(longest_).count(); }
    // Ends the noting and gives the longest gap, in milliseconds.
    double stopMs()
    {
        stop();
        return longestMs();
    }

private:
    void note();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    std::chrono::microseconds longest_{0};
};

}
