#pragma once

#include "ui/RorodPage.h"

#include <QCoro/QCoroTask>

class Busy;
class QPlainTextEdit;

// The synchronisation report ("synclog.title"): the server, the session, the
// queue of every scope on the device and the engine's lines, as the service
// writes them (in Arabic, so right to left in every language), selectable and
// copied whole; cleared after a question. It reloads only after a clear.
class SyncLogPage : public RorodPage {
    Q_OBJECT
public:
    explicit SyncLogPage(QWidget *parent = nullptr);

    QString text() const { return text_; }
    bool busy() const { return busy_; }

private:
    QWidget *buildBody();
    void makeHeader();
    void refresh();
    QCoro::Task<> load();
    QCoro::Task<> copy();
    QCoro::Task<> clear();

    QString text_;
    bool busy_ = true;
    Busy *spinner_ = nullptr;
    QPlainTextEdit *view_ = nullptr;
};
