/*
 * Builds SQL text, mainly to record executed statements in a log table. PrepareSQLQueryToLog has
 * parseSQLtoText fill in the parameters, looks for the table in the resulting text with
 * GetTableNameFromSQL, and wraps both in an INSERT. GetVariantAsString makes literals by rules of
 * its own, which differ from those for logged parameters in dates, numbers and nulls. The
 * field-type functions at the end stand apart from this path. Nothing here keeps state between
 * calls.
 */
#include "base/utils/CommonUtilsSql.h"

#include "base/utils/CommonUtilsIds.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

#include <cmath>
#include <iterator>
#include <typeinfo>

namespace {

const QChar kQuote = u'\'';

// The two characters "\0" in place of every character of code 0.
QString nulsWritten(const QString &S)
{
    QString r = S;
    return r.replace(QChar(0), QStringLiteral("\\0"));
}

// S is one complete literal as QuotedStr writes it: quoted at both ends, every quote inside doubled.
bool isOneQuotedLiteral(const QString &S)
{
    // A single quote character would count as both ends, so at least two are required.
    if (S.size() < 2 || !S.startsWith(kQuote) || !S.endsWith(kQuote)) return false;
    const qsizetype last = S.size() - 1;
    for (qsizetype i = 1; i < last; ++i) {
        if (S[i] != kQuote) continue;
        // Inside, a quote needs a partner before the closing one: 'it''s' passes, while 'a' or 'b'
        // fails at the quote after a, and so does 'a''.
        if (i + 1 >= last || S[i + 1] != kQuote) return false;
        ++i;   // the pair stands for one quote
    }
    return true;
}

// The literal of one statement parameter.
QString parameterLiteral(const Variant &Value)
{
    if (Value.IsNull() || Value.IsEmpty()) return QStringLiteral("NULL");
    // 5 March 2024, 14:30 becomes '20240305'.
    if (Value.VarType() == varDate) return QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), Value.ToDateTime()));
    // Numbers are quoted as well, unlike in GetVariantAsString.
    return QuotedStr(Value.ToString());
}

}

QString GetTableNameFromSQL(const QString &SQL)
{
    // Upper-casing the whole statement makes the keyword search ignore case; it is also why the
    // table name comes back in capitals.
    const QString U = AnsiUpperCase(Trim(SQL));
    QString keyword;
    if (U.startsWith(QLatin1String("SELECT")) || U.startsWith(QLatin1String("DELETE")))
        keyword = QStringLiteral("FROM");
    else if (U.startsWith(QLatin1String("INSERT")))
        keyword = QStringLiteral("INTO");
    else if (U.startsWith(QLatin1String("UPDATE")))
        keyword = QStringLiteral("UPDATE");
    else
        return QString();
    // Pos counts from 1, with 0 for not found. In "UPDATE ORDERS SET" the keyword is at 1, the
    // rest starts at 1 + 6 + 1 = 8, its first blank is at 7, and the six characters before it are
    // the name.
    const qsizetype at = Pos(keyword + u' ', U);
    if (at == 0) return QString();
    const QString rest = Copy(U, at + keyword.size() + 1);
    const qsizetype blank = Pos(u' ', rest);
    return blank > 0 ? Trim(Copy(rest, 1, blank - 1)) : QString();
}

// Goes through the text once and never rescans what it has inserted, so a "?" inside a parameter's
// value stays and uses up no parameter.
QString parseSQLtoText(const TStrings &SQL, const QList<TProviderParam> *Params)
{
    const QString text = SQL.Text();
    QString out;
    out.reserve(text.size());
    int next = 0;
    for (const QChar c : text) {
        if (c == u'?') {
            // With no list, or too few entries in it, the mark is copied unchanged.
            if (Params && next < Params->size())
                out += nulsWritten(parameterLiteral(Params->at(next).Value));
            else
                out += c;
            ++next;
        } else if (c == QChar(0)) {
            out += QStringLiteral("\\0");
        } else {
            out += c;
        }
    }
    return out;
}

std::unique_ptr<TStringList> PrepareSQLQueryToLog(const TStrings &SQL, const QList<TProviderParam> *Params,
                                                  const TStrings &Fields, const QString &LogTable)
{
    // Both lists grow in step, each entry led by its own comma, so that every column keeps its
    // value at the same place.
    QString columns, values;
    for (int i = 0; i < Fields.Count(); ++i) {
        columns += QStringLiteral(", ") + Fields.Names(i);
        values += QStringLiteral(", ") + QuotedStr(Fields.ValueFromIndex(i));
    }
    const QString S = parseSQLtoText(SQL, Params);
    // The search runs on the text with the parameters filled in, the same text that is logged.
    const QString T = GetTableNameFromSQL(S);
    // Column and value are added together or not at all; otherwise the INSERT would have unequal
    // counts.
    if (!Trim(T).isEmpty()) {
        columns += QStringLiteral(", TableName");
        values += QStringLiteral(", ") + QuotedStr(T);
    }
    auto result = std::make_unique<TStringList>();
    result->Add(QStringLiteral("INSERT INTO ") + LogTable + QStringLiteral("(ID, SQLSTRING ") + columns +
                QStringLiteral(") values ("));
    result->Add(QuotedStr(CreateUniqueID()) + QStringLiteral(", "));
    // Quotes already in the statement are doubled, so A = 'x' is stored as 'A = ''x''' and the
    // whole statement stays one literal.
    result->Add(QuotedStr(S));
    result->Add(values + QStringLiteral(")"));
    return result;
}

