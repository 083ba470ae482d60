#pragma once

#include "net/JsView.h"
#include "net/PrintReportItem.h"

#include <utility>

// The report designs of a book, the adopted one and the fixed fields for the renderer.
class PrintReportsInfo : public JsView {
    JS_MODEL(PrintReportsInfo)
    JS_BOOL(ok, "ok")
    JS_LIST(PrintReportItem, list, "List")
    JS_INT(adopted, "Adopted")
    // Every entry of "Scalars" as text, in the object's order; a null reads as the empty text.
    QList<std::pair<QString, QString>> scalars() const
    {
        QList<std::pair<QString, QString>> texts;
        for (const auto &[key, value] : *js.o(u"Scalars").map())
            texts.append({key, Js::textOf(value)});
        return texts;
    }

    // The ledger designs, from the reply of the report list (none when it was empty).
    static PrintReportsInfo ofReportList(const std::optional<Js> &reply)
    {
        auto designs = JsonList::create();
        for (const Js &entry : reply ? reply->list(u"List") : QList<Js>()) {
            designs->push_back(Js::build({{"Rid", entry.i(u"RID")},
                                          {"Name", entry.s(u"RName")},
                                          {"IsDefault", entry.b(u"IsDefault")}})
                                   .map());
        }
        return PrintReportsInfo(Js::build({{"Ok", reply && reply->ok()}, {"List", designs}}));
    }
};
