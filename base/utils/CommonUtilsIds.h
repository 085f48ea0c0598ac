// Identifiers: document number series, the largest id of a dataset, new unique ids, and the hidden key that
// list and combo-box items carry.
//
// A series number is a text ending in a run of digits ('INV000123'); what stands before the run is kept. The
// run may start with zeros, which stay as long as the new number fits. An optional prefix stands inside the
// run, directly before the number ('INV2024' + '00017' with the prefix '2024'), and is not counted.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Object.h"

#include <QtCore/QString>

class TDataSet;

// Start and End (from 1) of the digit run at the end of S; both 0 when S does not end with a digit.
STEMWERK_API void GetIntPosition(const QString &S, int &Start, int &End);

// Raises the number of the series No by Step (64-bit). No always receives the new number; the result is False
// when the new number is above the digit run of MaxNo (the series is exhausted) and on any error (No without
// digits, a number out of range), which is logged.
STEMWERK_API bool IncSeriesNo(QString &No, const QString &MaxNo, const QString &Prefix, int Step, bool UsePrefix);

// Rebuilds No around the new number NewNum: the text before the run (before the prefix when UsePrefix), the
// prefix, what is left of the run's leading characters, then NewNum. Start and End are those of
// GetIntPosition, Start already moved past the prefix when UsePrefix. A new number with more digits than the run
// replaces the whole run (99 + 1 in 'A99' gives 'A100'). False (logged) when the positions do not fit No.
STEMWERK_API bool ReplaceNoText(QString &No, QString &NewNum, const QString &Prefix, int Start, int End,
                                bool UsePrefix);

// The largest integer value of the field over all records (the dataset ends after its last record), -1 when
// the field does not exist, the dataset has no records or every value is below 0. Null values are skipped. A
// value that is no number is logged and the largest value found until then is returned.
STEMWERK_API int GetMaxId(TDataSet *DataSet, const QString &FieldName);

// A new globally unique id: 32 upper-case hexadecimal characters.
STEMWERK_API QString CreateUniqueID();

// A list or combo-box item's hidden key: the record id and a second text. The list's owner frees it with the
// items.
class STEMWERK_API TIdStore : public TObject {
public:
    TIdStore(const QString &id = QString(), const QString &code = QString()) : id(id), Code(code) {}
    QString ClassName() const override { return QStringLiteral("TIdStore"); }
    static TIdStore *CreateNew(const QString &nId) { return new TIdStore(nId); }
    static TIdStore *CreateNew(const QString &nId, const QString &nId2) { return new TIdStore(nId, nId2); }
    QString id;
    QString Code;
};
