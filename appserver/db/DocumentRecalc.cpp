/*
 * Reads what a recalculation of a stored document starts from: two converters turn columns into
 * plain numbers and text, and three queries fetch the decimals, the header and the lines. Company
 * and document are bound as parameters, but table, column list and Condition are pasted into the
 * SQL text, so callers pass fixed names there and not input.
 */
#include "appserver/db/DocumentRecalc.h"

#include "appserver/db/Database.h"

double RecalcNumber(const Variant &v)
{
    return v.IsNull() ? 0.0 : v.ToDouble();
}

QString RecalcText(const Variant &v)
{
    return v.IsNull() ? QString() : v.ToString().trimmed();
}

TRecalcPrecision ReadRecalcPrecision(Database &db, const QString &company, int DefaultPP)
{
    const SqlResult setup = db.Query(
        QStringLiteral("SELECT PrecisionAmount, PrecisionPrice FROM C_CompanySetup WHERE Id = ?1"), {Variant(company)});
    TRecalcPrecision p;
    // Set before the row is looked at, so it holds when no setup row exists, while PA keeps the 2
    // of its initializer. A row that exists wins even with NULL columns: they read as 0 decimals,
    // not as the defaults.
    p.PP = DefaultPP;
    if (!setup.rows.isEmpty()) {
        p.PA = int(RecalcNumber(setup.rows[0][0]));
        p.PP = int(RecalcNumber(setup.rows[0][1]));
    }
    return p;
}

TRecalcHeader ReadRecalcHeader(Database &db, const QString &routine, const QString &table, const QString &company,
                               const QString &document, const QString &what, const QString &Condition)
{
    const SqlResult head = db.Query(QStringLiteral("SELECT PriceIncludingVAT, Currency_Id, CurrencyFactor FROM %1 "
                                                   "WHERE Comp_Id = ?1 AND Id = ?2%3")
                                        .arg(table, Condition),
                                    {Variant(company), Variant(document)});
    if (head.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: company %2 has no %3 \"%4\"").arg(routine, company, what, document));
    TRecalcHeader h;
    h.flag = int(RecalcNumber(head.rows[0][0]));
    h.currency = RecalcText(head.rows[0][1]);
    h.cf = RecalcNumber(head.rows[0][2]);
    // A NULL factor has become 0 by now, so it is refused too. Without a currency the factor is
    // not looked at and may stay 0.
    if (!h.currency.isEmpty() && h.cf == 0)
        throw ESqlError(QStringLiteral("%1: document \"%2\" in currency %3 has a currency factor of 0; it was left as "
                                       "it is")
                            .arg(routine, document, h.currency));
    return h;
}

SqlResult RecalcLineRows(Database &db, const QString &table, const QString &columns, const QString &company,
                         const QString &document)
{
    return db.Query(QStringLiteral("SELECT %1 FROM %2 WHERE Comp_Id = ?1 AND Master_Id = ?2 ORDER BY Line_No, Id")
                        .arg(columns, table),
                    {Variant(company), Variant(document)});
}
