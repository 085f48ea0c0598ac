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
// its receiving item entry: the entry it names (AppliesToItemEntry_Id), else the entry this posting wrote for the
// document's line it names (lineEntries: line id -> item entry). Refused, naming the line: a charge line without
// shares; shares that do not add up to the charge to the cent; a named entry that is not a sale (EntryType 1) of the
// document's customer in the company or, with correctedInvoice given (a memo), not one of that invoice; a share
// whose line wrote no item entry. The shares then leave the document's rows and are kept posted.
void PostItemCharges(Database &db, const PostingKit::TPostedDocument &posted, const QString &sourceDoc,
                     const QString &docNo, const QList<TItemChargeLine> &lines, int sign,
                     const QMap<QString, qint64> &lineEntries, const QString &correctedInvoice = QString());
