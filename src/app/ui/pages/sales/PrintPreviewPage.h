#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/sales/PrintPreviewArgs.h"

#include <QCoro/QCoroTask>
#include <memory>

class Busy;
class DocView;
class GlassIcon;
class IcText;
class QStackedWidget;
struct PrintPreviewState;

// Shows one document as it will print and prints it: a server document, a
// document made on the device for a queued save, or a report query. Pushed
// with widgets::push; closes with true after a successful print when the
// caller asked for popAfterPrint, else without a result.
class PrintPreviewPage : public RorodPage {
    Q_OBJECT
public:
    static constexpr int directDelayMs = 400;

    explicit PrintPreviewPage(PrintPreviewArgs args, QWidget *parent = nullptr);
    ~PrintPreviewPage() override;

    const PrintPreviewState &state() const { return *state_; }
    DocView *docView() const { return view_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildBody();
    void refresh();
    void showDocument();
    void placeBusy();

    QCoro::Task<> _init();
    QCoro::Task<> _load(qint64 rid);
    QCoro::Task<> _print();
    QCoro::Task<> _pickReport();
    QCoro::Task<> _openSettings();
    void _shown();

    std::shared_ptr<PrintPreviewState> state_;
    GlassIcon *pick_ = nullptr;
    GlassIcon *printer_ = nullptr;
    GlassIcon *print_ = nullptr;
    QStackedWidget *views_ = nullptr;
    IcText *empty_ = nullptr;
    DocView *view_ = nullptr;
    Busy *busy_ = nullptr;
    int viewGen_ = -1;
};
