#pragma once

#include "net/JsView.h"
#include "net/IsoTime.h"

#include <QDateTime>

// The settings of one document book: store, branch, accounts, currency and rate basis, option bits.
class BookDefaults : public JsView {
    JS_MODEL(BookDefaults)
    JS_INT(tp, "Tp") JS_INT(wid, "Wid") JS_INT(branchId, "BranchId") JS_INT(taxId, "TaxId") JS_INT(aidSale, "AidSale")
    JS_INT(aidDis, "AidDis") JS_INT(aidBox, "AidBox") JS_INT(fld2, "Fld2") JS_INT(opt1, "Opt1") JS_INT(opt4, "Opt4")
    JS_INT(opt5, "Opt5") JS_INT(opt7, "Opt7") JS_INT(tgSend, "TgSend") JS_INT(waSend, "WaSend")
    JS_TEXT_OR(book, "Book", "A")
    JS_TEXT(mainCode, "MainCode") JS_TEXT(mainName, "MainName")
    JS_REAL(mainRate, "MainRate") JS_REAL(rateRef, "RateRef") JS_REAL(ratePct, "RatePct")
    JS_BIT(printAfterSave, "Opt1", 18) JS_BIT(retSrcRequired, "Opt4", 27) JS_BIT(sendToPrinter, "Opt5", 25)
    JS_BIT(noTax, "Opt7", 10) JS_BIT(taxInclusive, "Opt7", 13)
    // 1 to 5; anything else means no rate pricing.
    qint64 rateBase() const
    {
        const qint64 base = js.i(u"RateBase");
        return base >= 1 && base <= 5 ? base : 0;
    }
    // When the device fetched these defaults; none when unknown.
    std::optional<QDateTime> fetchedAt() const { return IsoTime::parse(js.s(u"FetchedAt")); }
};
