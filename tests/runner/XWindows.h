#pragma once

#include <QByteArray>
#include <QGuiApplication>
#include <QRect>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include "support/Services.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

// The tests that also run on a real window system: scripts/test starts an X
// server and names it in QEL_X_DISPLAY; ctest's xcb entries set QEL_ON_X.
namespace x_windows {

inline bool wanted() { return qEnvironmentVariable("QEL_ON_X") == QLatin1String("1"); }
inline QByteArray display() { return qgetenv("QEL_X_DISPLAY"); }
inline bool onX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Before the application object: the xcb platform on the test X server when the run wants it.
inline void choosePlatform()
{
    if (wanted() && !display().isEmpty()) {
        qputenv("DISPLAY", display());
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

// A run on X without its server fails (under scripts/test) or skips every test.
class Missing : public ::testing::Environment {
public:
    void SetUp() override { QEL_NEED_SERVICE(false, "the test X server (QEL_X_DISPLAY)"); }
};

// One top-level window the X server shows.
struct Window {
    xcb_window_t id = 0;
    quint32 pid = 0;
    QString title;
    QRect geometry;
    bool transient = false;
    bool overrideRedirect = false;

    QString describe() const
    {
        return QStringLiteral("0x%1 \"%2\" %3x%4+%5+%6%7%8")
            .arg(id, 0, 16)
            .arg(title)
            .arg(geometry.width())
            .arg(geometry.height())
            .arg(geometry.x())
            .arg(geometry.y())
            .arg(transient ? QStringLiteral(" transient") : QString())
            .arg(overrideRedirect ? QStringLiteral(" popup") : QString());
    }
};

// A connection of its own to the test X server, usable from any one thread.
class Connection {
public:
    Connection() : connection_(xcb_connect(display().constData(), &screenNumber_)) {}
    ~Connection() { xcb_disconnect(connection_); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool valid() const { return connection_ && !xcb_connection_has_error(connection_); }

    // The top-level windows mapped and viewable now.
    QList<Window> mapped()
    {
        QList<Window> shown;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root()), nullptr);
        if (!tree)
            return shown;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if (const std::optional<Window> window = viewable(children[i]))
                shown << *window;
        free(tree);
        return shown;
    }

private:
    xcb_window_t root()
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        for (int i = 0; i < screenNumber_ && it.rem; ++i)
            xcb_screen_next(&it);
        return it.data->root;
    }

    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return found;
    }

    QByteArray property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }

    std::optional<Window> viewable(xcb_window_t id)
    {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, id), nullptr);
        if (!attributes)
            return std::nullopt;
        const bool shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        Window window;
        window.id = id;
        window.overrideRedirect = attributes->override_redirect;
        free(attributes);
        if (!shown)
            return std::nullopt;
        if (xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, id), nullptr)) {
            window.geometry = QRect(g->x, g->y, g->width, g->height);
            free(g);
        }
        const QByteArray pid = property(id, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        if (pid.size() == 4)
            window.pid = *reinterpret_cast<const quint32 *>(pid.constData());
        QByteArray title = property(id, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        if (title.isEmpty())
            title = property(id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        window.title = QString::fromUtf8(title);
        window.transient = !property(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW).isEmpty();
        return window;
    }

    int screenNumber_ = 0;
    xcb_connection_t *connection_;
};

// Samples the mapped windows of one process every 50 ms on a thread of its
// own (whatever the test's event loop is doing) and keeps those that are
// neither its main window (by title) nor a dialog or popup over it.
class Watch {
public:
    static constexpr std::chrono::milliseconds every{50};

    Watch(qint64 pid, QString mainTitle) : pid_(quint32(pid)), mainTitle_(std::move(mainTitle))
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~Watch() { Stop(); }

    void Stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

    bool connected() const { return connected_; }
    int samples() const { return samples_; }
    // Samples at which the program's main window was mapped.
    int mainSeen() const { return mainSeen_; }
    QStringList strays() const
    {
        const std::lock_guard lock(mutex_);
        return strays_;
    }

private:
    void Run()
    {
        Connection x;
        connected_ = x.valid();
        while (connected_ && running_) {
            bool main = false;
            for (const Window &window : x.mapped()) {
                if (window.pid != pid_)
                    continue;
                if (window.title == mainTitle_) {
                    main = true;
                    continue;
                }
                if (window.transient || window.overrideRedirect)
                    continue;
                const std::lock_guard lock(mutex_);
                if (!strays_.contains(window.describe()))
                    strays_ << window.describe();
            }
            mainSeen_ += main ? 1 : 0;
            ++samples_;
            std::this_thread::sleep_for(every);
        }
    }

    quint32 pid_;
    QString mainTitle_;
    std::thread thread_;
    std::atomic<bool> running_{true};
    std::atomic<bool> connected_{false};
    std::atomic<int> samples_{0};
    std::atomic<int> mainSeen_{0};
    mutable std::mutex mutex_;
    QStringList strays_;
};

}
