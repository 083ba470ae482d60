#pragma once

#include <QDateTime>
#include <chrono>

namespace test_support {

// Takes over the application's clock for its lifetime; time moves only when told.
// advance() moves the wall clock and the monotonic one, then fires the clock
// timers' ticks that came due; set() moves only the wall clock.
class FakeClock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
    ~FakeClock();
    FakeClock(const FakeClock &) = delete;
    FakeClock &operator=(const FakeClock &) = delete;

    void advance(std::chrono::milliseconds by);
    void set(const QDateTime &at);
    QDateTime now() const { return now_; }

private:
    QDateTime now_;
    qint64 monotonic_ = 0;
};

}
