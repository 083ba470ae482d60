#pragma once

#include "ui_kit/Roles.h"

#include <QWidget>

class IcText;
class KitButton;
struct SyncBarLook;

// The coloured bar under the home header while the session is offline,
// operations wait or the server is worked with: its text, a tap anywhere on it
// ("main.syncbar") and the "Sync now" chip at its end ("main.syncnow").
class SyncBar : public QWidget {
    Q_OBJECT
public:
    explicit SyncBar(QWidget *parent = nullptr);

    void showLook(const SyncBarLook &look);
    // A bar without a tap action keeps its look and does nothing when tapped.
    void setTappable(bool tappable);
    QString text() const;
    QColor fill() const { return fill_ ? fill_() : QColor(); }
    KitButton *chip() const { return chip_; }

signals:
    void tapped();
    void syncNow();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    IcText *text_;
    KitButton *chip_;
    ColorRole fill_;
    bool tappable_ = false;
};
