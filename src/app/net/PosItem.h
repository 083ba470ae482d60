#pragma once

#include "net/Js.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>

// One catalogue item in one unit. "GetANa" holds the name in the interface language (the server API
// swaps it with "GetENa"). A catalogue holds a hundred thousand of these, so the fields are read out
// of the server's object once and kept in one small row, its texts in one buffer; copies share the
// row, so a change of name order made through one is seen by all.
class PosItem {
public:
    explicit PosItem(Js view);

    qint64 getMID() const { return row_->mid; }
    qint64 getUID() const { return row_->uid; }
    qint64 getClassTax() const { return row_->classTax; }
    std::optional<QString> getNum() const { return _text(Num); }
    std::optional<QString> getCode() const { return _text(Code); }
    std::optional<QString> getANa() const { return _text(ANa); }
    std::optional<QString> getENa() const { return _text(ENa); }
    std::optional<QString> getUnitName() const { return _text(UnitName); }
    std::optional<QString> getFoto() const { return _text(Foto); }
    double getPrice() const { return row_->price; }
    double getSalePrice() const { return row_->salePrice; }
    double getMatBalance() const { return row_->matBalance; }
    double getTaxRateLn() const { return row_->taxRateLn; }
    double getCu() const { return row_->cu; }
    double getUnit() const { return row_->unit; }

    // The item as a server object, with the mark of its name order: what the cache keeps.
    JsonObjectPtr toJson() const;
    // Whether the two names stand in the order the language reads them in.
    bool namesArrangedFor(const QString &langCode) const;
    // Puts the two names in that order; every copy of the item sees it.
    void arrangeNames(const QString &langCode) const;
    // Lets go of the picture; every copy of the item sees it.
    void dropFoto() const;
    // Stands for the row shared by every copy, while one of them lives.
    const void *identity() const { return row_.get(); }
    std::weak_ptr<const void> owner() const { return row_; }

private:
    enum Field { Num, Code, ANa, ENa, UnitName, Foto, fieldCount };

    struct Row {
        qint64 mid = 0, uid = 0, classTax = 0;
        double price = 0, salePrice = 0, matBalance = 0, taxRateLn = 0, cu = 1, unit = 1;
        // The texts one after another in UTF-8, most of them Latin letters and digits held in
        // half the room; ends[f] is where field f ends. A bare buffer: a string's header would put
        // the row and its texts in the allocator's next larger blocks.
        std::unique_ptr<char[]> texts;
        std::array<quint32, fieldCount> ends{};
        // The fields that hold no text (absent or null on the server).
        quint8 missing = 0;
        // The keys the server sent, and the reals it sent as whole numbers, one bit per key in
        // the order of keys(): the object is written back as it came.
        quint16 present = 0;
        quint16 whole = 0;
        bool namesSwapped = false;
    };

    std::optional<QString> _text(Field field) const;
    static void _setTexts(Row &row, const std::array<std::optional<QString>, fieldCount> &texts);
    std::array<std::optional<QString>, fieldCount> _texts() const;

    std::shared_ptr<Row> row_;
};
