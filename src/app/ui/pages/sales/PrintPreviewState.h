#pragma once

#include "net/PrintReportItem.h"
#include "ui/pages/sales/PrintPreviewArgs.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <exception>
#include <optional>

// The print preview without its widgets: the designs on offer, the choice of
// the first one, the HTML of a design and what the header and the failures read.
struct PrintPreviewState {
    explicit PrintPreviewState(PrintPreviewArgs args);

    const PrintPreviewArgs args;
    std::optional<PrintReportsInfo> info;
    qint64 rid = 0;
    std::optional<QString> html;
    // Raised by each applied load; the document view is made anew for each value.
    int gen = 0;
    bool busy = false;
    QString error;
    bool ready = false;
    bool directDone = false;
    bool noDesigns = false;

    bool isQuery() const { return args.query.has_value(); }
    bool isLocal() const { return args.localDoc.has_value(); }
    bool canPrint() const { return ready && !busy; }

    // The designs the picker offers: on a local document only those the device can render.
    QList<PrintReportItem> designs() const;
    // The design the page opens with once `info` holds the book's designs; 0 or less for none.
    qint64 firstDesign() const;
    QString star(const PrintReportItem &design) const;
    QString reportName(qint64 id) const;
    QString title() const;
    QString subtitle() const;
    // Whether the page prints by itself; read from the settings the first time only.
    bool direct();

    // Each design load takes a number; only the newest may apply its result.
    int beginLoad(qint64 id);
    bool isNewest(int load) const { return load == loads_; }

    // The book's designs, from the cache when offline.
    QCoro::Task<> fetchDesigns();
    // The page of the design: the server's rendering, or the device's for a local document.
    // Nothing when a local document has no such design.
    QCoro::Task<std::optional<QString>> htmlOf(qint64 id) const;

    static QString failText(std::exception_ptr error);
    // A print that failed: its kind in the user's words when the engine names one.
    static QString printFailText(std::exception_ptr error);

private:
    std::optional<PrintReportItem> designOf(qint64 id) const;
    QString renderLocal(const PrintReportItem &design) const;

    int loads_ = 0;
    std::optional<bool> direct_;
};
