// The rules of the accounting screens that depend on no screen: the steps of a new fiscal year's periods, the line
// number of a new closing definition, the date a closing suggestion proposes, and the funds transfer's local
// amounts and receipt checks. The screens call them; their tests read them as tables of cases.
#pragma once

#include "accounting/LedgeronExport.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace ledger {

// Period lengths of the fiscal-year dialog, by the index of its list.
enum TPeriodLength { plDay, plWeek, pl30Days, plMonth, plQuarter, plHalfYear, plYear };
// Their captions, in the order of the list.
LEDGERON_API QStringList PeriodLengthCaptions();

// The start of the period after the one starting on Date; false (Date unchanged) for an unknown length index.
LEDGERON_API bool NextPeriodStart(TDateTime &Date, int LengthIndex);

// One period a new fiscal year appends.
struct TNewPeriod {
    TDateTime StartingDate;
    QString Description;   // the long name of the start's month
    bool NewFiscalYear = false;
};

// The date a new fiscal year proposes: the last period's start when it opens a fiscal year, else the first day of
// the month after it; January 1 of Today's year when there is no period.
LEDGERON_API TDateTime ProposedFiscalYearStart(bool HasLast, TDateTime LastStart, bool LastOpensYear, TDateTime Today);

// The periods of a new fiscal year from Start: Count + 1 steps of the length; the first step makes no period when
// it falls on the day of LastStart (HasLast); the first and the last period made by steps 1 and Count + 1 are marked.
// An unknown length makes the first period only (its next date cannot be told).
LEDGERON_API QList<TNewPeriod> FiscalYearPeriods(TDateTime Start, int Count, int LengthIndex, bool HasLast,
                                                 TDateTime LastStart, bool *LengthValid = nullptr);

// The line number of a new closing definition from the greatest line number (the aggregate; Null for none):
// 100 x round(greatest / 100 + 1), halves to even; 100 when Null.
LEDGERON_API int NextDefinitionLine(const Variant &Greatest);

// The date a closing-operations suggestion proposes for its PostingType parameter: none given, Today; 1, the last
// day of the previous month; any other value, the last day of the previous year.
LEDGERON_API TDateTime ProposedSuggestionDate(bool PostingTypeGiven, int PostingType, TDateTime Today);

// The closing operations of the accounting menu: the catalogue's entries of the suggestion that its nodes open, the
// monthly (820) and the yearly (821), stand for the PostingType the accounting journal's commands pass to 4260. True
// (Type set) for these two FormIDs.
constexpr int MonthlyClosingFormId = 820;
constexpr int YearlyClosingFormId = 821;
LEDGERON_API bool MenuPostingType(int FormId, int &Type);

// A currency amount in the local currency: RoundUp(Value x Factor, Precision) when the document has a currency
// and a factor other than 0, else the value unchanged.
LEDGERON_API double TransferLocalAmount(double Value, bool HasCurrency, double Factor, int Precision);

// The checks of a receipt's entry, in their order: the message key of the first refusal, empty when accepted
// (Amount then holds the entered number). A text that is no number is refused with "err_NoValueForFundsTransfer".
LEDGERON_API QString CheckReceiptEntry(const QString &AccountId, const QString &AmountText, double Proposed,
                                       double &Amount);

}   // namespace ledger
