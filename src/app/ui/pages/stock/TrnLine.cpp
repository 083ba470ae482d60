/*
 * Turns one row of a stored transfer document into an editable line, copying values by key except
 * for the unit and cu, which TransferDoc works out. TransferPageState collects these lines and
 * later writes them back into its payload.
 */
#include "ui/pages/stock/TrnLine.h"

#include "net/TransferDoc.h"

TrnLine TrnLine::fromDoc(const Js &line)
{
    TrnLine out;
    out.mid = line.i(u"Mid");
    out.uid = line.i(u"Uid");
    out.unit = TransferDoc::lineUnit(line);
    out.name = line.s(u"Name");
    out.num = line.s(u"Num");
    out.code = line.s(u"Code");
    out.unitName = line.s(u"UnitName");
    out.cu = TransferDoc::lineCu(line);
    // Falls back to 1 when the row gives no quantity, so the line still counts in the totals and
    // leaves room for a delivery.
    out.qty = line.d(u"Quant", 1.0);
    out.delivered = line.d(u"QtyDelivery");
    out.price = line.d(u"Price");
    out.lineNote = line.s(u"Note");
    out.lnGuid = line.s(u"LnGuid");
    out.sourceInv = line.s(u"SourceInv");
    out.iidSource = line.i(u"IidSource");
    out.oOid = line.i(u"OOid");
    out.subCode = line.s(u"SubCode");
    out.subCodeId = line.i(u"SubCodeId");
    out.expDate = line.s(u"ExpDate");
    out.xCenter = line.s(u"XCenter");
    out.lic = line.i(u"Lic");
    out.supId = line.i(u"SupId");
    out.loc = line.s(u"Loc");
    out.uRate = line.d(u"URate");
    out.price1 = line.d(u"Price1");
    out.mPrice = line.d(u"MPrice");
    out.lPrice = line.d(u"LPrice");
    out.projId1 = line.i(u"ProjId1");
    out.projId2 = line.i(u"ProjId2");
    out.wid = line.i(u"WidIn");
    out.widIn = line.i(u"WidOut");
    return out;
}
