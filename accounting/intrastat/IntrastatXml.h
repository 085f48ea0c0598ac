// The Intrastat declaration files: the bare list of items (root INTRANS) and the declaration in its envelope (root
// INSTAT), UTF-8, without indentation. The lines come from the Intrastat journal (G_IntrastatDeclaration), the
// header from fn_GetIntrastatDeclarationInfo and the dialog that confirms it.
#pragma once

#include "accounting/LedgeronExport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

class TDataSet;

namespace intrastat {

// One journal line, with the journal's field values (Null where the line has none).
struct TLine {
    Variant RowNo, RowType, Item_Id, CountryOfOrigin, Country_Code, TransportNationality, Weight, Value_LCY,
        StatValue_LCY, Quantity_ExMeasure, StatProcedure, DealKind, TransportType, Region_Code, TermsOfDelivery;
};

// The envelope's header as the dialog holds it: texts as shown, the lists by their chosen index.
struct THeader {
    QString CompBulstat, CompName, CompAddress, CompCity, CompPostCode, CompPhone, CompFaxNo;
    int EIKTypeIndex = -1;
    QString EmployeeName, EmployeeAddress, EmployeeCity, EmployeePostCode, EmployeePhone, EmployeeMobile, EmployeeEmail;
    QString DeclarationNo;
    QString AccPeriod;   // "mmyyyy"
    int FunctionIndex = -1, FlowIndex = -1;
    QString TotalNetMass, TotalAmount, TotalStatisticValue, LinesCount;
};

// The journal's lines in dataset order (the dataset is left on its first record).
LEDGERON_API QList<TLine> LinesOf(TDataSet *Journal);

// A value of an item element as text: empty for Null, numbers in general format with "." and no thousands
// separator (12.5, 100), other values as their text.
LEDGERON_API QString ValueText(const Variant &Value);

// The first and the last day ("yyyymmdd") of a reference period "mmyyyy"; false for a text that is no such period.
LEDGERON_API bool PeriodBounds(const QString &AccPeriod, QString &Start, QString &End);

// What makes the lines unfit for one declaration file, as a message naming the row: a combined-nomenclature code
// that is not eight digits, a nature of transaction longer than its two codes, a missing net mass, invoiced or
// statistical value, a line of the other flow (RowType 1 dispatch, 0 arrival; -1: all lines of one flow). Empty
// when they are fit.
LEDGERON_API QString CheckLines(const QList<TLine> &Lines, int RowType);

// What makes the header unfit, as a message: a list index outside its values, a reference period that is no
// "mmyyyy" period. Empty when it is fit.
LEDGERON_API QString CheckHeader(const THeader &Header, int EIKTypes, int Functions, int Flows);

// The file of items: <?xml version="1.0" encoding="UTF-8" standalone="yes"?><INTRANS><Item>...</Item>...</INTRANS>.
LEDGERON_API QByteArray ItemsXml(const QList<TLine> &Lines);

// The declaration in its envelope (standalone "no"), dated Now.
LEDGERON_API QByteArray EnvelopeXml(const THeader &Header, const QList<TLine> &Lines, TDateTime Now);

}   // namespace intrastat
