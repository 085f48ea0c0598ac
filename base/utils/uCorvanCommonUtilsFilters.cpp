/*
 * Converts filter conditions between variant rows of field, operator, value and logic, the compact
 * string joined by "&" and "|", and the criterion typed for one column. For a typed criterion
 * BuildFilterOfType drives the work: PreparateFilterString splits off the operator,
 * ConvertFldValues turns the value part into pairs of value and logic, and the rows are put
 * together from those pairs. Messages, logging, the current date and relative intervals come from
 * the hooks in FilterListsDeps, fetched anew at each use. The list builders collect rows outside
 * the guarded body, so BuildFilterFromStr, GetAllFilter and BuildFilterOfType still return what
 * was gathered before an exception.
 */
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanCommonUtilsFiltersDeps.h"
#include "base/utils/CommonUtilsLists.h"
#include "platform/data/Field.h"

#include <QtCore/QDate>
#include <QtCore/QTime>
#include <QtCore/QLocale>
#include <cmath>
#include <exception>

namespace {

// Messages shown when a typed value does not fit the field.
const QString err_NotIntegerValue = QStringLiteral("Въведената стойност трябва да е целочислена");
const QString err_NotFloatValue = QStringLiteral("Въведената стойност трябва да е дробно число");
const QString err_NotValidDate = QStringLiteral("Грешно въведена дата ");

// EVariantError hands over its text as a QString through Message; what() of other exceptions is
// bytes and is decoded as UTF-8.
QString exceptionText(const std::exception &e)
{
    if (auto ve = dynamic_cast<const EVariantError *>(&e)) return ve->Message();
    return QString::fromUtf8(e.what());
}

void logError(const char *procName, const QString &message)
{
    // The hook may be unset, in which case the message is dropped silently.
    auto &log = FilterListsDeps().LogError;
    if (log) log(QString::fromLatin1(procName), message);
}

// Runs body; an exception is logged under procName and swallowed.
template <typename F> void guarded(const char *procName, F &&body)
{
    // A return inside body leaves just the lambda, so the calling routine goes on after guarded
    // with whatever body stored in the captured variables.
    try {
        body();
    } catch (const std::exception &e) {
        logError(procName, exceptionText(e));
    } catch (...) {
        logError(procName, QStringLiteral("Unknown error"));
    }
}

// The item at index (from 0) of a delimited list; empty when the list has fewer items.
QString itemAt(const QString &list, QChar delimiter, int index)
{
    return GetItemAtPos(list, QString(delimiter), index);
}

// A row without a bracket element; rowBrackets reads it as having no brackets.
Variant row4(const Variant &f, const Variant &o, const Variant &v, const Variant &l)
{
    return Variant(TVariantArray{f, o, v, l});
}

// The fifth element b holds bracket characters, such as "(" before the first row of a group or ")"
// after its last.
Variant row5(const Variant &f, const Variant &o, const Variant &v, const Variant &l, const Variant &b)
{
    return Variant(TVariantArray{f, o, v, l, b});
}

Variant listOrNull(const TVariantArray &rows)
{
    // No rows means no filter, which is expressed as Null rather than as an empty array, so
    // callers have one form to test for.
    return rows.isEmpty() ? Variant::Null() : Variant(rows);
}

// A filter list with at least one row: an array whose first element is not empty.
bool hasRows(const Variant &filter)
{
    // The order of the tests matters: the element at the low bound may be read once the value is
    // known to be an array with at least one element.
    return filter.IsArray() && filter.Count() > 0 && !filter[filter.LowBound()].IsEmpty();
}

QString rowBrackets(const Variant &row)
{
    // Elements are addressed from the row's own low bound, since a row built elsewhere need not
    // start at 0.
    return row.Count() > 4 ? VarToStr(row[row.LowBound() + 4]) : QString();
}

// Appends the rows of one group, bracketed when it has several rows; the last row takes lastLogic.
void appendGroup(TVariantArray &out, const Variant &filter, const QString &lastLogic)
{
    // Joiners between the rows of the group stay as they are; the last row's own logic is
    // replaced, because that row now joins to the next group or ends the list. Rows a (OR) and b
    // with lastLogic "AND" become "(" a OR, b ")" AND. Rows need at least four elements when the
    // group has more than one.
    const int lo = filter.LowBound();
    const int n = filter.Count();
    for (int i = 0; i < n; ++i) {
        const Variant &row = filter[lo + i];
        const int rl = row.LowBound();
        const QString t = rowBrackets(row);
        const Variant f = row[rl], o = row[rl + 1], v = row[rl + 2];
        // A single row needs no brackets of its own, but keeps those it already carries.
        if (n == 1) {
            out.append(row5(f, o, v, lastLogic, t));
        } else if (i == 0) {
            // The new bracket goes outside those already there, in front here and behind on the
            // last row, so existing groups stay nested inside the new one.
            out.append(row5(f, o, v, row[rl + 3], QStringLiteral("(") + t));
        } else if (i < n - 1) {
            out.append(row5(f, o, v, row[rl + 3], t));
        } else {
            out.append(row5(f, o, v, lastLogic, t + QStringLiteral(")")));
        }
    }
}

// The number of ")" that stand right before position end of a compact string (a row's closing brackets stand
// between its last "," and its separator).
int closingRunBefore(const QString &text, int end)
{
    // In "(b,=,2,)|" the separator is at position 8 and the run is 1. The count stops at the ","
    // after the value, so a ")" that belongs to the value is not counted. With end 0 the answer is
    // 0.
    int n = 0;
    while (end - n > 0 && text.at(end - n - 1) == QLatin1Char(')')) ++n;
    return n;
}

QString formatFloat(double d)
{
    // Shortest text that reads back to the same value, "." as separator, no exponent for ordinary values.
    QString s = QString::number(d, 'g', 15);
    // An exponent shows up for very large or very small values and is written without its plus
    // sign: 1e20 is first "1e+20", then "1E20".
    if (s.contains(QLatin1Char('e'))) s = s.toUpper().replace(QStringLiteral("E+"), QStringLiteral("E"));
    return s;
}

bool allDigits(const QString &s)
{
    // Empty text must fail here, because GenerateDate relies on this test before toInt. The plain
    // range check also refuses a sign, which toInt would accept.
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// "5" becomes "05"; other lengths pass unchanged, so an empty part stays empty and is refused
// later by allDigits.
QString pad2(const QString &s)
{
    return s.size() == 1 ? QStringLiteral("0") + s : s;
}

// The part of the conversion that depends on the field type. Kind of a type for typed criteria.
enum class ConvKind { Text, Integer, Float, Date, Time, Unsupported };

ConvKind convKind(TFieldType t)
{
    switch (t) {
    // An unknown type counts as text, which is how BuildFilterOfType handles a column without a
    // type.
    case TFieldType::ftUnknown:
    case TFieldType::ftString:
    case TFieldType::ftWideString:
        return ConvKind::Text;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return ConvKind::Integer;
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return ConvKind::Float;
    // Both types compare by day: GenerateDate gives no time part, even for a date and time field.
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
        return ConvKind::Date;
    case TFieldType::ftTime:
        return ConvKind::Time;
    default:
        // For the remaining types ConvertFldValues succeeds with an empty list, so the criterion
        // yields no rows and no message.
        return ConvKind::Unsupported;
    }
}

// Outcome of converting one typed value.
enum class ConvResult { Ok, Refused, TimeFailed };

// Writes out on success and leaves it untouched otherwise. The converted value is text for each
// supported kind, normalised for numbers, dates and times. Integer, float and date errors are
// shown to the user, a time error goes to the log.
ConvResult convertValue(ConvKind kind, const QString &text, Variant &out)
{
    switch (kind) {
    case ConvKind::Text:
        out = text;
        return ConvResult::Ok;
    case ConvKind::Integer: {
        bool ok = false;
        // Reading and writing the number back normalises it, so " 007" becomes "7". A number
        // beyond the int range fails like any other non-integer, and so does empty text.
        const int v = text.trimmed().toInt(&ok);
        if (!ok) {
            if (auto &show = FilterListsDeps().ShowMessage) show(err_NotIntegerValue);
            return ConvResult::Refused;
        }
        out = QString::number(v);
        return ConvResult::Ok;
    }
    case ConvKind::Float: {
        // "." is the only separator: a comma is refused rather than read as a group separator ("1,500" is
        // not 1500), and so are infinities and NaN, which no filter value can carry.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = c.toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(v)) {
            if (auto &show = FilterListsDeps().ShowMessage) show(err_NotFloatValue);
            return ConvResult::Refused;
        }
        out = formatFloat(v);
        return ConvResult::Ok;
    }
    case ConvKind::Date: {
        // The flag asks for a relative interval to be resolved to its date, since the field is
        // compared with a real date.
        const QString d = GenerateDate(text, true);
        if (d.isEmpty()) {
            if (auto &show = FilterListsDeps().ShowMessage) show(err_NotValidDate);
            return ConvResult::Refused;
        }
        out = d;
        return ConvResult::Ok;
    }
    case ConvKind::Time: {
        const QString t = text.trimmed();
        QTime tm;
        // The first format that fits wins: "9:5" fails with seconds, fits "H:m" and comes out as
        // "09:05:00". The format with milliseconds is accepted, but the fraction is dropped on
        // output.
        for (const char *fmt : {"H:m:s", "H:m", "H:m:s.z"}) {
            tm = QTime::fromString(t, QLatin1String(fmt));
            if (tm.isValid()) break;
        }
        if (!tm.isValid()) {
            logError("uCorvanCommonUtils.ConvertFldValues", QStringLiteral("'%1' is not a valid time").arg(text));
            return ConvResult::TimeFailed;
        }
        out = tm.toString(QStringLiteral("HH:mm:ss"));
        return ConvResult::Ok;
    }
    case ConvKind::Unsupported:
        // Both callers sort out unsupported kinds before converting; refusing here keeps the
        // switch complete.
        break;
    }
    return ConvResult::Refused;
}

}   // namespace

