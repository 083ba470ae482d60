#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/shell/NetLogState.h"

class KitButton;
class NetLogModel;
class QListView;
class TextBlock;

// The log of exchanges with the server ("net.title"): a summary, one block per
// request path and the newest requests, from a fresh snapshot at each drawing;
// the report copied to the clipboard, the log cleared. It draws again only
// after its own actions or a change of language; the page never writes the log.
class NetLogPage : public RorodPage {
    Q_OBJECT
public:
    explicit NetLogPage(QWidget *parent = nullptr);

    const NetLogState &state() const { return state_; }
    NetLogModel *rows() const { return rows_; }

private:
    QWidget *buildBody();
    void makeHeader();
    QString copyLabel() const;
    void refresh();
    void copy();
    void clear();

    NetLogState state_;
    KitButton *copyButton_ = nullptr;
    TextBlock *summary_ = nullptr;
    QListView *list_ = nullptr;
    NetLogModel *rows_ = nullptr;
};
