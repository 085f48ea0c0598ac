// The repayment plan of a leasing contract or loan: one row for the initial payment, one per instalment and, for
// the plans with a residual value, one for that residual value. A pure calculation: it keeps no state and reads
// only the rounding precision of amounts of the session and the text of the key "str_InitialPayment".
//
// Result: Empty (unassigned) when the codes select no generator; otherwise Null or a variant array (low bound 0)
// of rows. Every row is a variant array of 8 elements:
//   [No, DueDate, Value, Vat, Interest, Payment, RemainingAmount, FirstOrRemaining]
// row 0 being the initial payment (No: the text of "str_InitialPayment" in the closed-end and the mark-up plans,
// the integer 0 in the open-end and 2014 interest plans; kind 1), the rows 1 to Periods the instalments (kind 0,
// the last one settling the rounding differences) and, where a residual value is planned, row Periods + 1 (kind 2).
//
// A generator gives Null (and so no plan) for:
// - Periods = 0;
// - arguments that admit no plan: Periods or GracePeriods negative, Periods above kMaxLeasingPeriods (a hundred
//   years of monthly instalments), GracePeriods not below Periods, a non-finite
//   amount, rate or date, or, in the interest plans, a PeriodKind outside 0..5 together with a non-zero
//   YearRatePct (such a period has no rate to divide by);
// - a plan any of whose amounts would come out non-finite (a division by zero, e.g. VATPct = -100 or a period
//   rate of -100 %).
// A mark-up plan with a PeriodKind outside 0..5 has no mark-up and keeps every due date at FirstDueDate.
// Callers read the result only when it is an array.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

#include <functional>

// The most instalments a plan may have.
constexpr int kMaxLeasingPeriods = 1200;

// The outside values of the plan: the session's rounding precision of amounts (decimals) and a message text by
// key (with the default text given). The defaults ask the data module; tests replace members and restore them.
struct STEMWERK_API TCorvanLeasingDeps {
    std::function<int()> PrecisionAmount;
    std::function<QString(const QString &key, const QString &defaultText)> MessageText;
};
STEMWERK_API TCorvanLeasingDeps &CorvanLeasingDeps();

// The plan rounding: Value to Digits decimals, decided by the one digit after the last kept one (5 and above
// away from zero, 0.125 -> 0.13, -0.125 -> -0.13, 2.344999 -> 2.34). Value unchanged for a negative Digits, a
// value too large to scale into 64 bits, and a non-finite value.
STEMWERK_API double LeasingRound(double Value, int Digits);

// The due date one period of PeriodKind after D: 1, 3, 4, 6 or 12 calendar months (day of month and time of day
// kept, the day cut to the length of the target month) for kinds 0, 2, 3, 4, 5; seven days for kind 1; D
// unchanged for any other kind.
STEMWERK_API TDateTime LeasingNextDueDate(TDateTime D, int PeriodKind);

// Method: 0 annuity, 1 equal principal parts. CostType: 0 or 2 annual interest, 1 flat mark-up (Method then
// plays no part). LeasingType: 0 or 2 open end, 1 closed end, 3 the 2014 rules. Prices and payments include VAT;
// Remainder is the residual value (open-end and 2014 plans); of Extra (VAT already settled on closed rows of a
// re-planned contract) only whether it is zero counts, and only in the 2014 interest plans.
STEMWERK_API Variant GeneratePlan(int Method, int CostType, int LeasingType, double Price, double YearRatePct,
                                  double InitialPayment, double VATPct, int Periods, int GracePeriods, int PeriodKind,
                                  TDateTime FirstDueDate, TDateTime ContractDate, double Remainder, double Extra);

// The generators GeneratePlan selects.
// Annual interest, closed end: the whole VAT of Price in row 0, no residual value.
STEMWERK_API Variant GenerateAnuityPlan(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                        int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                        TDateTime ContractDate, double Remainder);
STEMWERK_API Variant GenerateEqualPrincipal(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                            int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                            TDateTime ContractDate, double Remainder);
// Annual interest, open end: VAT on every row, a residual row when Remainder > 0.
STEMWERK_API Variant GenerateAnuityPlanOpenEnd(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                               int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                               TDateTime ContractDate, double Remainder);
STEMWERK_API Variant GenerateEqualPrincipalOpenEnd(double Price, double YearRatePct, double InitialPayment,
                                                   double VATPct, int Periods, int GracePeriods, int PeriodKind,
                                                   TDateTime FirstDueDate, TDateTime ContractDate, double Remainder);
// Annual interest, 2014 rules: the VAT of Price in row 0; with Extra not 0 Price counts as a net amount.
STEMWERK_API Variant GenerateAnuityPlanOpenEnd2014(double Price, double YearRatePct, double InitialPayment,
                                                   double VATPct, int Periods, int GracePeriods, int PeriodKind,
                                                   TDateTime FirstDueDate, TDateTime ContractDate, double Remainder,
                                                   double Extra);
STEMWERK_API Variant GenerateEqualPrincipalOpenEnd2014(double Price, double YearRatePct, double InitialPayment,
                                                       double VATPct, int Periods, int GracePeriods, int PeriodKind,
                                                       TDateTime FirstDueDate, TDateTime ContractDate, double Remainder,
                                                       double Extra);
// Flat mark-up: a yearly percentage of the financed amount for the whole term, spread over the paying rows.
STEMWERK_API Variant GenerateAbusivePlan(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                         int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                         TDateTime ContractDate, double Remainder);
STEMWERK_API Variant GenerateAbusivePlanOpenEnd(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                                int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                                TDateTime ContractDate, double Remainder);
