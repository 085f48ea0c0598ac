/*
 * Turns a list of filter rows (field, operator, value, and optionally logic and brackets) into an
 * SQL condition with named parameters and a sort order, and puts such a condition into an existing
 * SELECT. Fields and sort columns are split into tokens, matched against a few allowed shapes and
 * written anew from those tokens; compared values go into parameters. Each row yields one piece of
 * text, while the joiner to the next row and the count of open brackets are carried from row to
 * row. A broken rule raises ESqlDialectError, so no partial filter is returned. SqlComposeSelect
 * handles text only: whoever runs its statement must also bind the filter's parameters.
 */
#include "appserver/db/SqlFilter.h"
#include "appserver/dialect/SqlDateText.h"
#include "appserver/dialect/SqlDialect.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace {

// Rows are counted from 0 in the code and from 1 in the messages: row 0 is reported as "Filter row
// 1". Pass the loop index, not a number already raised.
QString rowError(int row, const QString &what)
{
    return QStringLiteral("Filter row %1: %2").arg(row + 1).arg(what);
}

// Words that never name a column of a filter row.
bool isReservedWord(const SqlToken &t)
{
    // A word listed here makes readColumn fail, so a field such as "NULL" or "CASE" is refused as
    // no column instead of reaching the SQL as a keyword.
    static const char *const words[] = {"SELECT", "FROM",   "WHERE", "AND",   "OR",   "NOT",     "NULL",
                                        "IS",     "IN",     "LIKE",  "UNION", "EXEC", "EXECUTE", "INSERT",
                                        "UPDATE", "DELETE", "DROP",  "ORDER", "BY",   "CASE",    "WHEN",
                                        "THEN",   "ELSE",   "END",   "EXISTS"};
    for (const char *w : words)
        if (t.isWord(w)) return true;
    return false;
}

bool isName(const SqlToken &t)
{
    return t.isIdentifier() && !isReservedWord(t);
}

// A column: Name, [Name], Table.Name, or .Name (a screen without a base table writes the point alone; the name is
// kept). Returns the index after it, or -1.
qsizetype readColumn(const SqlTokens &t, qsizetype i, qsizetype to, QString &text)
{
    // The bound "to" is exclusive, and each look ahead is tested against it before the token is
    // read. ".Code" gives "Code" and moves on by two tokens.
    if (i + 1 < to && t[i].isOp(".") && isName(t[i + 1])) {
        text = SqlJoin(t, i + 1, i + 2);
        return i + 2;
    }
    if (i >= to || !isName(t[i])) return -1;
    // Two name parts at most: for "A.B.C" the index returned stands on the second point, which
    // checkExpression then refuses because tokens are left over.
    if (i + 2 < to && t[i + 1].isOp(".") && isName(t[i + 2])) {
        text = SqlJoin(t, i, i + 1) + u'.' + SqlJoin(t, i + 2, i + 3);
        return i + 3;
    }
    text = SqlJoin(t, i, i + 1);
    return i + 1;
}

// CONVERT(<n>varchar|<n>char(<digits>), <column>, <style digits>): a date column compared as text.
qsizetype readConvert(const SqlTokens &t, qsizetype i, qsizetype to, QString &text)
{
    // The shape is checked token by token, and the text is put together again from the accepted
    // parts only. "CONVERT(nvarchar(10), T.D, 104)" has its type at i + 2, its length at i + 4,
    // and its column after the comma that follows the inner bracket.
    if (!(i + 5 < to && t[i].isWord("CONVERT") && t[i + 1].isOp("("))) return -1;
    const SqlToken &type = t[i + 2];
    if (!(type.isWord("NVARCHAR") || type.isWord("VARCHAR") || type.isWord("NCHAR") || type.isWord("CHAR"))) return -1;
    qsizetype k = i + 3;
    if (!(k + 2 < to && t[k].isOp("(") && t[k + 1].kind == SqlToken::Number && t[k + 2].isOp(")"))) return -1;
    const QString length = t[k + 1].text;
    k += 3;
    if (!(k < to && t[k].isOp(","))) return -1;
    QString column;
    k = readColumn(t, k + 1, to, column);
    // The test for k < 0 must come first, since readColumn returns -1 on failure and t[k] would
    // then be read before the start of the list.
    if (k < 0 || !(k + 2 < to && t[k].isOp(",") && t[k + 1].kind == SqlToken::Number && t[k + 2].isOp(")"))) return -1;
    // One arg call with all four texts replaces the places in a single pass, so a "%1" inside a
    // column name is not taken for a place to fill.
    text = QStringLiteral("CONVERT(%1(%2), %3, %4)").arg(type.text.toLower(), length, column, t[k + 1].text);
    return k + 3;
}