Variant BuildFilterFromStr(const QString &Str, const FConvertFilterTagValues &ValueFunc)
{
    // A row needs field, operator and value, so a shorter text cannot hold even one.
    if (GetItemsCountInList(Str, QStringLiteral(",")) < 3) return Variant::Null();

    TVariantArray rows;
    guarded("uCorvanCommonUtils.BuildFilterFromStr", [&] {
        auto value = [&](const QString &rowText) {
            // The value is the third "," item, before any closing brackets. As "," "&" and "|" are
            // looked for in the raw text, a value containing one of them would be split.
            const QString v = itemAt(rowText, QLatin1Char(','), 2);
            return ValueFunc ? ValueFunc(v) : v;
        };
        QString rest = Str;
        for (;;) {
            const int pa = rest.indexOf(QLatin1Char('&'));
            const int po = rest.indexOf(QLatin1Char('|'));
            if (pa < 0 && po < 0) break;
            // p: 0-based position of the first separator. The row text drops the "," (or ")") before it.
            const int p = (pa < 0) ? po : (po < 0 ? pa : qMin(pa, po));
            // The floor of 0 matters when the text begins with a separator: left() with a negative
            // length returns the whole string. Of several closing brackets just the last is cut
            // here; the rest form a fourth item that is not read.
            const QString rowText = rest.left(qMax(0, p - 1));
            // Every ")" written between the row's last "," and the separator closes a bracket after the row: the
            // first one before "&" is the ") AND" joiner, the others (and all of them before "|") go into the
            // row's bracket element, so that the list closes as many brackets as the string does.
            const int closing = closingRunBefore(rest, p);
            QString logic;
            QString brackets;
            if (rest.at(p) == QLatin1Char('|')) {
                logic = QStringLiteral("OR");
                brackets = QString(closing, QLatin1Char(')'));
            } else if (closing > 0) {
                // "a,=,1,)&b,=,2," has its separator at 7 and one closing bracket, giving the row
                // a = 1 with logic ") AND" and no bracket element. With "))&" the second bracket
                // would go into the bracket element.
                logic = QStringLiteral(") AND");
                brackets = QString(closing - 1, QLatin1Char(')'));
            } else {
                logic = QStringLiteral("AND");
            }
            rest.remove(0, p + 1);
            // A "," directly after the separator, with or without blanks before it, is skipped;
            // otherwise it would shift the field to an empty first item.
            if (rest.trimmed().startsWith(QLatin1Char(','))) rest.remove(0, rest.indexOf(QLatin1Char(',')) + 1);
            const QString f = itemAt(rowText, QLatin1Char(','), 0), o = itemAt(rowText, QLatin1Char(','), 1);
            const QString v = value(rowText);
            rows.append(brackets.isEmpty() ? row4(f, o, v, logic) : row5(f, o, v, logic, brackets));
        }
        // What remains after the last separator is the last row. It has no joiner, so its closing
        // brackets go into the bracket element.
        const QString f = itemAt(rest, QLatin1Char(','), 0), o = itemAt(rest, QLatin1Char(','), 1);
        const QString v = value(rest);
        const int closing = closingRunBefore(rest, int(rest.size()));
        if (closing > 0)
            rows.append(row5(f, o, v, QString(), QString(closing, QLatin1Char(')'))));
        else
            rows.append(row4(f, o, v, QString()));
    });
    return listOrNull(rows);
}

