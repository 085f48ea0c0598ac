// The lines an import hands to a screen: one cell per master field, with the raw value read from the file and
// whether the cell identifies the record.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TField;
struct TFormatSettings;

struct STEMWERK_API TImportCell {
    QString FldName;   // the master field
    Variant FldData;   // the value as read
    bool IsUnique = false;
    bool Merge = false;
};
class STEMWERK_API TImportLine : public QList<TImportCell> {
public:
    using QList<TImportCell>::QList;
};
// The lines of one imported record, in file order.
using TImportSet = QList<TImportLine>;

// What an import line does with its master record.
enum TImportAction : int {
    iaInsert = 0,           // every line is a new record
    iaUpdate = 1,           // the matching record is changed; a line without one is skipped
    iaUpdateOrInsert = 2,   // the matching record is changed, else a new one is made
    iaInsertNew = 3,        // a new record only when none matches
    iaInsertAll = 4,        // as iaInsert
};

// What PrepareImportCDS answers.
enum TImportPrepared : int { ipError = -1, ipReady = 0, ipSkip = 1 };
