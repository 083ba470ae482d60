#pragma once

#include "runner/PrintHostLoader.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

class QVBoxLayout;

// The program's main window. It hosts the application's root, owns the print
// host and stays hidden until its root has painted a first frame, so nobody
// sees an empty window. On close the print host goes before the root: the
// root's pages call the host, and its dialogs and browser hang off the window.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr auto title = "Qel Didov";
    // Where the window opens and its size, in device-independent pixels;
    // Qt scales them for the monitor's DPI.
    static constexpr QRect openGeometry{10, 10, 1280, 720};

    AppWindow();
    ~AppWindow() override;

    // Makes the native window, still hidden, and the print host; false when
    // the platform gives no window.
    bool Open();
    // Hosts `root`, which the window takes. A previous root is deleted once
    // control is back in the event loop: it may be the one asking.
    void SetRoot(QWidget *root);
    QWidget *Root() const { return root_; }
    // Null before Open() and once the window has closed.
    PrintHostLoader *PrintHost() const { return host_.get(); }
    bool IsRevealed() const { return revealed_; }
    // What a later start of the program asks for: a minimised window comes
    // back and the window comes to the front. Before the first frame nothing
    // happens, as the window then shows itself.
    void RestoreAndRaise();
    void QuitOnClose(bool quit) { quitOnClose_ = quit; }

signals:
    void Revealed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void PaintFirstFrame();

    std::unique_ptr<PrintHostLoader> host_;
    QVBoxLayout *layout_;
    QPointer<QWidget> root_;
    bool framePending_ = false;
    bool revealed_ = false;
    bool quitOnClose_ = false;
};