QString GetVariantAsString(const Variant &V, bool UpperCase)
{
    switch (V.VarType()) {
    case varNull:
        // Null becomes an empty literal here, while a logged parameter writes NULL.
        return QStringLiteral("''");
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
        return V.ToString();
    case varDate: {
        // A time of day alone has no date part (its text is the time alone where dates of day 0 are not
        // written); it is written on the day 0 in full.
        const TDateTime value = V.ToDateTime();
        // The whole part of the value counts days and the fraction is the time: 0.5 has day 0 and
        // gives '30.12.1899 12:00:00'.
        const bool timeAlone = std::trunc(value.Value) == 0;
        return QuotedStr(FormatDateTime(
            timeAlone ? QStringLiteral("30.12.1899 hh:nn:ss") : QStringLiteral("dd.mm.yy hh:nn:ss"), value));
    }
    case varOleStr:
    case varString:
    case varUString: {
        const QString text = V.ToString();
        // A text that already is one whole literal, or the word NULL, goes in as it is; anything else is quoted,
        // a text that merely starts with a quote too.
        if (isOneQuotedLiteral(text) || AnsiUpperCase(Trim(text)) == QLatin1String("NULL")) return text;
        // Upper-casing applies only to text quoted here; a ready literal or a NULL keeps its case.
        return QuotedStr(UpperCase ? AnsiUpperCase(text) : text);
    }
    default:
        // Booleans and 64-bit integers are among the kinds that end up here, so the caller must
        // expect empty text in place of a literal.
        return QString();
    }
}

// The number is the index into the table, so the order of the entries is the storage format: new
// types may only be added at the end.
TFieldType GetFieldType(int FieldTypeNo)
{
    // The stored numbers, each with its type.
    static const TFieldType types[] = {
        TFieldType::ftUnknown,       // 0
        TFieldType::ftString,        // 1
        TFieldType::ftSmallint,      // 2
        TFieldType::ftInteger,       // 3
        TFieldType::ftWord,          // 4
        TFieldType::ftBoolean,       // 5
        TFieldType::ftFloat,         // 6
        TFieldType::ftCurrency,      // 7
        TFieldType::ftBCD,           // 8
        TFieldType::ftDate,          // 9
        TFieldType::ftTime,          // 10
        TFieldType::ftDateTime,      // 11
        TFieldType::ftBytes,         // 12
        TFieldType::ftVarBytes,      // 13
        TFieldType::ftAutoInc,       // 14
        TFieldType::ftBlob,          // 15
        TFieldType::ftMemo,          // 16
        TFieldType::ftGraphic,       // 17
        TFieldType::ftFmtMemo,       // 18
        TFieldType::ftParadoxOle,    // 19
        TFieldType::ftDBaseOle,      // 20
        TFieldType::ftTypedBinary,   // 21
        TFieldType::ftCursor,        // 22
        TFieldType::ftFixedChar,     // 23
        TFieldType::ftWideString,    // 24
        TFieldType::ftLargeint,      // 25
        TFieldType::ftADT,           // 26
        TFieldType::ftArray,         // 27
        TFieldType::ftReference,     // 28
        TFieldType::ftDataSet,       // 29
        TFieldType::ftOraBlob,       // 30
        TFieldType::ftOraClob,       // 31
        TFieldType::ftVariant,       // 32
        TFieldType::ftInterface,     // 33
        TFieldType::ftIDispatch,     // 34
        TFieldType::ftGuid,          // 35
        TFieldType::ftTimeStamp,     // 36
        TFieldType::ftFMTBcd,        // 37
    };
    // The upper bound follows the table's length, 38 entries with 37 as the last valid number, and
    // so grows with it.
    if (FieldTypeNo < 1 || FieldTypeNo >= int(std::size(types))) return TFieldType::ftUnknown;
    return types[FieldTypeNo];
}

// The type matters only for telling ftUnknown apart; every other one gives the name of the same
// class.
QString GetFieldClass(TFieldType FieldType)
{
    if (FieldType == TFieldType::ftUnknown) return QString();
    return TComponent::ClassNameOf(typeid(TField));
}
