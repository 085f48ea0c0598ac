// What the import readers, the lookups and the workbook and XML sources share inside base/exchange (not used
// elsewhere): the parsed items of a definition's description lists, the conditions of a lookup with their values,
// and the rows a dataset reader holds.
#pragma once

#include "base/exchange/uImportUtils.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TStringList;

namespace ImportInternal {

inline const QString kCRLF = QStringLiteral("\r\n");

// One item of a description list: "N=p0|p1|...|p8". Parts past the last one written are empty.
struct TDescrItem {
    QString Number;   // the text before the first "="
    QStringList Parts;
    QString part(int i) const { return Parts.value(i); }
};
TDescrItem parseDescrItem(const QString &Item);
QList<TDescrItem> parseDescrList(const TStringList *List);

// An option of the definition (the text after "KEY=", as written); empty without a filter.
QString option(const TImportFilter *Filter, const QString &Key);
int optionInt(const TImportFilter *Filter, const QString &Key, int Default);

// One condition of a lookup: field, operator, value type (the variant type number as text), value, joiner.
struct TLookupCond {
    QString Field, Operator, Type, Value, Joiner;
    bool Blank = false;   // the condition's text was blank: it adds nothing
};
// The ";"-separated conditions of a description part p8, each split at "#".
QList<TLookupCond> parseConds(const QString &P8);

// A lookup ready to run: its item and its conditions holding the row's values. Values stay apart from the text of
// the description, so a value holding "#", ";", "|" or "##" is a value and nothing else.
struct TLookup {
    TDescrItem Item;
    QList<TLookupCond> Conds;
    bool Empty = false;   // an empty item of a default list: no fallback
};

// The lookup (ExecImportSelector) over a prepared lookup and its prepared fallbacks (the DEFAULT_SELECTOR items,
// in their order).
bool execLookup(const TLookup &Lookup, TImportFilter *Filter, TImportLine &Line, int RowNo,
                const QList<TLookup> &Defaults);

// Adds one condition as a filter row group (field, operator, value converted to its type); false with Error when
// the type or the value does not convert, the filter then unchanged.
bool addCondition(Variant &Filter, const QList<TLookupCond> &Conds, QString &Error);

// A text of the client's message table (the built-in text of Key).
QString text(const char *Key);

// The row of an error message: "Ред No: <row>" CR LF <text>.
QString rowMessage(int Row, const QString &Text);

// Hands a message to the sink the progress window installed; false (nothing done) without one.
bool reportMessage(int OpCode, const QString &Msg);

}   // namespace ImportInternal

// The rows of a table, read into memory by a dataset reader's source: Names from the first row of a workbook (or
// the mapping's fields), then one list of texts per row.
class TImportRows {
public:
    QStringList Names;
    QList<QStringList> Rows;
    int FieldCount = 0;
};
