#pragma once

#include "ui/pages/sales/PosState.h"

#include "ui_kit/CoatCard.h"

class GhostButton;
class IcText;
class QHBoxLayout;
class NumBox;
class PictureBox;
class SoftButton;

// One cart line: the picture, the code and name and its unit, then the price,
// discount and quantity boxes with the line total and the delete button. The
// row is kept while its line stays in the cart and shown again in place, so a
// box the user types in keeps its focus and caret.
class PosCartRow : public CoatCard {
    Q_OBJECT
public:
    struct Shown {
        int index = 0;
        bool narrow = false;
        bool lineDiscount = true;
        bool lineTotal = true;
        bool changePrice = true;
        bool matCode = true;
    };

    explicit PosCartRow(PosState::LinePtr line, QWidget *parent = nullptr);

    void present(const Shown &how);

    // The fixed columns: discount, quantity, line total and the last cell.
    static constexpr int disWidth = 48;
    static constexpr int qtyWidth = 110;
    static constexpr int totalWidth = 70;
    static constexpr int lastWidth = 38;
    static constexpr int gap = 4;

signals:
    void qtyEdited();
    void priceEdited();
    void disEdited();
    void stepped(int step);
    void removeClicked();
    void unitClicked();

private:
    QWidget *thumbBox();
    QHBoxLayout *firstLine();
    QWidget *quantityBox();
    QHBoxLayout *secondLine();
    void connectBoxes();
    void showThumb();
    void name(QWidget *widget, const char *lead, int index);

    PosState::LinePtr line_;
    PictureBox *thumb_;
    IcText *thumbIcon_;
    IcText *code_;
    IcText *name_;
    GhostButton *unitButton_;
    IcText *unitText_;
    IcText *nameTotal_;
    NumBox *price_;
    IcText *priceText_;
    NumBox *dis_;
    SoftButton *minus_;
    NumBox *qty_;
    SoftButton *plus_;
    IcText *total_;
    SoftButton *remove_;
    IcText *rateMissing_;
    bool thumbAsked_ = false;
    // Set once the picture is shown: a refresh then leaves it alone.
    bool thumbShown_ = false;
};
