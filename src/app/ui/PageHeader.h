#pragma once

#include "ui_kit/DeepBand.h"

#include <QList>

class FitRow;
class NetBadge;
class TextBlock;

// The header of every screen: one row on the deep band with, in reading
// order, a leading control, the back control ("back"), the title with its
// subtitle and extra line, and the actions (at most 62% of the width, scaled
// down as a whole when they do not fit). With the badge flag the network badge
// stands centred at the top of the band.
class PageHeader : public DeepBand {
    Q_OBJECT
public:
    struct Args {
        QString title{};
        QString subtitle{};
        // The subtitle's line stays while it is empty, for a subtitle that comes later (a number
        // the server gives): the page below does not move, nor is it laid out and painted again.
        bool subtitleRoom = false;
        // Shows the back control; its press emits backClicked().
        bool back = false;
        // With a label the back control is a flat glass button, else the back arrow.
        QString backLabel{};
        QList<QWidget *> actions{};
        QWidget *leading = nullptr;
        bool badge = false;
        QWidget *extra = nullptr;
    };

    static constexpr qreal actionsShare = 0.62;

    explicit PageHeader(const Args &args, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    FitRow *actions() const { return actions_; }
    NetBadge *badge() const { return badge_; }

signals:
    void backClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *backControl(const Args &args);

    TextBlock *title_;
    TextBlock *subtitle_;
    bool subtitleRoom_;
    FitRow *actions_ = nullptr;
    NetBadge *badge_ = nullptr;
};
