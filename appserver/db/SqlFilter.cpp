#include "db/SqlFilter.h"
#include "dialect/SqlDateText.h"
#include "dialect/SqlDialect.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

namespace {

QString rowError(int row, const QString &what)
{
    return QStringLiteral("Filter row %1: %2").arg(row + 1).arg(what);
}

bool isOperand(const SqlToken &t)
{
    return t.kind == SqlToken::Word || t.kind == SqlToken::Quoted || t.kind == SqlToken::Number;
}

const QSet<QString> &allowedFunctions()
{
    static const QSet<QString> s = {QStringLiteral("CONVERT"), QStringLiteral("RTRIM"), QStringLiteral("LTRIM"),
                                    QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("ISNULL"),
                                    QStringLiteral("COALESCE"), QStringLiteral("YEAR"), QStringLiteral("MONTH"),
                                    QStringLiteral("DAY"), QStringLiteral("LEN"), QStringLiteral("ABS"),
                                    // type names of CONVERT
                                    QStringLiteral("NVARCHAR"), QStringLiteral("VARCHAR"), QStringLiteral("NCHAR"),
                                    QStringLiteral("CHAR"), QStringLiteral("DECIMAL"), QStringLiteral("NUMERIC")};
    return s;
}

// Checks an expression made of columns, numbers, allowed calls, "." and ","; returns its text.
QString checkExpression(const SqlTokens &t, qsizetype from, qsizetype to, int row, const QString &part)
{
    if (from >= to)
        throw ESqlDialectError(rowError(row, QStringLiteral("the %1 is empty").arg(part)));
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        const SqlToken &k = t[i];
        const bool op = k.kind == SqlToken::Op && (k.isOp(".") || k.isOp(",") || k.isOp("(") || k.isOp(")"));
        if (!isOperand(k) && !op)
            throw ESqlDialectError(rowError(row, QStringLiteral("the %1 \"%2\" is not a column").arg(part, SqlJoin(t, from, to))));
        if (i > from && isOperand(k) && isOperand(t[i - 1]))
            throw ESqlDialectError(rowError(row, QStringLiteral("the %1 \"%2\" is not a column").arg(part, SqlJoin(t, from, to))));
        if (k.kind == SqlToken::Word && i + 1 < to && t[i + 1].isOp("(") && !allowedFunctions().contains(k.text.toUpper()))
            throw ESqlDialectError(rowError(row, QStringLiteral("the function %1 is not allowed in a filter").arg(k.text)));
        if (k.isOp("(") && !(i > from && t[i - 1].kind == SqlToken::Word))
            throw ESqlDialectError(rowError(row, QStringLiteral("the %1 \"%2\" is not a column").arg(part, SqlJoin(t, from, to))));
        if (k.isOp("("))
            ++depth;
        if (k.isOp(")") && --depth < 0)
            throw ESqlDialectError(rowError(row, QStringLiteral("the %1 \"%2\" has an unbalanced bracket").arg(part, SqlJoin(t, from, to))));
        if (k.isOp(",") && depth == 0)
            throw ESqlDialectError(rowError(row, QStringLiteral("the %1 \"%2\" is not a column").arg(part, SqlJoin(t, from, to))));
    }
    if (depth != 0)
        throw ESqlDialectError(rowError(row, QStringLiteral("the %1 \"%2\" has an unbalanced bracket").arg(part, SqlJoin(t, from, to))));
    return SqlJoin(t, from, to);
}

QString checkOrderList(const SqlTokens &t, qsizetype from, int row)
{
    QStringList items;
    qsizetype i = from;
    while (i < t.size()) {
        qsizetype end = i;
        int depth = 0;
        while (end < t.size() && !(depth == 0 && t[end].isOp(","))) {
            if (t[end].isOp("("))
                ++depth;
            else if (t[end].isOp(")"))
                --depth;
            ++end;
        }
        qsizetype exprEnd = end;
        QString dir;
        if (exprEnd > i && (t[exprEnd - 1].isWord("ASC") || t[exprEnd - 1].isWord("DESC"))) {
            dir = t[exprEnd - 1].text.toUpper();
            --exprEnd;
        }
        QString item = checkExpression(t, i, exprEnd, row, QStringLiteral("sort column"));
        if (!dir.isEmpty())
            item += u' ' + dir;
        items << item;
        i = end + 1;
        if (end < t.size() && i >= t.size())
            throw ESqlDialectError(rowError(row, QStringLiteral("the sort order ends with \",\"")));
    }
    if (items.isEmpty())
        throw ESqlDialectError(rowError(row, QStringLiteral("ORDER BY without columns")));
    return items.join(QStringLiteral(", "));
}