bool isPlainNumber(const QString &s)
{
    // Digits with at most one decimal part: "12" and "12.50" pass, while "1e5", ".5" and "12." do
    // not. A sign is not part of it; the IN list reads a minus as a token of its own.
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    return re.match(s).hasMatch();
}

// The field of a filter row after its leading joiner and brackets: a column, a CONVERT of a column, or a number.
QString checkExpression(const SqlTokens &t, qsizetype from, qsizetype to, int row, const QString &part)
{
    // The expression must use up all tokens from "from" to "to". Each branch sets end to the index
    // after what it read, and for "Code Name" end is 1 while "to" is 2, so it is refused.
    if (from >= to) throw ESqlDialectError(rowError(row, QStringLiteral("the %1 is empty").arg(part)));
    QString text;
    qsizetype end = -1;
    if (t[from].kind == SqlToken::Number && isPlainNumber(t[from].text)) {
        text = t[from].text;
        end = from + 1;
    } else if (t[from].isWord("CONVERT")) {
        end = readConvert(t, from, to, text);
        if (end < 0)
            throw ESqlDialectError(rowError(row,
                                            QStringLiteral("the %1 \"%2\" is not CONVERT(nvarchar(n), column, style)")
                                                .arg(part, SqlJoin(t, from, to))));
    } else {
        // Tested before readColumn only to give a clearer message: "len(Code)" would fail there as
        // well, because a bracket is left after the name.
        if (from + 1 < to && t[from].kind == SqlToken::Word && t[from + 1].isOp("("))
            throw ESqlDialectError(
                rowError(row, QStringLiteral("the function %1 is not allowed in a filter").arg(t[from].text)));
        end = readColumn(t, from, to, text);
    }
    if (end != to)
        throw ESqlDialectError(
            rowError(row, QStringLiteral("the %1 \"%2\" is not a column").arg(part, SqlJoin(t, from, to))));
    return text;
}

// A comment marker outside the single-quoted texts of an IN list.
bool hasCommentOutsideQuotes(const QString &text)
{
    // Only the state of the quotes matters: "('a--b')" holds no comment, while "('a') --b" does.
    // The text must be the raw one, since the tokens no longer show a comment.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'')
            quoted = !quoted;   // a doubled quote toggles twice
        else if (!quoted && i + 1 < text.size() &&
                 ((c == u'-' && text[i + 1] == u'-') || (c == u'/' && text[i + 1] == u'*')))
            return true;
    }
    return false;
}

// Comment markers and statement ends never belong to a field, an operator or a joiner (the lexer would drop a
// comment silently).
void refuseCommentOrStatementEnd(const QString &text, int row, const QString &part)
{
    // The raw text is searched without regard to quotes or square brackets, so a name like [A;B]
    // is refused too. This has to run before SqlTokenize, whose tokens would not show the comment.
    if (text.contains(QLatin1String("--")) || text.contains(QLatin1String("/*")) || text.contains(u';'))
        throw ESqlDialectError(
            rowError(row, QStringLiteral("the %1 \"%2\" holds a comment marker or \";\"").arg(part, text.trimmed())));
}

// Cuts the tokens from "from" on into items, takes a closing ASC or DESC off each, and checks the
// rest as a field. "Name desc, CONVERT(nvarchar(10), D, 104)" gives two items and the text "Name
// DESC, CONVERT(nvarchar(10), D, 104)"; an item without a direction gets none.
QString checkOrderList(const SqlTokens &t, qsizetype from, int row)
{
    QStringList items;
    qsizetype i = from;
    while (i < t.size()) {
        qsizetype end = i;
        int depth = 0;
        // A comma separates items only at depth 0, so the commas inside CONVERT(...) stay with
        // their item.
        while (end < t.size() && !(depth == 0 && t[end].isOp(","))) {
            if (t[end].isOp("("))
                ++depth;
            else if (t[end].isOp(")"))
                --depth;
            ++end;
        }
        qsizetype exprEnd = end;
        QString dir;
        // exprEnd > i keeps the look back inside this item, which is empty for a list starting
        // with a comma. A lone "DESC" leaves nothing before it, and checkExpression reports it as
        // empty.
        if (exprEnd > i && (t[exprEnd - 1].isWord("ASC") || t[exprEnd - 1].isWord("DESC"))) {
            dir = t[exprEnd - 1].text.toUpper();
            --exprEnd;
        }
        QString item = checkExpression(t, i, exprEnd, row, QStringLiteral("sort column"));
        if (!dir.isEmpty()) item += u' ' + dir;
        items << item;
        i = end + 1;
        // "A," would otherwise pass unnoticed: after the comma i equals t.size(), and the loop
        // would end with one good item.
        if (end < t.size() && i >= t.size())
            throw ESqlDialectError(rowError(row, QStringLiteral("the sort order ends with \",\"")));
    }
    if (items.isEmpty()) throw ESqlDialectError(rowError(row, QStringLiteral("ORDER BY without columns")));
    return items.join(QStringLiteral(", "));
}

