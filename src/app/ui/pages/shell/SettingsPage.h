#pragma once

#include "ui/RorodPage.h"
#include "ui/pages/shell/SettingsState.h"

#include <QCoro/QCoroTask>

class BlueButton;
class BoxRorod;
class Busy;
class Caption;
class GhostButton;
class IcText;
class PickBox;
class PrinterRow;
class SwitchBox;
class QVBoxLayout;
class Stepper;

// Printing on this computer: the receipt printer, the sheet printer, the
// receipt options and a test receipt. The page edits a working copy that
// only Save writes; leaving with unsaved changes asks first.
class SettingsPage : public RorodPage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget *parent = nullptr);

    const SettingsState &state() const { return state_; }
    // The header's back control: asks first when there are unsaved changes.
    void back();

private:
    QWidget *buildBody();
    QWidget *buildFoot();
    QWidget *currentCard();
    QWidget *printerCard();
    QWidget *sheetCard();
    QWidget *optionsCard();
    QWidget *scannerCard();
    QWidget *optionRow(const QString &label, QWidget *control);
    PickBox *choice(const QStringList &options, int selected, const QString &id);

    void refresh();
    void showPrinterRows();
    void showSheetEntries();
    // The user edited the working copy.
    void edited();

    QCoro::Task<> _load();
    QCoro::Task<> _buildPrinters();
    QCoro::Task<> _save();
    QCoro::Task<> _testPrint();
    QCoro::Task<> _refresh();
    QCoro::Task<> _back();

    SettingsState state_;
    // Bumped when the printer list is read again, so the rows are rebuilt once per listing.
    int listing_ = 0;
    int rowsShown_ = -1;
    QList<SheetEntry> sheetShown_;

    IcText *curName_ = nullptr;
    Caption *curKind_ = nullptr;
    GhostButton *test_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QList<PrinterRow *> printerRows_;
    Caption *listHint_ = nullptr;
    PickBox *sheet_ = nullptr;
    PickBox *paper_ = nullptr;
    Stepper *copies_ = nullptr;
    Stepper *feed_ = nullptr;
    SwitchBox *cut_ = nullptr;
    PickBox *raster_ = nullptr;
    SwitchBox *direct_ = nullptr;
    BoxRorod *footer_ = nullptr;
    Busy *busy_ = nullptr;
    IcText *status_ = nullptr;
    BlueButton *save_ = nullptr;
};
