#pragma once

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class Busy;
class IcText;
class QScrollArea;
class QStackedWidget;
class SheetPicture;

// One HTML page as it will print: loaded into the print engine, captured at
// the view's width and shown in a vertical scroller ("prn.view"). Tells its
// owner once, after its first picture; a later width takes a new picture and
// keeps the old one until it is there.
class DocView : public QWidget {
    Q_OBJECT
public:
    static constexpr int gutter = 16;
    // A window dragged wider would otherwise start a capture at every step.
    static constexpr std::chrono::milliseconds resizeSettle{150};
    // About 96 MB once decoded: twenty A4 sheets at scale 2 would be three times that.
    static constexpr double pixelBudget = 24e6;
    // The scale of the first, coarse picture that tells a document's size.
    static constexpr double probeScale = 1;

    DocView(QString html, std::function<void()> onShown, QWidget *parent = nullptr);

    // The pixel scale of a capture: at least 2, lowered so that a page of this
    // many square CSS pixels (0: not known yet) stays within the budget.
    static double scaleFor(double devicePixelRatio, double cssArea);

    QSize pictureSize() const;
    // Pictures shown, and pictures asked of the engine (a newer one may make an older one moot).
    int capturesTaken() const { return captures_; }
    int capturesAsked() const { return newest_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void widthChanged();
    QCoro::Task<> _loadWindows(int width);
    void showPicture(QImage image);
    void fitPicture();
    void showFailure(const QString &text);
    void _tell();

    QString html_;
    std::function<void()> onShown_;
    QStackedWidget *views_;
    Busy *busy_;
    IcText *failure_;
    QScrollArea *scroll_;
    SheetPicture *picture_;
    QTimer settle_;
    int laidOut_ = 0;
    int captures_ = 0;
    int newest_ = 0;
    double cssArea_ = 0;
    double shotWidth_ = 0;
    bool told_ = false;
};
