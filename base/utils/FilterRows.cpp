/*
 * Collects filter rows through chained calls that all end in add, and turns them into nested
 * Variant arrays on request.
 */
#include "base/utils/FilterRows.h"

FilterRows &FilterRows::add(const QString &Join, const QString &Field, const QString &Operator, const Variant &Value)
{
    // The new row's Join is stored in the row before it, so the last row's stays empty:
    // Where(A).Or(B).And(C) leaves "OR", "AND" and "".
    if (!FRows.isEmpty()) FRows.last().Join = Join;
    FRows.append(TRow{Field, Operator, Value, QString()});
    return *this;
}

FilterRows &FilterRows::Where(const QString &Field, const QString &Operator, const Variant &Value)
{
    return add(QStringLiteral("AND"), Field, Operator, Value);
}

FilterRows &FilterRows::And(const QString &Field, const QString &Operator, const Variant &Value)
{
    return add(QStringLiteral("AND"), Field, Operator, Value);
}

FilterRows &FilterRows::Or(const QString &Field, const QString &Operator, const Variant &Value)
{
    return add(QStringLiteral("OR"), Field, Operator, Value);
}

Variant FilterRows::Rows() const
{
    if (FRows.isEmpty()) return Variant::Null();
    QList<Variant> rows;
    for (const TRow &r : FRows)
        rows.append(VarArrayOf({Variant(r.Field), Variant(r.Operator), r.Value, Variant(r.Join)}));
    return VarArrayOf(rows);
}
