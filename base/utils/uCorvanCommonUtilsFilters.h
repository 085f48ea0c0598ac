// Filter lists, the compact filter string and the typed criterion.
//
// A filter list is Null (no filter) or a variant array (low bound 0) of rows; a row is a variant array
// [field, operator, value, logic] with an optional fifth element holding bracket characters. The logic joins
// the row to the next one: "AND", "OR", ") AND" (closes a bracket, then AND), or empty on the last row.
//
// The compact filter string writes every row as field, operator and value, each followed by ",", and joins
// rows with "&" (AND), "|" (OR) or ")&" (close bracket, then AND): "Company_Id,=,<#Param(COMPANY_ID)#>,&Closed,=,0,".
// An opening bracket stands in the field text of the first row of a group; a final ")" closes the last group.
// Every ")" between a row's last "," and its "&", "|" or the end closes a bracket after that row: read back, the
// first one before "&" is the ") AND" logic and the others go into the row's bracket element, so
// "(a,=,1,|(b,=,2,&c,=,3,)|d,=,4,)" keeps all its brackets.
//
// A typed criterion gives one row per value (a wildcard list "a*|b*" one LIKE row per value); its last row has
// an empty logic.
//
// The typed criterion is what a user types as the condition for one column: ">=5", "10..20", "ab*", "1|3".
// All routines are free functions without state; failures are logged and never reach the caller.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"
#include "platform/data/DataPacket.h"   // TFieldType

#include <QtCore/QString>
#include <functional>

// The value function a reader of a compact string passes to resolve placeholders in values.
using FConvertFilterTagValues = std::function<QString(const QString &)>;

// Classification of one character of a typed criterion.
enum TSimbol { sbEqual, sbLsEqual, sbGrEqual, sbLess, sbGreater, sbPoints, sbDifferent, sbNotSimbol };

// Reads a compact filter string into a filter list; Null when Str has fewer than three ","-separated parts.
// Each value passes through ValueFunc when one is given.
STEMWERK_API Variant BuildFilterFromStr(const QString &Str, const FConvertFilterTagValues &ValueFunc = {});

// Writes a filter list as a compact filter string; empty for Null or a non-array.
STEMWERK_API QString BuildStrFilter(const Variant &Filter);

// Joins two filter lists: the rows of Filter2 first, then those of Filter1, each list a bracketed group when
// it has several rows. Null when neither has rows.
STEMWERK_API Variant GetAllFilter(const Variant &Filter1, const Variant &Filter2);

// Reads the older text form: rows separated by "\\", the parts of a row by "/" (field/operator/value/logic).
STEMWERK_API Variant GetFilterFromStr(const QString &Str);

class TField;

// Turns a typed criterion for one field into filter rows: with a field its data type drives the conversion and
// its origin ("Table.Field") is the column; without one (nullptr) FieldName is the column and the values stay
// text. Null when nothing usable results (a value that does not convert has been reported to the user).
STEMWERK_API Variant BuildFilter(TField *Field, const QString &Text, const QString &FieldName);

// The core of BuildFilter, for a column without a field object. Typed True: FieldType drives the conversion;
// Typed False: the values stay text.
STEMWERK_API Variant BuildFilterOfType(bool Typed, TFieldType FieldType, const QString &Column, const QString &Text);

// Splits a typed criterion into the low end of a range (Value1), the value part (Value2) and the operator
// ("=", "<>", "<", ">", "<=", ">=", ".." or "*" for a pattern).
STEMWERK_API void PreparateFilterString(const QString &Text, QString &Value1, QString &Value2, QString &Operator);

// Converts the low end (into V2) and the list of values of Value2 (into V1: an array of [value, logic] pairs)
// for a field type. False when a value does not convert; the user has then been told why.
STEMWERK_API bool ConvertFldValues(TFieldType FieldType, const QString &Value1, const QString &Value2, Variant &V1,
                                   Variant &V2);

// A typed date (or relative interval such as "-7D") as "yyyymmdd"; empty when Text is no date.
// With Flag False a relative interval comes back unchanged.
STEMWERK_API QString GenerateDate(const QString &Text, bool Flag);

STEMWERK_API TSimbol SetSimbol(const QString &S);

// Reads items "field<D>operator<D>variant type code<D>value" each ended by "|" or "&" and joins the rows to Filter.
STEMWERK_API void BuildFilterFromString(const QString &Str, const QString &Delimiter, Variant &Filter);

// Replacement of a computed placeholder value: always an empty text.
STEMWERK_API QString ReplaceCompValue(const QString &S);
