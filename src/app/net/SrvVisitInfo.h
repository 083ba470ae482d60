#pragma once

#include "core/Errors.h"
#include "net/JsView.h"
#include "net/SrvPartRow.h"
#include "net/SrvPhotoRow.h"
#include "net/SrvStepRow.h"

// One service visit with its steps, parts and photos. The setters write into the shared object.
class SrvVisitInfo : public JsView {
    JS_MODEL(SrvVisitInfo)
    JS_TEXT_N(visNo, "VisNo") JS_TEXT_N(custName, "CustName") JS_TEXT_N(siteName, "SiteName")
    JS_TEXT_N(devName, "DevName") JS_TEXT_N(modelName, "ModelName") JS_TEXT_N(serialNo, "SerialNo")
    JS_TEXT_N(conNo, "ConNo") JS_TEXT_N(contact, "Contact") JS_TEXT_N(phone, "Phone") JS_TEXT_N(address, "Address")
    JS_TEXT_N(note, "Note") JS_TEXT_N(planDate, "PlanDate") JS_TEXT_N(planFrom, "PlanFrom")
    JS_TEXT_N(planTo, "PlanTo") JS_TEXT_N(startAt, "StartAt") JS_TEXT_N(endAt, "EndAt")
    JS_INT(visStatus, "VisStatus")
    JS_BOOL(hasSign, "HasSign") JS_BOOL(requireSign, "RequireSign") JS_BOOL(requirePhoto, "RequirePhoto")
    JS_LIST(SrvStepRow, steps, "Steps") JS_LIST(SrvPartRow, parts, "Parts") JS_LIST(SrvPhotoRow, photos, "Photos")
    void visStatus(qint64 value) const { js.set(u"VisStatus", value); }
    // A visit is never marked unsigned again.
    void markSigned() const { js.set(u"HasSign", true); }
    // The list under the key, to append to in place; stored first when absent.
    // Throws TypeError when the key holds something else.
    JsonListPtr rawList(QAnyStringView key) const
    {
        const JsonValue value = js[key];
        if (value.isList())
            return value.list();
        if (!value.isNull())
            throw TypeError(QStringLiteral("\"%1\" holds no list").arg(key.toString()));
        auto list = JsonList::create();
        js.set(key, list);
        return list;
    }
};
