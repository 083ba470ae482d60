#pragma once

#include "ui/RorodCard.h"

class IcText;
class KitButton;
class KitSwitch;
class LineProgress;

// The card at the top of the home's scroll area: the automatic refresh
// switch, "Load", the settings and network-log buttons, and how complete the
// offline data is (the refresh's progress while one runs).
class DataCard : public RorodCard {
    Q_OBJECT
public:
    explicit DataCard(QWidget *parent = nullptr);

    // Reads the synchronisation state again.
    void refresh();
    // Buttons whose screen does not exist yet are drawn faded.
    void setOpens(bool settings, bool netLog);

    KitSwitch *autoSwitch() const { return auto_; }
    LineProgress *progress() const { return progress_; }
    IcText *warmLine() const { return warm_; }

signals:
    void autoToggled(bool on);
    void loadNow();
    void openSettings();
    void openNetLog();

private:
    KitSwitch *auto_;
    KitButton *settings_;
    KitButton *netLog_;
    LineProgress *progress_;
    IcText *warm_;
    IcText *step_;
};