// A text value in single quotes loses them; '' inside becomes '.
QString unquote(const QString &v)
{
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
                return v;
            }
            out += inner[i];
        }
        return out;
    }
    return v;
}

bool isNullValue(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty())
        return true;
    if (v.IsStr()) {
        const QString s = v.ToString().trimmed();
        return s.isEmpty() || s.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    }
    return false;
}

Variant normaliseValue(const Variant &v, bool numericField)
{
    if (!v.IsStr())
        return v;
    QString s = unquote(v.ToString());
    const QString date = SqlNormalizeDateLiteral(s.trimmed());
    if (!date.isEmpty())
        return Variant(date);
    if (numericField) {
        bool ok = false;
        const qlonglong i = s.trimmed().toLongLong(&ok);
        if (ok)
            return Variant(i);
        const double d = s.trimmed().toDouble(&ok);
        if (ok)
            return Variant(d);
    }
    return Variant(s);
}

struct Logic {
    int closing = 0;      // ")" before the joiner
    QString joiner;       // AND, OR or empty
    int opening = 0;      // "(" after the joiner
    QString orderBy;
};

Logic parseLogic(const Variant &value, int row)
{
    Logic l;
    if (value.IsArray())
        throw ESqlDialectError(rowError(row, QStringLiteral("the logic is not a text")));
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
    if (i != t.size())
        throw ESqlDialectError(rowError(row, QStringLiteral("the logic \"%1\" is not AND, OR, brackets or ORDER BY").arg(text.trimmed())));
    return l;
}

const QStringList &operators()
{
    static const QStringList s = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                  QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("LIKE"),
                                  QStringLiteral("NOT LIKE"), QStringLiteral("IS"), QStringLiteral("IS NOT"),
                                  QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL"), QStringLiteral("IN"),
                                  QStringLiteral("NOT IN")};
    return s;
}

} // namespace

