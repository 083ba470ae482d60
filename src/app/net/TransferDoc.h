#pragma once

#include "net/JsView.h"

// One transfer read back from the server: a header and its lines, read as plain views.
class TransferDoc : public JsView {
    JS_MODEL(TransferDoc)
    std::optional<Js> header() const { return js.oN(u"Header"); }
    QList<Js> lines() const { return js.list(u"Lines"); }

    // Which unit of the item a line is in: 1 or 2, anything else reads 1.
    static qint64 lineUnit(const Js &line)
    {
        const qint64 unit = line.i(u"Unit");
        return unit == 2 ? 2 : 1;
    }
    // A line's unit factor; 0 or less counts as 1.
    static double lineCu(const Js &line)
    {
        const double cu = line.d(u"Cu", 1.0);
        return cu > 0 ? cu : 1.0;
    }
};
