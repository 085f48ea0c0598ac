/*
 * Computes dates, line numbers, amounts and entry checks for accounting screens from the arguments
 * alone, apart from the month names in FormatSettings. For a new fiscal year, the proposed start
 * goes into the period builder, which walks forward one length at a time through NextPeriodStart.
 * "Today" is passed in, so the same arguments give the same dates.
 */
#include "accounting/ledger/LedgerRules.h"

#include "base/utils/CommonUtilsNumbers.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>

namespace ledger {

// A caption's position is the LengthIndex that NextPeriodStart switches on, so both must change
// together.
QStringList PeriodLengthCaptions()
{
    return {QStringLiteral("1 Ден"),   QStringLiteral("1 Седмица"), QStringLiteral("30 Дни"),
            QStringLiteral("1 Месец"), QStringLiteral("3 Месеца"),  QStringLiteral("6 Месеца"),
            QStringLiteral("1 Година")};
}

bool NextPeriodStart(TDateTime &Date, int LengthIndex)
{
    switch (LengthIndex) {
    case plDay:
        Date = IncDay(Date, 1);
        return true;
    case plWeek:
        Date = IncDay(Date, 7);
        return true;
    case pl30Days:
        Date = IncDay(Date, 30);
        return true;
    case plMonth:
        Date = IncMonth(Date, 1);
        return true;
    case plQuarter:
        Date = IncMonth(Date, 3);
        return true;
    case plHalfYear:
        Date = IncMonth(Date, 6);
        return true;
    case plYear:
        Date = IncMonth(Date, 12);
        return true;
    default:
        return false;
    }
}

TDateTime ProposedFiscalYearStart(bool HasLast, TDateTime LastStart, bool LastOpensYear, TDateTime Today)
{
    int y = 0, m = 0, d = 0;
    if (!HasLast) {
        DecodeDate(Today, y, m, d);
        return EncodeDate(y, 1, 1);
    }
    // Reusing this start creates no duplicate: FiscalYearPeriods skips a first step that falls on
    // LastStart.
    if (LastOpensYear) return StartOfTheDay(LastStart);
    DecodeDate(LastStart, y, m, d);
    return m == 12 ? EncodeDate(y + 1, 1, 1) : EncodeDate(y, m + 1, 1);
}

QList<TNewPeriod> FiscalYearPeriods(TDateTime Start, int Count, int LengthIndex, bool HasLast, TDateTime LastStart,
                                    bool *LengthValid)
{
    QList<TNewPeriod> out;
    TDateTime d = Start;
    bool valid = true;
    // Twelve months from 1 January 2025 take 13 steps, ending with 1 January 2026, which opens the
    // following year. If 1 January 2025 already exists, 12 periods remain and only the last is
    // marked.
    for (int i = 1; i <= Count + 1; ++i) {
        // Whole days are compared, so a time of day in either date cannot hide a match.
        const bool sameDay = i == 1 && HasLast && std::floor(double(d)) == std::floor(double(LastStart));
        if (!sameDay) {
            int y = 0, m = 0, day = 0;
            DecodeDate(d, y, m, day);
            out.append({StartOfTheDay(d), FormatSettings.LongMonthNames[m - 1], i == 1 || i == Count + 1});
        }
        if (!NextPeriodStart(d, LengthIndex)) {
            valid = false;
            break;
        }
    }
    if (LengthValid) *LengthValid = valid;
    return out;
}

int NextDefinitionLine(const Variant &Greatest)
{
    if (Greatest.IsNull() || Greatest.IsEmpty()) return 100;
    const double q = Greatest.ToDouble() / 100 + 1;
    // The result is at least 50 above the greatest number: 150 gives 2.5 and so 200, while 250
    // gives 3.5 and so 400.
    return 100 * int(std::nearbyint(q));   // the default rounding mode rounds halves to even
}

TDateTime ProposedSuggestionDate(bool PostingTypeGiven, int PostingType, TDateTime Today)
{
    if (!PostingTypeGiven) return Today;
    int y = 0, m = 0, d = 0;
    DecodeDate(Today, y, m, d);
    // From 15 March 2025 this gives 28 February 2025; the yearly branch gives 31 December 2024.
    if (PostingType == 1) return IncDay(EncodeDate(y, m, 1), -1);
    return IncDay(EncodeDate(y, 1, 1), -1);
}

bool MenuPostingType(int FormId, int &Type)
{
    if (FormId != MonthlyClosingFormId && FormId != YearlyClosingFormId) return false;
    Type = FormId == MonthlyClosingFormId ? 1 : 2;
    return true;
}

double TransferLocalAmount(double Value, bool HasCurrency, double Factor, int Precision)
{
    // The value returned here is not rounded to Precision.
    if (!HasCurrency || Factor == 0) return Value;
    return RoundUp(static_cast<long double>(Value) * Factor, Precision);
}

QString CheckReceiptEntry(const QString &AccountId, const QString &AmountText, double Proposed, double &Amount)
{
    if (AccountId.trimmed().isEmpty()) return QStringLiteral("err_NotTransferAccountSelected");
    const QString t = AmountText.trimmed();
    if (t.isEmpty() || t == QLatin1String("0.00")) return QStringLiteral("err_NoValueForFundsTransfer");
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return QStringLiteral("err_NoValueForFundsTransfer");
    // Both sides are rounded to two decimals, so a tiny binary difference does not refuse full
    // payment; Amount still receives the unrounded entry.
    if (RoundUp(v, 2) > RoundUp(Proposed, 2)) return QStringLiteral("err_TransferAmountOverLimit");
    Amount = v;
    return QString();
}

}   // namespace ledger