QString BuildStrFilter(const Variant &Filter)
{
    QString result;
    if (!Filter.IsArray()) return result;
    guarded("uCorvanCommonUtils.BuildStrFilter", [&] {
        const int lo = Filter.LowBound();
        for (int i = 0; i < Filter.Count(); ++i) {
            const Variant &row = Filter[lo + i];
            const int rl = row.LowBound();
            // Brackets of the fifth element: opening ones go into the field text, closing ones after the row,
            // as the string form writes them, so that a list read from a string writes back the same string.
            const QString brackets = rowBrackets(row);
            // Just the numbers of "(" and ")" count, not their order within the element.
            const QString opening = QString(brackets.count(QLatin1Char('(')), QLatin1Char('('));
            const QString closing = QString(brackets.count(QLatin1Char(')')), QLatin1Char(')'));
            // The logic: brackets it closes (") AND"), then the joiner; the closing brackets of both kinds are
            // written together before the joiner's character, which the reader counts back.
            QString logic = row.Count() > 3 ? VarToStr(row[rl + 3]) : QString();
            int logicClosing = 0;
            // For ") AND" this leaves "AND" and counts one bracket; trimming after each step copes
            // with blanks between brackets.
            for (logic = logic.trimmed(); logic.startsWith(QLatin1Char(')')); logic = logic.mid(1).trimmed())
                ++logicClosing;
            // A row c = 3 with logic ") AND" and bracket element ")" is written as "c,=,3,))&".
            // BuildFilterFromStr counts two brackets there and restores the same logic and
            // element.
            QString line = opening + VarToStr(row[rl]) + QLatin1Char(',') + VarToStr(row[rl + 1]) + QLatin1Char(',') +
                VarToStr(row[rl + 2]) + QLatin1Char(',') + closing + QString(logicClosing, QLatin1Char(')'));
            // The comparison is exact, in capitals. Other logic texts write no joiner, so a row in
            // the middle needs "AND" or "OR" for the reader to find where it ends.
            if (logic == QLatin1String("AND"))
                line += QLatin1Char('&');
            else if (logic == QLatin1String("OR"))
                line += QLatin1Char('|');
            result += line;
        }
    });
    return result;
}

