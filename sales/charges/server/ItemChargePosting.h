// The posting of item charges with their document: the shares of a charge line (D_ItemChargeAssignment) become value
// entries on the item entries that receive them, and are kept as posted shares (D_PostItemChargeAssigment).
#pragma once

#include "base/server/PostingKit.h"

#include <QtCore/QMap>

// A charge line of the document being posted (Type 4): its id, number and code, and its local net value in cents.
struct TItemChargeLine {
    QString lineId;
    int lineNo = 0;
    QString code;
    qint64 cents = 0;
};

// Writes the shares of the charge lines of document sourceDoc (its sale side rows, SalePurch 1) as value entries of
// the posted document: each share's amount, with the sign given (1 a sale, -1 a credit memo), on the sales amount of
// its receiving item entry: the entry it names (AppliesToItemEntry_Id, one of the company's), else the entry this
// posting wrote for the document's line it names (lineEntries: line id -> item entry). A charge line without shares
// posts on its sales account only. Refused, naming the line: shares that do not add up to the charge to the cent, a
// share whose receiving entry is none of the company's or whose line wrote no item entry. The shares then leave the
// document's rows and are kept posted.
void PostItemCharges(Database &db, const PostingKit::TPostedDocument &posted, const QString &sourceDoc,
                     const QString &docNo, const QList<TItemChargeLine> &lines, int sign,
                     const QMap<QString, qint64> &lineEntries);
