#include "ui/pages/sales/DocView.h"

#include "core/Crash.h"
#include "core/L.h"
#include "print/DocPrinter.h"
#include "ui/Busy.h"
#include "ui/ErrorText.h"
#include "ui/IcText.h"
#include "ui/pages/sales/SheetPicture.h"
#include "ui_kit/C.h"
#include "ui_kit/T.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>

#include <cmath>

namespace {

enum View { Waiting, Failure, Picture };

const QString docViewTask = QStringLiteral("print preview picture");

// The page's size in square CSS pixels, read from the picture's header without decoding it.
double cssAreaOf(const QByteArray &png, double scale)
{
    QBuffer buffer;
    buffer.setData(png);
    QImageReader reader(&buffer, "PNG");
    const QSize pixels = reader.size();
    return double(pixels.width()) * pixels.height() / (scale * scale);
}

QWidget *centred(QWidget *inner)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 8);
    row->addWidget(inner, 0, Qt::AlignHCenter | Qt::AlignTop);
    return box;
}

}

DocView::DocView(QString html, std::function<void()> onShown, QWidget *parent)
    : QWidget(parent), html_(std::move(html)), onShown_(std::move(onShown)), views_(new QStackedWidget),
      busy_(new Busy(28)), failure_(new IcText(QString(), {.style = [] { return T::reg(13, C::muted()); },
                                                           .centred = true})),
      scroll_(new QScrollArea), picture_(new SheetPicture)
{
    failure_->setObjectName(QStringLiteral("prn.viewFail"));
    scroll_->setObjectName(QStringLiteral("prn.view"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    QWidget *room = centred(picture_);
    room->setAutoFillBackground(false);
    scroll_->setWidget(room);
    QWidget *waiting = centred(busy_);
    views_->insertWidget(Waiting, waiting);
    views_->insertWidget(Failure, centred(failure_));
    views_->insertWidget(Picture, scroll_);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(views_);
    settle_.setSingleShot(true);
    settle_.setInterval(resizeSettle);
    connect(&settle_, &QTimer::timeout, this, [this] { Crash::run(_loadWindows(laidOut_), docViewTask); });
}

double DocView::scaleFor(double devicePixelRatio, double cssArea)
{
    const double wanted = std::max(devicePixelRatio, 2.0);
    if (cssArea <= 0)
        return wanted;
    // The captured sides round up to whole pixels; a little room keeps the picture under the budget.
    return std::min(wanted, std::sqrt(0.98 * pixelBudget / cssArea));
}

QSize DocView::pictureSize() const { return picture_->image().size(); }

void DocView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitPicture();
    if (std::abs(width() - laidOut_) > 1)
        widthChanged();
}

void DocView::widthChanged()
{
    const bool first = laidOut_ == 0;
    laidOut_ = width();
    if (first)
        QTimer::singleShot(0, this, [this] { Crash::run(_loadWindows(laidOut_), docViewTask); });
    else
        settle_.start();
}

QCoro::Task<> DocView::_loadWindows(int width)
{
    // The preview closes or loads another design while the engine works.
    QPointer<DocView> alive(this);
    const int mine = ++newest_;
    const QString html = html_;
    PrintEngine &engine = DocPrinter::engine();
    double scale = 0;
    double fitting = 0;
    PreviewShot probe;
    PreviewShot shot;
    // Every wait may outlive this view, or be overtaken by a newer load.
    const auto overtaken = [&] { return !alive || mine != newest_; };
    std::exception_ptr failure;
    try {
        co_await engine.load(html);
        if (overtaken())
            co_return;
        // Drawn finely, a long document takes the browser long and the picture much memory:
        // a coarse picture first tells its size, so the real one is taken within the budget.
        if (cssArea_ <= 0) {
            probe = co_await engine.preview(width - gutter, probeScale);
            if (overtaken())
                co_return;
            cssArea_ = cssAreaOf(probe.png, probeScale);
        }
        scale = scaleFor(devicePixelRatioF(), cssArea_);
        shot = co_await engine.preview(width - gutter, scale);
        if (overtaken())
            co_return;
        cssArea_ = cssAreaOf(shot.png, scale);
        // Another width may lay the page out longer than the size known before.
        fitting = scaleFor(scale, cssArea_);
        if (fitting < scale)
            shot = co_await engine.preview(width - gutter, fitting);
    } catch (...) {
        failure = std::current_exception();
    }
    if (overtaken())
        co_return;
    if (failure) {
        Crash::log(failure, QStringLiteral("DocView.Preview"));
        showFailure(L::t(QStringLiteral("prn.loadFail")) + ErrorText::of(failure));
        co_return;
    }
    ++captures_;
    shotWidth_ = shot.width;
    showPicture(QImage::fromData(shot.png, "PNG"));
    _tell();
}

void DocView::showPicture(QImage image)
{
    picture_->setImage(std::move(image));
    fitPicture();
    views_->setCurrentIndex(Picture);
}

// The picture stands for the page's content width, however finely it was taken.
void DocView::fitPicture()
{
    const int room = std::max(width() - gutter, 1);
    picture_->setShownWidth(shotWidth_ > 0 ? std::min(int(std::lround(shotWidth_)), room) : room);
}

void DocView::showFailure(const QString &text)
{
    failure_->setSource(text);
    views_->setCurrentIndex(Failure);
}

void DocView::_tell()
{
    if (told_)
        return;
    told_ = true;
    if (onShown_)
        onShown_();
}