Variant GetAllFilter(const Variant &Filter1, const Variant &Filter2)
{
    if (Filter1.IsNull() && Filter2.IsNull()) return Variant::Null();
    TVariantArray rows;
    guarded("CommonUtils.GetAllFilter", [&] {
        const bool has1 = hasRows(Filter1);
        // Filter2 gets a trailing "AND" just when rows of Filter1 follow, so no joiner dangles.
        // With Filter2 a OR b and Filter1 c the result is (a OR b) AND c; without the brackets the
        // AND would bind to b alone.
        if (hasRows(Filter2)) appendGroup(rows, Filter2, has1 ? QStringLiteral("AND") : QString());
        if (has1) appendGroup(rows, Filter1, QString());
    });
    return listOrNull(rows);
}

Variant GetFilterFromStr(const QString &Str)
{
    if (Str.trimmed().isEmpty()) return Variant::Null();
    TVariantArray rows;
    // The literal is two backslash characters. Each piece becomes a row, with missing parts left
    // empty and anything after the fourth "/" part ignored.
    const QStringList lines = Str.split(QStringLiteral("\\\\"));
    for (const QString &line : lines) {
        rows.append(row4(itemAt(line, QLatin1Char('/'), 0), itemAt(line, QLatin1Char('/'), 1),
                         itemAt(line, QLatin1Char('/'), 2), itemAt(line, QLatin1Char('/'), 3)));
    }
    return Variant(rows);
}

