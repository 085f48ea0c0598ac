// The central credit register's files: the column layout (XML root VATLedgerExport, one DsIndex per register, a
// LedgerRow per column), the register writer (fixed-width columns, one blank between them, Windows-1251, CR LF),
// the files' and archives' names, and the packing of each text file into a zip archive of its own.
#pragma once

#include "accounting/LedgeronExport.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TDataSet;
class TField;

namespace ccr {

// The registers in their order (also their FieldType and, plus one, their dataset index of FormID 4060).
enum TRegister { rBORR = 0, rCRED = 1, rCUCR = 2, rCREV = 3 };
constexpr int RegisterCount = 4;

LEDGERON_API QString RegisterPrefix(int Register);      // "BORR", "CRED", "CUCR", "CREV"
LEDGERON_API QString RegisterTable(int Register);       // "G_BORR", ...
LEDGERON_API QString RegisterDateField(int Register);   // "BORR_DATE", ...

// One column of a register's file.
struct TColumn {
    QString FieldName;
    int FieldSize = 0;
    bool Left = false;   // FieldPosition equal to the left-alignment text
    int FieldType = 0;   // the register
};

// The layout XML of the columns (rows sorted into the four DsIndex elements by their FieldType); empty when there is
// no column at all. LeftText/RightText: the texts of c_LeftBG and c_RightBG.
LEDGERON_API QString LayoutXml(const QList<TColumn> &Columns, const QString &LeftText, const QString &RightText);
// The columns of a layout XML, by register in their order; a row of a FieldType outside 0..3 or without a field name
// is dropped. A text that is no layout gives no column.
LEDGERON_API QList<TColumn> ReadLayoutXml(const QString &Xml, const QString &LeftText);

// A field's value as the register writes it: whole numbers ("0") for float and BCD fields but CRED_INTR and
// CUCR_INTR ("0.00"), "yyyymmdd" for dates, the text of other fields.
LEDGERON_API QString FieldText(TField *Field);

// The register's lines for its columns (those naming no field of the dataset are passed over), from the first
// record to the last, in Windows-1251 with CR LF; the dataset is left on its first record. WrittenIds receives the
// Ids of the records written (all of them, once the whole text is made); OnLine is called after each line. Raises
// Exception naming the record (the contract by its number, the borrower by its name and number, else its Id or its
// number) and the field for: a value longer than its column (it would shift the rest of the line), a Null amount, a
// character the code page lacks.
LEDGERON_API QByteArray RegisterText(TDataSet *Register, const QList<TColumn> &Columns,
                                     QStringList *WrittenIds = nullptr, const std::function<void()> &OnLine = {});

// "BORR_" + B + "_" + D + "00" [+ "_" + NN] + "_W1251" (without extension); D is "yymmdd", NN two digits.
LEDGERON_API QString FileStem(int Register, const QString &LittleBAE, TDateTime Date, bool Corrective, int Counter);

// Writes Text into Folder + Stem + ".txt", packs it into Folder + Stem + ".zip" under its own name and removes the
// text file, so that only the archive remains. Raises Exception naming a file that cannot be written or packed.
LEDGERON_API QString WriteAndPack(const QString &Folder, const QString &Stem, const QByteArray &Text);

}   // namespace ccr