SqlFilter SqlBuildFilter(const Variant &filterList, const QString &paramPrefix)
{
    SqlFilter out;
    if (filterList.IsNull() || filterList.IsEmpty())
        return out;
    if (!filterList.IsArray())
        throw ESqlDialectError(QStringLiteral("A filter must be a list of rows"));
    if (!SqlIsPlainIdentifier(paramPrefix))
        throw ESqlDialectError(QStringLiteral("Invalid parameter prefix %1").arg(paramPrefix));
    const TVariantArray &rows = filterList.Elements();
    QStringList parts;
    int balance = 0;
    int paramNo = 0;
    QString pendingJoiner;        // the previous row's joiner, still to be written
    bool previousNeedsJoin = false;
    auto bind = [&](const Variant &v) {
        const QString name = QStringLiteral("%1%2").arg(paramPrefix).arg(++paramNo);
        out.params.add(name, v);
        return u':' + name;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const Variant &row = rows[r];
        if (!row.IsArray() || row.Count() < 3)
            throw ESqlDialectError(rowError(r, QStringLiteral("a row must hold field, operator and value")));
        if (!out.orderBy.isEmpty())
            throw ESqlDialectError(rowError(r, QStringLiteral("a row follows the ORDER BY of the row before")));
        const int lo = row.LowBound();
        const Variant &fieldV = row[lo], &opV = row[lo + 1], &value = row[lo + 2];
        const Variant logicV = row.Count() > 3 ? row[lo + 3] : Variant();
        const QString brackets = row.Count() > 4 ? VarToStr(row[lo + 4]) : QString();
        if (fieldV.IsArray() || opV.IsArray())
            throw ESqlDialectError(rowError(r, QStringLiteral("field and operator must be texts")));

        QString piece;
        // Brackets of the fifth element.
        int open5 = 0, close5 = 0;
        for (QChar c : brackets) {
            if (c == u'(')
                ++open5;
            else if (c == u')')
                ++close5;
            else if (!c.isSpace())
                throw ESqlDialectError(rowError(r, QStringLiteral("the bracket element \"%1\" holds more than brackets").arg(brackets)));
        }
        // Field: leading "(" / AND / OR / NOT, then the expression.
        const SqlTokens ft = SqlTokenize(VarToStr(fieldV));
        qsizetype fi = 0;
        QStringList lead;
        QString leadJoiner;
        while (fi < ft.size() && (ft[fi].isOp("(") || ft[fi].isWord("AND") || ft[fi].isWord("OR") || ft[fi].isWord("NOT"))) {
            if (ft[fi].isOp("("))
                ++balance;
            if ((ft[fi].isWord("AND") || ft[fi].isWord("OR")) && lead.isEmpty() && leadJoiner.isEmpty())
                leadJoiner = ft[fi].text.toUpper();
            else
                lead << ft[fi].text.toUpper();
            ++fi;
        }
        const QString field = checkExpression(ft, fi, ft.size(), r, QStringLiteral("field"));
        const bool numericField = ft.size() - fi == 1 && ft[fi].kind == SqlToken::Number;

        // Joiner to the previous row.
        if (previousNeedsJoin) {
            if (!pendingJoiner.isEmpty() && !leadJoiner.isEmpty())
                throw ESqlDialectError(rowError(r, QStringLiteral("two joiners between this row and the one before")));
            const QString j = pendingJoiner.isEmpty() ? leadJoiner : pendingJoiner;
            if (j.isEmpty())
                throw ESqlDialectError(rowError(r - 1, QStringLiteral("no AND or OR joins it to the next row")));
            piece += j + u' ';
        } else if (!leadJoiner.isEmpty()) {
            throw ESqlDialectError(rowError(r, QStringLiteral("the first row cannot begin with %1").arg(leadJoiner)));
        }
        balance += open5;
        piece += QString(open5, u'(');
        if (!lead.isEmpty())
            piece += lead.join(u' ').replace(QLatin1String("( "), QLatin1String("(")) + u' ';
        piece.replace(QLatin1String("( "), QLatin1String("("));

        // Operator and value.
        const QString op = VarToStr(opV).simplified().toUpper();
        if (!operators().contains(op)) {
            if (op.startsWith(QLatin1String("IN (SELECT")) || op.startsWith(QLatin1String("IN(SELECT")))
                throw ESqlDialectError(rowError(r, QStringLiteral("a sub-query operator is not supported: \"%1\"").arg(VarToStr(opV).trimmed())));
            throw ESqlDialectError(rowError(r, QStringLiteral("the operator \"%1\" is not allowed").arg(VarToStr(opV).trimmed())));
        }
        QString cond;
        if (op == QLatin1String("IS") || op == QLatin1String("IS NOT") || op == QLatin1String("IS NULL") || op == QLatin1String("IS NOT NULL")) {
            if (!isNullValue(value))
                throw ESqlDialectError(rowError(r, QStringLiteral("%1 takes only NULL").arg(op)));
            const bool negate = op.contains(QLatin1String("NOT"));
            cond = field + (negate ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
        } else if (op == QLatin1String("IN") || op == QLatin1String("NOT IN")) {
            QStringList names;
            if (value.IsArray()) {
                for (const Variant &e : value.Elements()) {
                    if (e.IsArray())
                        throw ESqlDialectError(rowError(r, QStringLiteral("an element of the IN list is an array")));
                    names << bind(normaliseValue(e, numericField));
                }
            } else {
                const SqlTokens vt = SqlTokenize(VarToStr(value));
                if (vt.size() < 2 || !vt.first().isOp("(") || !vt.last().isOp(")"))
                    throw ESqlDialectError(rowError(r, QStringLiteral("the IN list must be written in brackets")));
                for (qsizetype i = 1; i < vt.size() - 1; ++i) {
                    Variant v;
                    const SqlToken &k = vt[i];
                    if (k.kind == SqlToken::String)
                        v = Variant(k.text);
                    else if (k.kind == SqlToken::Number)
                        v = k.text.contains(u'.') ? Variant(k.text.toDouble()) : Variant(k.text.toLongLong());
                    else if ((k.isOp("-")) && i + 1 < vt.size() - 1 && vt[i + 1].kind == SqlToken::Number) {
                        ++i;
                        v = vt[i].text.contains(u'.') ? Variant(-vt[i].text.toDouble()) : Variant(-vt[i].text.toLongLong());
                    } else if (k.isWord("NULL"))
                        v = Variant::Null();
                    else
                        throw ESqlDialectError(rowError(r, QStringLiteral("the IN list may hold only constants")));
                    names << bind(normaliseValue(v, numericField));
                    if (i + 1 < vt.size() - 1) {
                        if (!vt[i + 1].isOp(","))
                            throw ESqlDialectError(rowError(r, QStringLiteral("the IN list may hold only constants")));
                        ++i;
                    }
                }
            }
            if (names.isEmpty())
                throw ESqlDialectError(rowError(r, QStringLiteral("the IN list is empty")));
            cond = field + u' ' + op + QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
        } else {
            if (value.IsArray())
                throw ESqlDialectError(rowError(r, QStringLiteral("the value is an array")));
            cond = field + u' ' + op + u' ' + bind(normaliseValue(value, numericField));
        }
        piece += cond;

        // Logic.
        const Logic l = parseLogic(logicV, r);
        balance -= close5 + l.closing;
        if (balance < 0)
            throw ESqlDialectError(rowError(r, QStringLiteral("a bracket is closed that was not opened")));
        piece += QString(close5 + l.closing, u')');
        out.orderBy = l.orderBy;
        pendingJoiner = l.joiner;
        balance += l.opening;
        if (!l.joiner.isEmpty() && l.opening > 0)
            pendingJoiner += u' ' + QString(l.opening, u'(');
        previousNeedsJoin = true;
        parts << piece;
    }
    if (!pendingJoiner.isEmpty())
        throw ESqlDialectError(rowError(int(rows.size()) - 1, QStringLiteral("the last row ends with %1").arg(pendingJoiner.trimmed())));
    if (balance != 0)
        throw ESqlDialectError(QStringLiteral("The brackets of the filter do not balance"));
    out.condition = parts.join(u' ');
    return out;
}

QString SqlCheckOrderBy(const QString &orderBy)
{
    const SqlTokens t = SqlTokenize(orderBy);
    qsizetype from = 0;
    if (t.size() >= 2 && t[0].isWord("ORDER") && t[1].isWord("BY"))
        from = 2;
    try {
        return checkOrderList(t, from, 0);
    } catch (const ESqlDialectError &) {
        throw ESqlDialectError(QStringLiteral("The sort order \"%1\" is not a list of columns").arg(orderBy.trimmed()));
    }
}

QString SqlComposeSelect(const QString &select, const QString &condition, const QString &orderBy)
{
    const SqlTokens t = SqlTokenize(select);
    qsizetype where = -1, group = -1, having = -1, order = -1;
    bool compound = false;
    int depth = 0;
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
    const QString newOrder = orderBy.trimmed().isEmpty() ? QString() : SqlCheckOrderBy(orderBy);
    const qsizetype end = order >= 0 ? order : t.size();
    const QString ownOrder = order >= 0 ? SqlJoin(t, order) : QString();
    const QString orderText = !newOrder.isEmpty() ? QStringLiteral("ORDER BY ") + newOrder : ownOrder;
    QString out;
    if (compound) {
        out = QStringLiteral("SELECT * FROM (") + SqlJoin(t, 0, end) + QStringLiteral(") AS q");
        if (!condition.isEmpty())
            out += QStringLiteral(" WHERE ") + condition;
    } else {
        qsizetype insert = end;
        if (having >= 0 && having < insert)
            insert = having;
        if (group >= 0 && group < insert)
            insert = group;
        if (condition.isEmpty())
            out = SqlJoin(t, 0, end);
        else if (where >= 0)
            out = SqlJoin(t, 0, where + 1) + QStringLiteral(" (") + SqlJoin(t, where + 1, insert) + QStringLiteral(") AND (") + condition
                + u')' + (insert < end ? u' ' + SqlJoin(t, insert, end) : QString());
        else
            out = SqlJoin(t, 0, insert) + QStringLiteral(" WHERE ") + condition + (insert < end ? u' ' + SqlJoin(t, insert, end) : QString());
    }
    if (!orderText.isEmpty())
        out += u' ' + orderText;
    return out;
}
