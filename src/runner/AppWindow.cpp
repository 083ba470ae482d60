#include "runner/AppWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

AppWindow::AppWindow() : layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setWindowTitle(QString::fromLatin1(title));
    move(openGeometry.topLeft());
    resize(openGeometry.size());
}

AppWindow::~AppWindow()
{
    host_.reset();
    delete root_.data();
}

bool AppWindow::Open()
{
    winId();
    if (!windowHandle() || !windowHandle()->handle())
        return false;
    host_ = std::make_unique<PrintHostLoader>(this);
    return true;
}

void AppWindow::SetRoot(QWidget *root)
{
    if (root == root_)
        return;
    if (QWidget *previous = root_) {
        layout_->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    root_ = root;
    if (!root)
        return;
    layout_->addWidget(root);
    if (!revealed_ && !framePending_) {
        framePending_ = true;
        QTimer::singleShot(0, this, &AppWindow::PaintFirstFrame);
    }
}

void AppWindow::PaintFirstFrame()
{
    framePending_ = false;
    if (revealed_ || !root_)
        return;
    // Drawn off screen once: the root's first layout and paint run while the
    // window is still hidden, and the window then shows a finished frame. The
    // picture is an image, as the window's own is, so the root draws as it does
    // on screen: a card straight into it, not first into a picture of its own.
    const qreal ratio = devicePixelRatio();
    QImage frame(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    root_->render(&frame);
    show();
    revealed_ = true;
    emit Revealed();
}

void AppWindow::RestoreAndRaise()
{
    if (!revealed_)
        return;
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    host_.reset();
    if (root_)
        root_->deleteLater();
    event->accept();
    if (quitOnClose_)
        QCoreApplication::quit();
}
