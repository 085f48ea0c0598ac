// Helpers for SQL text the client composes: the table a statement works on, a statement with its "?" parameters
// filled in for a log, the INSERT that records such a text in a log table, SQL literals for variant values, and
// stored field-type numbers read back as field types and field classes.
//
// Every text literal is made by QuotedStr, so a value can never end its literal early.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

class TStringList;
class TStrings;
class Variant;
struct TProviderParam;
enum class TFieldType : uint8_t;

// The table of a SELECT or DELETE (the word after "FROM "), an INSERT (after "INTO ") or an UPDATE (after
// "UPDATE "), upper-cased; the name must be followed by a blank. Empty text for any other statement, for a
// statement without the keyword and a blank, and for one that ends right after the table name.
STEMWERK_API QString GetTableNameFromSQL(const QString &SQL);

// The statement's lines, each ended by CR LF, with the literal of the next parameter in place of every "?" (the
// first "?" takes parameter 0): NULL for a null or unassigned value, a date as 'yyyymmdd' (the time dropped),
// anything else as its quoted text. Without parameters (nullptr), and for a "?" beyond the last parameter, the
// "?" stays. Characters of code 0, in the statement or in a literal, are written as the two characters "\0".
STEMWERK_API QString parseSQLtoText(const TStrings &SQL, const QList<TProviderParam> *Params);

// The INSERT that records the statement (its text as parseSQLtoText gives it) in the log table, in four lines:
//   INSERT INTO <LogTable>(ID, SQLSTRING , <name>, ..., TableName) values (
//   '<new unique id>',
//   '<statement text>'
//   , '<value>', ..., '<table>')
// Fields holds name=value lines, the names being the caller's column names; TableName is added only when the
// statement names a table. The caller owns the list.
STEMWERK_API std::unique_ptr<TStringList> PrepareSQLQueryToLog(const TStrings &SQL, const QList<TProviderParam> *Params,
                                                               const TStrings &Fields, const QString &LogTable);

// V as an SQL literal: null gives '' and unassigned empty text; small integers, integers, singles and doubles
// their number unquoted; a date 'dd.mm.yy hh:nn:ss', a time of day alone '30.12.1899 hh:nn:ss'; a text quoted
// (upper-cased first when UpperCase), except a text that is already one complete quoted literal or reads NULL,
// which is used as it is. Other kinds give empty text.
STEMWERK_API QString GetVariantAsString(const Variant &V, bool UpperCase);

// The field type stored as a number: 1 to 37 in the classic numbering (1 ftString ... 37 ftFMTBcd), anything
// else ftUnknown.
STEMWERK_API TFieldType GetFieldType(int FieldTypeNo);

// The name of the class the platform makes the fields of a type with: TField serves every type; ftUnknown has
// none (empty text).
STEMWERK_API QString GetFieldClass(TFieldType FieldType);
