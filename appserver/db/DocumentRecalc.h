// What the servers' recalculations of stored documents (usp_RecalcDocument's kinds: the sale and purchase documents
// and their global documents) read and compute alike: a column's number or text, the difference of two figures as
// the difference of their decimals, the company's decimals and the document's price basis and currency. Money is
// rounded half away from zero on the 15-digit text (FifteenDigitRound, platform/rtl/FifteenDigits.h).
#pragma once

#include "appserver/db/Database.h"
#include "platform/rtl/FifteenDigits.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

// A column's value as a number, 0 for Null.
double RecalcNumber(const Variant &v);
// A column's value as text without surrounding blanks, empty for Null.
QString RecalcText(const Variant &v);

// a - b as the difference of the decimals the two figures stand for (FifteenDigitDecimal).
inline long double RecalcDifference(long double a, long double b)
{
    return FifteenDigitDecimal(a) - FifteenDigitDecimal(b);
}

// The company's decimals of amounts (PA) and of prices (PP) from C_CompanySetup; without a setup row, 2 and
// DefaultPP.
struct TRecalcPrecision {
    int PA = 2, PP = 2;
};
TRecalcPrecision ReadRecalcPrecision(Database &db, const QString &company, int DefaultPP);

// The header of a stored document: its price basis (PriceIncludingVAT), currency and currency factor.
struct TRecalcHeader {
    int flag = 0;
    QString currency;
    double cf = 1;
};

// The header of the company's document in table (Condition, e.g. " AND DocumentType = 0", added to its WHERE).
// Refused with an ESqlError naming the routine, the document left as it is: a document the company does not have
// ("company C has no <what> "D""), and a foreign currency whose factor is 0, which would zero every local amount.
TRecalcHeader ReadRecalcHeader(Database &db, const QString &routine, const QString &table, const QString &company,
                               const QString &document, const QString &what, const QString &Condition = QString());

// The lines of the company's document in table, the given columns, in stored order (Line_No, then Id).
SqlResult RecalcLineRows(Database &db, const QString &table, const QString &columns, const QString &company,
                         const QString &document);

// The same as lines: one Line a row, its id the first column, the other columns read by Read(line, row).
template <class Line, class Reader>
QList<Line> ReadRecalcLines(Database &db, const QString &table, const QString &columns, const QString &company,
                            const QString &document, Reader Read)
{
    const SqlResult rows = RecalcLineRows(db, table, columns, company, document);
    QList<Line> lines;
    lines.reserve(rows.rows.size());
    for (const QList<Variant> &r : rows.rows) {
        Line l;
        l.id = r[0].ToString();
        Read(l, r);
        lines.append(l);
    }
    return lines;
}

// The line that carries the rounding difference of the currency conversion: the first of the largest local value
// that is neither an item charge (Type 4) nor an advance-payment deduction (Type 2 with an account dimension); At is
// -1 while no line qualifies.
struct TRoundingLine {
    int At = -1;
    double Value = 0;
    void Offer(int Line, int Type, const QString &AccountDimension, double ValueLcy)
    {
        if (Type == 4 || ValueLcy <= Value || (Type == 2 && !AccountDimension.isEmpty())) return;
        At = Line;
        Value = ValueLcy;
    }
};