// Classifies one character at a time; operators of two characters are recognised by
// PreparateFilterString, which looks at the character after it.
TSimbol SetSimbol(const QString &S)
{
    if (S == QLatin1String("=")) return sbEqual;
    if (S == QLatin1String("<")) return sbLess;
    if (S == QLatin1String(">")) return sbGreater;
    return sbNotSimbol;
}

void PreparateFilterString(const QString &Text, QString &Value1, QString &Value2, QString &Operator)
{
    Value1.clear();
    Value2.clear();
    Operator.clear();
    guarded("uCorvanCommonUtils.PreparateFilterString", [&] {
        // The leftmost operator or ".." decides and ends the scan. The two-character forms are
        // tested first, otherwise ">=5" would be taken as ">" with the value "=5".
        for (int i = 0; i < Text.size(); ++i) {
            const TSimbol s = SetSimbol(Text.mid(i, 1));
            // At the end of the text this is a null character, which matches none of the
            // comparisons below.
            const QChar next = i + 1 < Text.size() ? Text.at(i + 1) : QChar();
            if (s != sbNotSimbol) {
                if (s == sbLess && next == QLatin1Char('>'))
                    Operator = QStringLiteral("<>");
                else if (s == sbLess && next == QLatin1Char('='))
                    Operator = QStringLiteral("<=");
                else if (s == sbGreater && next == QLatin1Char('='))
                    Operator = QStringLiteral(">=");
                else
                    Operator = Text.mid(i, 1);
                break;
            }
            // Two dots in a row are needed, so the decimal point in "1.5" is no range. "1.5..2"
            // splits into Value1 "1.5" and Value2 "2".
            if (Text.at(i) == QLatin1Char('.') && next == QLatin1Char('.')) {
                Operator = QStringLiteral("..");
                break;
            }
        }
        if (Operator == QLatin1String("..")) {
            const int p = Text.indexOf(QStringLiteral(".."));
            Value1 = Text.left(p);
            Value2 = Text.mid(p + 2);
        } else if (!Operator.isEmpty()) {
            // The comparison is taken to stand at the start of the text.
            QString t = Text;
            t.remove(QLatin1Char('*'));
            Value2 = t.mid(Operator.size());
        } else {
            // No operator was typed: "ab*" becomes "*" with "ab%", while "7" becomes "=" with "7".
            // Empty text also ends as "=" with an empty value, which BuildFilterOfType can turn
            // into a test for empty or null.
            Value2 = Text;
            if (Value2.contains(QLatin1Char('*')) || Value2.contains(QLatin1Char('%'))) {
                Operator = QStringLiteral("*");
                Value2.replace(QLatin1Char('*'), QLatin1Char('%'));
            } else {
                Operator = QStringLiteral("=");
            }
        }
    });
}

