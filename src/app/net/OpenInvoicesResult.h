#pragma once

#include "net/JsView.h"
#include "net/OpenInvoiceRow.h"

// The open invoices of a customer and the delegate's limit of days.
class OpenInvoicesResult : public JsView {
    JS_MODEL(OpenInvoicesResult)
    JS_LIST(OpenInvoiceRow, items, "Items")
    JS_INT(delegateDays, "DelegateDays")
    // Built from the server's reply (none when the reply was empty).
    static OpenInvoicesResult ofReply(const std::optional<Js> &reply)
    {
        const JsonValue items = reply ? (*reply)[u"Items"] : JsonValue();
        return OpenInvoicesResult(Js::build({{"Items", items.isList() ? items : JsonValue(JsonList::create())},
                                             {"DelegateDays", reply ? reply->i(u"DelegateDays") : 0}}));
    }
};
