#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <optional>

template <typename T>
struct Attempted;

// What a screen's read or write ended with: done, the session lost, or another
// failure. `failure` holds whatever the work raised, a lost session included.
struct Attempt {
    bool lost = false;
    std::exception_ptr failure;
    // Set by `on` and `take`: the page was still shown (or not needed) and the
    // session held when the work ended.
    bool shown = false;

    using Step = std::function<void(const Attempt &)>;

    // How a screen takes the end of its work. `on` runs these in this order:
    // the page still shown (and the answer still current), `settle`, the
    // login page on a lost session, `redraw`, the failure shown.
    struct Steps {
        // Beside the page being shown: whether the answer is still wanted.
        std::function<bool()> current = {};
        // Once the page is known shown, before the session is looked at.
        Step settle = {};
        // Once the session is known held, before a failure is shown.
        Step redraw = {};
        // The failure's message title; empty: "error".
        QString title = {};
        // False when the screen tells the failure its own way.
        bool showsFailure = true;
        // A session lost after the page closed still signs out.
        bool signOutWhenClosed = false;
        // The screen goes on after its page closed (its dialogs then open without it).
        bool evenWhenClosed = false;
        // A failure other than a lost session goes on to whoever awaits the screen.
        bool raisesFailure = false;
    };

    // Worked and the page is still shown.
    bool ok() const { return shown && !failure; }
    // Raises a lost session on to whoever awaits the caller.
    void raiseLost() const;

    // Runs the work to its end and keeps what it raised.
    static QCoro::Task<Attempt> of(QCoro::Task<> work);
    template <typename T>
    static QCoro::Task<Attempted<T>> of(QCoro::Task<T> work);

    // Runs the work and takes its end on the page through the steps.
    static QCoro::Task<Attempt> on(QPointer<QWidget> page, QCoro::Task<> work, Steps steps);
    template <typename T>
    static QCoro::Task<Attempted<T>> on(QPointer<QWidget> page, QCoro::Task<T> work, Steps steps);

    // The work's value, or nothing when it failed; a lost session is raised on.
    template <typename T>
    static QCoro::Task<std::optional<T>> orNothing(QCoro::Task<T> work);
    // Whether the work was done; a lost session is raised on.
    static QCoro::Task<bool> quietly(QCoro::Task<> work);

    // Takes the end of work already awaited on the page through the steps.
    static QCoro::Task<Attempt> take(QPointer<QWidget> page, Attempt ended, Steps steps);
    // Shows the failure, if any, under the title (empty: "error"); for a screen
    // that decides between the steps whether it is still wanted.
    static QCoro::Task<> tell(QPointer<QWidget> page, Attempt ended, QString title = QString());

private:
    void keep(std::exception_ptr raised);
};

template <typename T>
struct Attempted : Attempt {
    T value{};
};

template <typename T>
QCoro::Task<Attempted<T>> Attempt::of(QCoro::Task<T> work)
{
    Attempted<T> outcome;
    try {
        outcome.value = co_await std::move(work);
    } catch (...) {
        outcome.keep(std::current_exception());
    }
    const Attempted<T> kept = outcome;
    co_return kept;
}

template <typename T>
QCoro::Task<Attempted<T>> Attempt::on(QPointer<QWidget> page, QCoro::Task<T> work, Steps steps)
{
    Attempted<T> outcome = co_await of(std::move(work));
    const Attempt ended = co_await take(page, outcome, std::move(steps));
    static_cast<Attempt &>(outcome) = ended;
    const Attempted<T> kept = outcome;
    co_return kept;
}

template <typename T>
QCoro::Task<std::optional<T>> Attempt::orNothing(QCoro::Task<T> work)
{
    const Attempted<T> done = co_await of(std::move(work));
    done.raiseLost();
    const std::optional<T> value = done.failure ? std::nullopt : std::optional<T>(done.value);
    co_return value;
}