bool ConvertFldValues(TFieldType FieldType, const QString &Value1, const QString &Value2, Variant &V1, Variant &V2)
{
    TVariantArray pairs;
    bool result = true;
    // V2 is reset first, so a low end from an earlier call cannot survive when Value1 is empty.
    V2 = Variant();
    guarded("uCorvanCommonUtils.ConvertFldValues", [&] {
        const ConvKind kind = convKind(FieldType);
        if (kind == ConvKind::Unsupported) return;
        // An omitted low end of a numeric range counts as zero, so "..20" runs from 0 to 20. For
        // text, dates and times it stays unassigned.
        if (kind == ConvKind::Integer || kind == ConvKind::Float) V2 = QStringLiteral("0");
        if (!Value1.isEmpty() && convertValue(kind, Value1, V2) != ConvResult::Ok) {
            result = false;
            return;
        }
        QString rest = Value2;
        for (;;) {
            const int po = rest.indexOf(QLatin1Char('|'));
            const int pa = rest.indexOf(QLatin1Char('&'));
            const bool last = po < 0 && pa < 0;
            // Cuts at the nearer of the two separators, or takes the whole rest when neither is
            // left. "1|3" gives the pairs [1, OR] and [3, empty].
            const int p = last ? int(rest.size()) : (po < 0 ? pa : (pa < 0 ? po : qMin(po, pa)));
            QString logic;
            if (!last) logic = rest.at(p) == QLatin1Char('|') ? QStringLiteral("OR") : QStringLiteral("AND");
            Variant converted;
            if (convertValue(kind, rest.left(p), converted) != ConvResult::Ok) {
                result = false;
                return;
            }
            pairs.append(Variant(TVariantArray{converted, logic}));
            if (last) break;
            rest.remove(0, p + 1);
        }
    });
    // One value that does not convert discards the whole list, so a criterion is not applied in
    // part.
    if (!result) pairs.clear();
    // V1 is an array even when there are no pairs, so the caller can count it without a test.
    V1 = Variant(pairs);
    return result;
}

Variant BuildFilter(TField *Field, const QString &Text, const QString &FieldName)
{
    // The type passed in the second case has no effect, because Typed is False there.
    return Field ? BuildFilterOfType(true, Field->DataType(), Field->Origin(), Text)
                 : BuildFilterOfType(false, TFieldType::ftUnknown, FieldName, Text);
}

