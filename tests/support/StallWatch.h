#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace test_support {

// Measures how long the UI thread's event loop was held: a timer asks to tick every
// millisecond and the longest gap between two ticks is kept. The loop's own work
// decides when a tick runs, so the figure is what a user's key or a frame waited.
class StallWatch {
public:
    StallWatch();

    void start();
    // The longest gap since start(), in milliseconds; the watch goes on.
    double longestMs();
    void stop();

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

}
