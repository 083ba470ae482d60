#pragma once

#include "net/JsView.h"
#include "net/WhatsAppInfo.h"

// The result of saving a document, from the server or made on the device for a queued save.
class SaveResponse : public JsView {
    JS_MODEL(SaveResponse)
    JS_BOOL(ok, "ok")
    JS_INT(id, "Id")
    JS_TEXT_N(message, "Message")
    JS_BOOL(queued, "Queued")
    // Queued and held: the server may have it already.
    JS_BOOL(held, "Held")
    JS_CHILD_N(WhatsAppInfo, whatsApp, "WhatsApp")
    static SaveResponse from(qint64 id, const QString &message, bool ok, bool queued = false)
    {
        return SaveResponse(Js::build({{"Ok", ok}, {"Id", id}, {"Message", message}, {"Queued", queued}}));
    }
};