// A text value in single quotes loses them; '' inside becomes '.
QString unquote(const QString &v)
{
    // Examples: 'O''Brien' becomes O'Brien, and '' alone becomes an empty text. A text without
    // surrounding quotes comes back as it was, with its blanks.
    const QString s = v.trimmed();
    if (s.size() >= 2 && s.startsWith(u'\'') && s.endsWith(u'\'')) {
        const QString inner = s.mid(1, s.size() - 2);
        // Only a well-formed quoted text: every quote inside is doubled.
        QString out;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] == u'\'') {
                if (i + 1 < inner.size() && inner[i + 1] == u'\'') {
                    out += u'\'';
                    ++i;
                    continue;
                }
                // A single quote inside, as in 'a'b', means the outer quotes are no quoting: the
                // whole value is kept, quotes included.
                return v;
            }
            out += inner[i];
        }
        return out;
    }
    return v;
}

// Brings a text value into the form it is bound in: quotes off, then a date if it reads as one,
// then a number if the field is a number, else the text. Values that are not texts pass unchanged.
// Trimming serves only the date and number tests; a plain text keeps its inner blanks when bound.
Variant normaliseValue(const Variant &v, bool numericField)
{
    if (!v.IsStr()) return v;
    QString s = unquote(v.ToString());
    const QString date = SqlNormalizeDateLiteral(s.trimmed());
    if (!date.isEmpty()) return Variant(date);
    // In SQLite a bare number has no column affinity, so 1 = '1' is false; against such a field
    // "1" is bound as the integer 1 and "1.5" as a double. For a column the text is left to the
    // column's own affinity.
    if (numericField) {
        bool ok = false;
        const qlonglong i = s.trimmed().toLongLong(&ok);
        if (ok) return Variant(i);
        const double d = s.trimmed().toDouble(&ok);
        if (ok) return Variant(d);
    }
    return Variant(s);
}

struct Logic {
    int closing = 0;   // ")" before the joiner
    QString joiner;    // AND, OR or empty
    int opening = 0;   // "(" after the joiner
    // Filled only when there is no joiner, since a sort order ends the filter. Closing brackets
    // may stand before it: ") ORDER BY Name" gives closing 1 and orderBy "Name".
    QString orderBy;
};

// Reads closing brackets first, then either a joiner with opening brackets or an ORDER BY. ") AND
// ((" gives closing 1, joiner AND and opening 2. A logic without tokens gives the default Logic,
// which is right for a last row.
Logic parseLogic(const Variant &value, int row)
{
    Logic l;
    if (value.IsArray()) throw ESqlDialectError(rowError(row, QStringLiteral("the logic is not a text")));
    const QString text = VarToStr(value);
    const SqlTokens t = SqlTokenize(text);
    qsizetype i = 0;
    while (i < t.size() && t[i].isOp(")")) {
        ++l.closing;
        ++i;
    }
    if (i < t.size() && (t[i].isWord("AND") || t[i].isWord("OR"))) {
        l.joiner = t[i].text.toUpper();
        ++i;
        while (i < t.size() && t[i].isOp("(")) {
            ++l.opening;
            ++i;
        }
    } else if (i + 1 < t.size() && t[i].isWord("ORDER") && t[i + 1].isWord("BY")) {
        l.orderBy = checkOrderList(t, i + 2, row);
        i = t.size();
    }
    // Opening brackets count only after a joiner, so a lone "(" is left over here and refused.
    if (i != t.size())
        throw ESqlDialectError(
            rowError(row, QStringLiteral("the logic \"%1\" is not AND, OR, brackets or ORDER BY").arg(text.trimmed())));
    return l;
}