Variant BuildFilterOfType(bool Typed, TFieldType FieldType, const QString &Column, const QString &Text)
{
    TVariantArray rows;
    guarded("uCorvanCommonUtils.BuildFilter", [&] {
        QString value1, value2, op;
        PreparateFilterString(Text, value1, value2, op);
        // This case is handled before ConvertFldValues, which would refuse the empty upper end as
        // a number, date or time.
        if (op == QLatin1String("..") && value2.trimmed().isEmpty()) {
            // An open upper end ("10..") is a lower bound only.
            const ConvKind kind = convKind(Typed ? FieldType : TFieldType::ftUnknown);
            if (kind == ConvKind::Unsupported) return;
            Variant low =
                (kind == ConvKind::Integer || kind == ConvKind::Float) ? Variant(QStringLiteral("0")) : Variant();
            if (!value1.isEmpty() && convertValue(kind, value1, low) != ConvResult::Ok) return;
            rows.append(row4(Column, QStringLiteral(">="), low, QString()));
            return;
        }
        Variant v1, v2;
        // A refused value leaves the rows empty, and the result is then Null.
        if (!ConvertFldValues(Typed ? FieldType : TFieldType::ftUnknown, value1, value2, v1, v2)) return;
        const bool pattern = op == QLatin1String("*") || op == QLatin1String("%");
        for (int i = 0; i < v1.Count(); ++i) {
            const Variant &pair = v1[v1.LowBound() + i];
            const Variant value = pair[pair.LowBound()];
            const Variant logic = pair[pair.LowBound() + 1];
            const QString v = VarToStr(value).trimmed();
            // An empty value with "=" means no content, so both an empty text and null must match:
            // (Column = '' OR Column is null). The brackets keep the OR together when the filter
            // is joined to others.
            if (v.isEmpty() && op == QLatin1String("=")) {
                rows.append(row5(Column, QStringLiteral("="), QString(), QStringLiteral("OR"), QStringLiteral("(")));
                rows.append(row5(Column, QStringLiteral("is"), QStringLiteral("null"), logic, QStringLiteral(")")));
                break;
            }
            // With another operator the empty value excludes null as well: "<>" alone gives
            // (Column <> '' AND Column is not null).
            if (v.isEmpty()) {
                rows.append(row5(Column, pattern ? QStringLiteral("LIKE") : op, QString(), QStringLiteral("AND"),
                                 QStringLiteral("(")));
                rows.append(
                    row5(Column, QStringLiteral("is not "), QStringLiteral("null"), logic, QStringLiteral(")")));
                break;
            }
            if (pattern) {
                // Every value of a wildcard list is a pattern of its own: "a*|b*" is LIKE a% OR LIKE b%.
                rows.append(row4(Column, QStringLiteral("LIKE"), value, logic));
                continue;
            }
            if (op == QLatin1String("..")) {
                // For an integer column "10..20" gives >= 10 AND <= 20. The low end v2 is repeated
                // for each value of the list, while the pair's own logic goes on the second row.
                rows.append(row4(Column, QStringLiteral(">="), v2, QStringLiteral("AND")));
                rows.append(row4(Column, QStringLiteral("<="), value, logic));
            } else {
                rows.append(row4(Column, op, VarToStr(value), VarToStr(logic)));
            }
        }
        // The rows end where an empty value stopped the list ("|5", "a*|"): the joiner of that value, which
        // the value after it would have needed, must not dangle after the last row.
        if (!rows.isEmpty()) {
            Variant &last = rows.last();
            // Index 3 is the logic in rows of four and of five elements alike, so a closing
            // bracket in the fifth element is kept.
            last[last.LowBound() + 3] = QString();
        }
    });
    return listOrNull(rows);
}

