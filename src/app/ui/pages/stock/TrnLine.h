#pragma once

#include "net/Js.h"
#include "net/MatUnitRow.h"

#include <QList>
#include <optional>

#include <QString>

// One line of a stock transfer.
struct TrnLine {
    qint64 mid = 0;
    qint64 uid = 0;
    qint64 unit = 1;
    QString name;
    QString num;
    QString code;
    QString unitName;
    double cu = 1;
    double qty = 1;
    double delivered = 0;
    double price = 0;
    QString lineNote;
    QString lnGuid;
    QString sourceInv;
    qint64 iidSource = 0;
    qint64 oOid = 0;
    QString subCode;
    qint64 subCodeId = 0;
    QString expDate;
    QString xCenter;
    qint64 lic = 0;
    qint64 supId = 0;
    QString loc;
    double uRate = 0;
    double price1 = 0;
    double mPrice = 0;
    double lPrice = 0;
    qint64 projId1 = 0;
    qint64 projId2 = 0;
    // The line's from store and to store.
    qint64 wid = 0;
    qint64 widIn = 0;
    // The item's units, read once in send mode.
    std::optional<QList<MatUnitRow>> units;

    // A line of a transfer read back from the server. Its "WidIn" is the
    // line's from store and its "WidOut" the to store, as the server names them.
    static TrnLine fromDoc(const Js &line);
};