// Operators such as LIKE or <= go into the SQL as text, not as parameters, so only the spellings
// in this list get through. They are compared in upper case with single blanks, the form
// SqlBuildFilter gives the operator first.
const QStringList &operators()
{
    static const QStringList s = {QStringLiteral("="),       QStringLiteral("<>"),          QStringLiteral("<"),
                                  QStringLiteral(">"),       QStringLiteral("<="),          QStringLiteral(">="),
                                  QStringLiteral("LIKE"),    QStringLiteral("IS"),          QStringLiteral("IS NOT"),
                                  QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL"), QStringLiteral("IN")};
    return s;
}

// The bracket element: opening brackets, or closing brackets that may be followed by the joiner to the next row.
struct Brackets {
    // When opening is above 0, closing and joiner stay at their defaults: one element either opens
    // brackets before its row or closes them after it.
    int opening = 0;
    int closing = 0;
    QString joiner;
};

Brackets parseBrackets(const Variant &value, int row)
{
    Brackets b;
    if (value.IsArray()) throw ESqlDialectError(rowError(row, QStringLiteral("the bracket element is not a text")));
    const QString text = VarToStr(value);
    refuseCommentOrStatementEnd(text, row, QStringLiteral("bracket element"));
    const SqlTokens t = SqlTokenize(text);
    qsizetype i = 0;
    while (i < t.size() && t[i].isOp("(")) {
        ++b.opening;
        ++i;
    }
    if (b.opening == 0) {
        while (i < t.size() && t[i].isOp(")")) {
            ++b.closing;
            ++i;
        }
        // The joiner is taken only after a closing bracket: ") or" gives closing 1 and joiner OR,
        // while "or" alone is left over and refused below.
        if (b.closing > 0 && i < t.size() && (t[i].isWord("AND") || t[i].isWord("OR")))
            b.joiner = t[i++].text.toUpper();
    }
    if (i != t.size())
        throw ESqlDialectError(
            rowError(row, QStringLiteral("the bracket element \"%1\" holds more than brackets").arg(text.trimmed())));
    return b;
}

// The one sub-query of the screens: "in (SELECT Id FROM fn_GetTreeRecursionItems(" as the operator.
bool isTreeRecursionOperator(const QString &op)
{
    // The pattern ends at the bracket of the call, so the operator leaves two brackets open, that
    // of IN and that of the function. readTreeRecursionArguments therefore insists on exactly two
    // closing ones.
    static const QRegularExpression re(
        QStringLiteral("^\\s*IN\\s*\\(\\s*SELECT\\s+Id\\s+FROM\\s+fn_GetTreeRecursionItems\\s*\\(\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(op).hasMatch();
}

// Its value: a quoted company id, the kind (1 item group, 0 product class, 2 service group), a quoted node id and
// the two closing brackets: "'1',1,'17'))". The three arguments as texts.
QStringList readTreeRecursionArguments(const Variant &value, int row)
{
    // An array becomes an empty text and a text with a comment marker an empty token list, so both
    // fail the count of seven tokens below and end in the same error.
    const QString text = value.IsArray() ? QString() : VarToStr(value);
    const SqlTokens t =
        text.contains(QLatin1String("--")) || text.contains(QLatin1String("/*")) ? SqlTokens() : SqlTokenize(text);
    // The example '1',1,'17')) makes seven tokens: three arguments, two commas and two brackets.
    // The kind is compared as text with three fixed digits, so turning it into a number later
    // cannot fail.
    if (t.size() == 7 && t[0].kind == SqlToken::String && t[1].isOp(",") && t[2].kind == SqlToken::Number &&
        (t[2].text == QLatin1String("0") || t[2].text == QLatin1String("1") || t[2].text == QLatin1String("2")) &&
        t[3].isOp(",") && t[4].kind == SqlToken::String && t[5].isOp(")") && t[6].isOp(")"))
        return {t[0].text, t[2].text, t[4].text};
    throw ESqlDialectError(
        rowError(row, QStringLiteral("the tree sub-query takes 'company', 0, 1 or 2, 'node' and \"))\"")));
}

// The value of IS / IS NOT: null (Null, empty, "null"), optionally followed by closing brackets ("NULL)").
bool readNullValue(const Variant &v, int &closing)
{
    // Brackets are taken off from the end, with blanks between them allowed: "NULL) )" gives
    // closing 2 and true. The caller must add closing to its own count, or the filter's brackets
    // would not balance.
    closing = 0;
    if (v.IsNull() || v.IsEmpty()) return true;
    if (!v.IsStr()) return false;
    QString s = v.ToString().trimmed();
    while (s.endsWith(u')')) {
        ++closing;
        s.chop(1);
        s = s.trimmed();
    }
    return s.isEmpty() || s.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

}   // namespace

namespace {

// IN lists up to this many values bind each value as a parameter of its own; longer ones bind one JSON array.
constexpr int kInValuesAsParameters = 64;

QString jsonArrayOf(const QList<Variant> &values)
{
    // Numbers stay numbers and texts stay texts, so the values json_each returns compare as
    // separately bound ones would. Null and empty values become JSON null, and booleans 1 or 0.
    QJsonArray a;
    for (const Variant &v : values) {
        if (v.IsNull() || v.IsEmpty())
            a.append(QJsonValue(QJsonValue::Null));
        else if (v.IsBool())
            a.append(v.BoolValue() ? 1 : 0);
        else if (v.IsOrdinal())
            a.append(QJsonValue(qint64(v.ToInt64())));
        else if (v.IsFloat())
            a.append(v.ToDouble());
        else
            a.append(v.ToString());
    }
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}   // namespace

// For the prefix p, the rows [Code, =, A, "AND ("] and [Qty, >, 5, ")"] go like this: the first
// writes "Code = :p1" and leaves "AND (" pending with balance 1; the second writes "AND (Qty >
// :p2)" and brings the balance back to 0. The condition is "Code = :p1 AND (Qty > :p2)". A null or
// empty filter gives an empty result.
SqlFilter SqlBuildFilter(const Variant &filterList, const QString &paramPrefix, int maxInValues)
{
    SqlFilter out;
    if (filterList.IsNull() || filterList.IsEmpty()) return out;
    if (!filterList.IsArray()) throw ESqlDialectError(QStringLiteral("A filter must be a list of rows"));
    // The prefix becomes part of the parameter names inside the SQL text, so it must be a plain
    // identifier.
    if (!SqlIsPlainIdentifier(paramPrefix))
        throw ESqlDialectError(QStringLiteral("Invalid parameter prefix %1").arg(paramPrefix));
    // A bare row (the condition not wrapped in a list of rows) is the filter of that one row.
    const TVariantArray bareRow{filterList};
    // The first element decides: if it is no array, the list itself is the row. An empty list is
    // not asked for its first element and simply yields no condition. bareRow must live as long as
    // rows, which may refer to it.
    const bool isBareRow = !filterList.Elements().isEmpty() && !filterList.Elements().first().IsArray();
    const TVariantArray &rows = isBareRow ? bareRow : filterList.Elements();
    QStringList parts;
    // balance is the number of brackets opened less those closed so far, and minBalance its lowest
    // value. Both count the brackets the rows write, not those of an IN list or the tree call.
    int balance = 0;
    int minBalance = 0;
    int paramNo = 0;
    QString pendingJoiner;   // the previous row's joiner, still to be written
    bool previousNeedsJoin = false;
    // The number runs on through all rows, so names do not repeat within one filter (:p1, :p2,
    // ...). Two filters used in one statement need different prefixes.
    auto bind = [&](const Variant &v) {
        const QString name = QStringLiteral("%1%2").arg(paramPrefix).arg(++paramNo);
        out.params.add(name, v);
        return u':' + name;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const Variant &row = rows[r];
        if (!row.IsArray() || row.Count() < 3)
            throw ESqlDialectError(rowError(r, QStringLiteral("a row must hold field, operator and value")));
        if (row.Count() > 5) throw ESqlDialectError(rowError(r, QStringLiteral("a row holds at most five elements")));
        // Only the last row may carry the sort order; the ORDER BY of an earlier row would
        // otherwise be lost when the next row sets out.orderBy again.
        if (!out.orderBy.isEmpty())
            throw ESqlDialectError(rowError(r, QStringLiteral("a row follows the ORDER BY of the row before")));
        // Elements are addressed from the array's own lower bound, which need not be 0.
        const int lo = row.LowBound();
        const Variant &fieldV = row[lo], &opV = row[lo + 1], &value = row[lo + 2];
        const Variant logicV = row.Count() > 3 ? row[lo + 3] : Variant();
        if (fieldV.IsArray() || opV.IsArray())
            throw ESqlDialectError(rowError(r, QStringLiteral("field and operator must be texts")));
        const Brackets b5 = row.Count() > 4 ? parseBrackets(row[lo + 4], r) : Brackets();

        QString piece;
        // Field: an optional joiner to the row before ("OR (Code", " AND Table.Field"), opening brackets, then the
        // column, CONVERT of a column or number.
        const QString fieldText = VarToStr(fieldV);
        refuseCommentOrStatementEnd(fieldText, r, QStringLiteral("field"));
        const SqlTokens ft = SqlTokenize(fieldText);
        qsizetype fi = 0;
        QString leadJoiner;
        int leadOpening = 0;
        if (fi < ft.size() && (ft[fi].isWord("AND") || ft[fi].isWord("OR"))) leadJoiner = ft[fi++].text.toUpper();
        while (fi < ft.size() && ft[fi].isOp("(")) {
            ++leadOpening;
            ++fi;
        }
        const QString field = checkExpression(ft, fi, ft.size(), r, QStringLiteral("field"));
        // True when, after the joiner and brackets, the field is one number, as in "(1";
        // normaliseValue then reads text values as numbers.
        const bool numericField = ft.size() - fi == 1 && ft[fi].kind == SqlToken::Number;

        // Joiner to the previous row.
        if (previousNeedsJoin) {
            // Exactly one joiner must stand between two rows, either at the end of the earlier row
            // or at the start of this one. None is reported for the earlier row, hence r - 1.
            if (!pendingJoiner.isEmpty() && !leadJoiner.isEmpty())
                throw ESqlDialectError(rowError(r, QStringLiteral("two joiners between this row and the one before")));
            const QString j = pendingJoiner.isEmpty() ? leadJoiner : pendingJoiner;
            if (j.isEmpty())
                throw ESqlDialectError(rowError(r - 1, QStringLiteral("no AND or OR joins it to the next row")));
            // A pending "AND (" already ends with its bracket and gets no blank; a plain "AND"
            // needs one before the field.
            piece += j.endsWith(u'(') ? j : j + u' ';
        } else if (!leadJoiner.isEmpty()) {
            throw ESqlDialectError(rowError(r, QStringLiteral("the first row cannot begin with %1").arg(leadJoiner)));
        }
        balance += b5.opening + leadOpening;
        piece += QString(b5.opening + leadOpening, u'(');

        // Operator and value.
        const QString opText = VarToStr(opV);
        refuseCommentOrStatementEnd(opText, r, QStringLiteral("operator"));
        // "is  not" becomes "IS NOT" and so matches the list. The tree operator is tested on the
        // text as given, because its pattern allows for blanks and letter case itself.
        const QString op = opText.simplified().toUpper();
        const bool treeOp = isTreeRecursionOperator(opText);
        if (!operators().contains(op) && !treeOp) {
            // Both branches refuse the operator; this one only names the sub-query as the cause.
            if (op.startsWith(QLatin1String("IN (SELECT")) || op.startsWith(QLatin1String("IN(SELECT")))
                throw ESqlDialectError(
                    rowError(r, QStringLiteral("a sub-query operator is not supported: \"%1\"").arg(opText.trimmed())));
            throw ESqlDialectError(
                rowError(r, QStringLiteral("the operator \"%1\" is not allowed").arg(opText.trimmed())));
        }
        QString cond;
        int valueClosing = 0;
        if (treeOp) {
            // The node of a tree and every node below it: the value closes the call with its three arguments.
            const QStringList args = readTreeRecursionArguments(value, r);
            QStringList names;
            names << bind(Variant(args[0])) << bind(Variant(args[1].toLongLong())) << bind(Variant(args[2]));
            // The sub-query is written from fixed text and only its arguments are bound. Its two
            // closing brackets are added here and stay out of valueClosing, since the filter's
            // balance never counted the opening ones.
            cond = field + QStringLiteral(" IN (SELECT Id FROM fn_GetTreeRecursionItems(") +
                names.join(QStringLiteral(", ")) + QStringLiteral("))");
        } else if (op == QLatin1String("IS") || op == QLatin1String("IS NOT") || op == QLatin1String("IS NULL") ||
                   op == QLatin1String("IS NOT NULL")) {
            if (!readNullValue(value, valueClosing))
                throw ESqlDialectError(rowError(r, QStringLiteral("%1 takes only NULL").arg(op)));
            const bool negate = op.contains(QLatin1String("NOT"));
            // IS and IS NULL give the same text, as do IS NOT and IS NOT NULL, so the value is
            // never bound. Brackets found behind the NULL are in valueClosing and are written
            // after the condition.
            cond = field + (negate ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        } else if (op == QLatin1String("IN")) {
            QList<Variant> names;   // the values, bound below
            const auto tooMany = [&] {
                return ESqlDialectError(
                    rowError(r,
                             QStringLiteral("the IN list holds more than %1 values (the most the server "
                                            "takes in one list); value %2 is beyond it")
                                 .arg(maxInValues)
                                 .arg(maxInValues + 1)));
            };
            if (value.IsArray()) {
                // A limit of 0 or less means no limit. An array is measured before its values are
                // read; a list given as text is counted value by value, so with a limit of 2 the
                // third value raises the error.
                if (maxInValues > 0 && value.Elements().size() > maxInValues) throw tooMany();
                for (const Variant &e : value.Elements()) {
                    if (e.IsArray())
                        throw ESqlDialectError(rowError(r, QStringLiteral("an element of the IN list is an array")));
                    names << normaliseValue(e, numericField);
                }
            } else {
                const QString listText = VarToStr(value);
                const SqlTokens vt = SqlTokenize(listText);
                if (vt.size() < 2 || !vt.first().isOp("(") || !vt.last().isOp(")"))
                    throw ESqlDialectError(rowError(r, QStringLiteral("the IN list must be written in brackets")));
                // Walks the tokens between the outer brackets. For "(1, -2)" the first pass reads
                // 1 and steps onto the comma, the loop moves on to the minus, and the second pass
                // takes minus and 2 together.
                for (qsizetype i = 1; i < vt.size() - 1; ++i) {
                    Variant v;
                    const SqlToken &k = vt[i];
                    if (k.kind == SqlToken::String)
                        v = Variant(k.text);
                    else if (k.kind == SqlToken::Number && isPlainNumber(k.text))
                        v = k.text.contains(u'.') ? Variant(k.text.toDouble()) : Variant(k.text.toLongLong());
                    else if ((k.isOp("-")) && i + 1 < vt.size() - 1 && vt[i + 1].kind == SqlToken::Number &&
                             isPlainNumber(vt[i + 1].text)) {
                        // The minus is a token of its own, so i moves on to the number, and the
                        // comma test below looks behind the number.
                        ++i;
                        v = vt[i].text.contains(u'.') ? Variant(-vt[i].text.toDouble())
                                                      : Variant(-vt[i].text.toLongLong());
                    } else
                        throw ESqlDialectError(
                            rowError(r, QStringLiteral("the IN list may hold only quoted texts and numbers")));
                    if (maxInValues > 0 && names.size() >= maxInValues) throw tooMany();
                    names << normaliseValue(v, numericField);
                    if (i + 1 < vt.size() - 1) {
                        // Something other than a comma, as in "(1 2)", or a comma with no value
                        // after it, as in "(1,)", is refused.
                        if (!vt[i + 1].isOp(",") || i + 2 >= vt.size() - 1)
                            throw ESqlDialectError(
                                rowError(r, QStringLiteral("the IN list may hold only quoted texts and numbers")));
                        ++i;
                    }
                }
                // The lexer drops comments; a list that held one is refused rather than read without it.
                if (hasCommentOutsideQuotes(listText))
                    throw ESqlDialectError(
                        rowError(r, QStringLiteral("the IN list may hold only quoted texts and numbers")));
            }
            if (names.isEmpty()) throw ESqlDialectError(rowError(r, QStringLiteral("the IN list is empty")));
            // 64 values make 64 parameters; 65 make a single one holding the JSON array. Either
            // way the limit and the refusal of an empty list have already been applied.
            if (names.size() <= kInValuesAsParameters) {
                QStringList bound;
                for (const Variant &v : names) bound << bind(v);
                cond = field + u' ' + op + QStringLiteral(" (") + bound.join(QStringLiteral(", ")) + u')';
            } else {
                // A long list travels as one parameter, a JSON array read by json_each: SQLite looks each named
                // parameter of a statement up among those before it, which would make thousands of them cost the
                // square of their number.
                cond = field + u' ' + op + QStringLiteral(" (SELECT value FROM json_each(") +
                    bind(Variant(jsonArrayOf(names))) + QStringLiteral("))");
            }
        } else {
            if (value.IsArray()) throw ESqlDialectError(rowError(r, QStringLiteral("the value is an array")));
            // The remaining operators take one bound value. For LIKE the pattern is bound without
            // its quotes: 'A%' becomes A%.
            cond = field + u' ' + op + u' ' + bind(normaliseValue(value, numericField));
        }
        piece += cond;

        // Closing brackets (of the value, the bracket element and the logic) and the joiner to the next row.
        const QString logicText = VarToStr(logicV);
        if (!logicV.IsArray()) refuseCommentOrStatementEnd(logicText, r, QStringLiteral("logic"));
        const Logic l = parseLogic(logicV, r);
        // Once the bracket element has named the joiner, the logic may add nothing, since its
        // brackets or sort order would have to stand before that joiner. A bracket element that
        // only closes brackets goes together with any logic.
        if (!b5.joiner.isEmpty() && (!l.joiner.isEmpty() || !l.orderBy.isEmpty() || l.closing > 0))
            throw ESqlDialectError(
                rowError(r, QStringLiteral("both the logic and the bracket element join the next row")));
        const int closing = valueClosing + b5.closing + l.closing;
        // The order follows the text: closing brackets come off before the lowest balance is
        // noted, and the brackets opened after the joiner are added only later. Counting those
        // first would hide a bracket closed too early.
        balance -= closing;
        // The whole condition stands in brackets of its own, so a list may close one bracket before it opens
        // the next: "A = 1 AND B = 0) OR (A = 2 AND B = 1".
        if (balance < -1)
            throw ESqlDialectError(rowError(r, QStringLiteral("a bracket is closed that was not opened")));
        minBalance = qMin(minBalance, balance);
        piece += QString(closing, u')');
        out.orderBy = l.orderBy;
        pendingJoiner = b5.joiner.isEmpty() ? l.joiner : b5.joiner;
        balance += l.opening;
        // The brackets opened after the joiner travel with it to the next row: OR with opening 2
        // becomes "OR ((". They are already counted in balance here, so the next row must not
        // count them again.
        if (!l.joiner.isEmpty() && l.opening > 0) pendingJoiner += u' ' + QString(l.opening, u'(');
        previousNeedsJoin = true;
        parts << piece;
    }
    // A joiner still pending after the last row has nothing to join. Brackets opened behind it are
    // reported by this message too, before the balance is tested.
    if (!pendingJoiner.isEmpty())
        throw ESqlDialectError(
            rowError(int(rows.size()) - 1, QStringLiteral("the last row ends with %1").arg(pendingJoiner.trimmed())));
    if (balance != 0) throw ESqlDialectError(QStringLiteral("The brackets of the filter do not balance"));
    out.condition = parts.join(u' ');
    // For "A = 1 AND B = 0) OR (A = 2 AND B = 1" the balance falls to -1 and returns to 0. The
    // outer pair gives the first ")" its partner: "(A = 1 AND B = 0) OR (A = 2 AND B = 1)".
    if (minBalance < 0) out.condition = u'(' + out.condition + u')';
    return out;
}

// Accepts the list with or without a leading ORDER BY and returns it without those words, so the
// caller writes them itself. An empty text raises the error; callers with no sort order must not
// call it.
QString SqlCheckOrderBy(const QString &orderBy)
{
    if (orderBy.contains(QLatin1String("--")) || orderBy.contains(QLatin1String("/*")) || orderBy.contains(u';'))
        throw ESqlDialectError(QStringLiteral("The sort order \"%1\" is not a list of columns").arg(orderBy.trimmed()));
    const SqlTokens t = SqlTokenize(orderBy);
    qsizetype from = 0;
    if (t.size() >= 2 && t[0].isWord("ORDER") && t[1].isWord("BY")) from = 2;
    try {
        // Row 0 is only a filler for the shared check: its message would speak of a filter row, so
        // the catch below replaces it with one naming the sort order.
        return checkOrderList(t, from, 0);
    } catch (const ESqlDialectError &) {
        throw ESqlDialectError(QStringLiteral("The sort order \"%1\" is not a list of columns").arg(orderBy.trimmed()));
    }
}

// Adds a condition and a sort order to a finished SELECT; either may be empty. With the condition
// "C = :p1", "SELECT Code FROM T WHERE A = 1 OR B = 2 GROUP BY Code" gets WHERE (A = 1 OR B = 2)
// AND (C = :p1) before its GROUP BY. The condition is inserted as given, without a check.
QString SqlComposeSelect(const QString &select, const QString &condition, const QString &orderBy)
{
    const SqlTokens t = SqlTokenize(select);
    qsizetype where = -1, group = -1, having = -1, order = -1;
    bool compound = false;
    int depth = 0;
    // Only words at depth 0 belong to the outer statement; the WHERE or ORDER BY of a sub-query in
    // brackets must not be taken for its own.
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].isOp("("))
            ++depth;
        else if (t[i].isOp(")"))
            --depth;
        else if (depth == 0) {
            if (t[i].isWord("UNION") || t[i].isWord("EXCEPT") || t[i].isWord("INTERSECT"))
                compound = true;
            else if (t[i].isWord("WHERE"))
                where = i;
            else if (t[i].isWord("GROUP") && i + 1 < t.size() && t[i + 1].isWord("BY"))
                group = i;
            else if (t[i].isWord("HAVING"))
                having = i;
            else if (t[i].isWord("ORDER") && i + 1 < t.size() && t[i + 1].isWord("BY"))
                order = i;
        }
    }
    // A given sort order replaces the statement's own; a blank one keeps it. The blank case is
    // caught here because SqlCheckOrderBy refuses an empty list.
    const QString newOrder = orderBy.trimmed().isEmpty() ? QString() : SqlCheckOrderBy(orderBy);
    const qsizetype end = order >= 0 ? order : t.size();
    const QString ownOrder = order >= 0 ? SqlJoin(t, order) : QString();
    const QString orderText = !newOrder.isEmpty() ? QStringLiteral("ORDER BY ") + newOrder : ownOrder;
    QString out;
    if (compound) {
        // Added straight to a UNION, a condition would apply to its last SELECT only. Wrapped as
        // q, it filters the whole result, so it must use the result's column names; the sort order
        // moves outside as well.
        out = QStringLiteral("SELECT * FROM (") + SqlJoin(t, 0, end) + QStringLiteral(") AS q");
        if (!condition.isEmpty()) out += QStringLiteral(" WHERE ") + condition;
    } else {
        // The condition belongs before the first of GROUP BY, HAVING and ORDER BY, or at the end
        // when there is none of them.
        qsizetype insert = end;
        if (having >= 0 && having < insert) insert = having;
        if (group >= 0 && group < insert) insert = group;
        // In the next branch both sides get brackets because AND binds tighter than OR: without
        // them, "A = 1 OR B = 2" joined with a condition would let every row with A = 1 through.
        if (condition.isEmpty())
            out = SqlJoin(t, 0, end);
        else if (where >= 0)
            out = SqlJoin(t, 0, where + 1) + QStringLiteral(" (") + SqlJoin(t, where + 1, insert) +
                QStringLiteral(") AND (") + condition + u')' +
                (insert < end ? u' ' + SqlJoin(t, insert, end) : QString());
        else
            out = SqlJoin(t, 0, insert) + QStringLiteral(" WHERE ") + condition +
                (insert < end ? u' ' + SqlJoin(t, insert, end) : QString());
    }
    if (!orderText.isEmpty()) out += u' ' + orderText;
    return out;
}