QString GenerateDate(const QString &Text, bool Flag)
{
    QString result;
    guarded("uCorvanCommonUtils.GenerateDate", [&] {
        auto &deps = FilterListsDeps();
        QString intervalDate;
        // The hook answers 0 when it has recognised a relative interval; the text is then not
        // examined as a calendar date.
        if (deps.IntervalDate && deps.IntervalDate(Text, intervalDate) == 0) {
            result = Flag ? intervalDate : Text;
            return;
        }
        // The Today hook can replace the system clock, which decides the month and year that are
        // filled in when they are not typed.
        const QDate today = deps.Today ? deps.Today() : QDate::currentDate();
        const QString currentYear = QString::number(today.year()).rightJustified(4, QLatin1Char('0'));
        QChar sep = QLatin1Char('.');
        if (Text.contains(QLatin1Char('/')))
            sep = QLatin1Char('/');
        else if (Text.contains(QLatin1Char('-')))
            sep = QLatin1Char('-');
        const bool noSep = !Text.contains(sep);
        QString day, month = QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')), year = currentYear;

        // Eight characters without a separator are read with the year first: "20240315" is 15
        // March 2024.
        if (noSep && Text.size() == 8) {
            year = Text.left(4);
            month = Text.mid(4, 2);
            day = Text.mid(6, 2);
        } else if (noSep && Text.size() == 6) {
            // Six characters are read with the day first, and the century comes from the current
            // year: "150324" typed in a year beginning with 20 is 15 March 2024.
            day = Text.left(2);
            month = Text.mid(2, 2);
            year = currentYear.left(2) + Text.mid(4, 2);
        } else {
            // Drops a time after the date: "15.03.2024 10:30" is reduced to "15.03.2024".
            QString t = Text.left(10);
            const int blank = t.indexOf(QLatin1Char(' '));
            if (blank >= 0) t = t.left(blank);
            const int p1 = t.indexOf(sep);
            // The first part must be a day of one or two characters. "5.3" gives day 05 and month
            // 03 in the current year.
            if (p1 == 1 || p1 == 2) {
                day = pad2(t.left(p1));
                const QString rest = t.mid(p1 + 1);
                const int p2 = rest.indexOf(sep);
                if (p2 == 1 || p2 == 2) {
                    month = pad2(rest.left(p2));
                    year = rest.mid(p2 + 1);
                    if (year.size() != 2 && year.size() != 4) return;
                } else {
                    // Without a usable second separator the rest has to be the month alone;
                    // anything longer is no date.
                    if (rest.size() > 2) return;
                    month = pad2(rest);
                }
            } else {
                // No day could be split off by a separator, so the length decides: "5" is day 05
                // of the current month, and "153" is day 15 of month 03.
                switch (t.size()) {
                case 1:
                case 2:
                    day = pad2(t);
                    break;
                case 3:
                case 4:
                    day = t.left(2);
                    month = pad2(t.mid(2));
                    break;
                case 6:
                case 8:
                    day = t.left(2);
                    month = t.mid(2, 2);
                    year = t.mid(4);
                    break;
                default:
                    return;
                }
            }
        }
        // The digit test comes first so that toInt works on plain numbers; isValid then refuses
        // days that do not exist, such as 30 February.
        if (!allDigits(day) || !allDigits(month) || !allDigits(year)) return;
        if (!QDate::isValid(year.toInt(), month.toInt(), day.toInt())) return;
        result = year + month + day;
    });
    return result;
}

void BuildFilterFromString(const QString &Str, const QString &Delimiter, Variant &Filter)
{
    guarded("CorvanUtils.BuildFilterFromString", [&] {
        TVariantArray rows;
        QString rest = Str;
        // An item may end with its separator, so the loop stops once just blanks remain instead of
        // reading an empty item.
        while (!rest.trimmed().isEmpty()) {
            const int po = rest.indexOf(QLatin1Char('|'));
            const int pa = rest.indexOf(QLatin1Char('&'));
            const bool last = po < 0 && pa < 0;
            const int p = last ? int(rest.size()) : (po < 0 ? pa : (pa < 0 ? po : qMin(po, pa)));
            const QString item = rest.left(p);
            QString logic;
            if (!last) logic = rest.at(p) == QLatin1Char('|') ? QStringLiteral("OR") : QStringLiteral("AND");
            const QStringList parts = item.split(Delimiter);
            // Missing parts read as empty. A missing value is therefore an empty text, whereas a
            // missing type code fails the number test below.
            auto part = [&](int i) { return i < parts.size() ? parts.at(i) : QString(); };
            QString text = part(3);
            if (text.contains(QStringLiteral("<#"))) text = ReplaceCompValue(text);
            bool ok = false;
            const int code = part(2).trimmed().toInt(&ok);
            // The exception leaves the whole body and is logged by guarded. Filter is assigned
            // after the loop, so one bad item leaves the caller's filter unchanged.
            if (!ok) throw EVariantError(QStringLiteral("Invalid variant type code '%1'").arg(part(2)));
            rows.append(row4(part(0), part(1), VarAsType(Variant(text), TVarType(code)), logic));
            if (last) break;
            rest.remove(0, p + 1);
        }
        // The new rows go in as the second list, so they stand before the existing ones and are
        // joined to them with AND. GetAllFilter also replaces the last new row's logic, which
        // removes the joiner left by a closing "|" or "&".
        if (!rows.isEmpty()) Filter = GetAllFilter(Filter, Variant(rows));
    });
}

QString ReplaceCompValue(const QString &S)
{
    return QString();
}
