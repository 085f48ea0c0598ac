/*
 * Computes repayment plans as arrays of dated rows. GeneratePlan turns its codes into a choice of
 * generator; the six interest generators share interestPlan, steered by an annuity flag and a
 * PlanEnd, while the two mark-up generators do their own arithmetic. Each plan starts with a check
 * by plannable and row 0, then runs through the grace and regular rows while LeasingNextDueDate
 * moves the due date, and its last instalment absorbs the rounding. finitePlan examines the
 * finished array. The only shared state is the pair of hooks in CorvanLeasingDeps, read when a
 * precision or a label is needed.
 */
#include "base/utils/uCorvanUtilsLeasing.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "platform/rtl/DateUtils.h"

#include <cmath>
#include <cstdint>

namespace {

// The arguments every generator takes, in their order.
struct PlanArgs {
    // The generators fill this struct by position, so swapping two members of the same type would
    // still compile and silently mix up the amounts.
    double Price;
    double YearRatePct;
    double InitialPayment;
    double VATPct;
    int Periods;
    int GracePeriods;
    int PeriodKind;
    TDateTime FirstDueDate;
    TDateTime ContractDate;
    double Remainder;
};

// Decides where the VAT falls and whether a residual value is held back: Closed puts the VAT in
// row 0 and ignores Remainder, Open spreads the VAT over the rows, and Rules2014 combines VAT in
// row 0 with a residual value.
enum class PlanEnd { Closed, Open, Rules2014 };

const char *const kInitialPaymentKey = "str_InitialPayment";
const char *const kInitialPaymentText = "Първоначална вноска";

// Row amounts use two decimals whatever the session precision is; precisionAmount affects only the
// VAT of Price in the 2014 plans and in GenerateAbusivePlan.
double r2(double x)
{
    return LeasingRound(x, 2);
}

// The divisor of the yearly rate for the period rate; 0 for a kind without a period.
double rateDivisor(int periodKind)
{
    // Each entry is 100 times the periods per year, so a percentage becomes a fraction in one
    // division: 12 % a year with kind 0 gives 12 / 1200 = 0.01 per period. The order of kinds must
    // match periodsPerYear and LeasingNextDueDate.
    static const double divisors[] = {1200, 5200, 400, 300, 200, 100};
    return periodKind >= 0 && periodKind <= 5 ? divisors[periodKind] : 0;
}

// Periods per year for the mark-up; 0 for a kind without a period.
double periodsPerYear(int periodKind)
{
    static const double perYear[] = {12, 52, 4, 3, 2, 1};
    return periodKind >= 0 && periodKind <= 5 ? perYear[periodKind] : 0;
}

int precisionAmount()
{
    // An emptied hook is allowed and means two decimals.
    const auto &deps = CorvanLeasingDeps();
    return deps.PrecisionAmount ? deps.PrecisionAmount() : 2;
}

Variant initialPaymentLabel()
{
    const auto &deps = CorvanLeasingDeps();
    // The default text is not Latin, so it has to be decoded as UTF-8; the key is plain ASCII.
    const QString def = QString::fromUtf8(kInitialPaymentText);
    return deps.MessageText ? deps.MessageText(QString::fromLatin1(kInitialPaymentKey), def) : def;
}

// False for arguments that admit no plan (the counts, and anything not finite).
bool plannable(const PlanArgs &a)
{
    // Keeping GracePeriods below Periods leaves at least one paying row, so the later divisions by
    // the number of paying rows never divide by zero. The upper limit also bounds the loops and
    // the array size.
    if (a.Periods < 0 || a.Periods > kMaxLeasingPeriods || a.GracePeriods < 0 || a.GracePeriods >= a.Periods)
        return false;
    for (double x :
         {a.Price, a.YearRatePct, a.InitialPayment, a.VATPct, a.Remainder, a.FirstDueDate.Value, a.ContractDate.Value})
        if (!std::isfinite(x)) return false;
    return true;
}

// The element order is the row layout that callers index, and finitePlan depends on it too: it
// tests elements 1 to 6, the date and the amounts, and passes over the label and the kind.
Variant makeRow(const Variant &no, TDateTime due, double value, double vat, double interest, double payment,
                double remaining, int kind)
{
    return VarArrayOf({no, Variant(due), Variant(value), Variant(vat), Variant(interest), Variant(payment),
                       Variant(remaining), Variant::FromInteger(kind, varSmallint)});
}

// The plan, or Null when any amount of it came out non-finite.
Variant finitePlan(const Variant &plan)
{
    for (const Variant &row : plan.Elements())
        for (int i = 1; i <= 6; ++i)
            if (!std::isfinite(row[i].ToDouble())) return Variant::Null();
    return plan;
}

// Interest from the day before the contract date to the due date D: whole months at the monthly rate, whatever
// the period of the plan.
double firstInterest(const PlanArgs &a, TDateTime d, double amount)
{
    return MonthsBetween(d, TDateTime(a.ContractDate - 1.0)) * a.YearRatePct / 1200 * amount;
}

// The plans with annual interest on the outstanding principal: annuity or equal principal parts, for the three
// kinds of end.
Variant interestPlan(bool annuity, PlanEnd end, const PlanArgs &a, double extra)
{
    if (a.Periods == 0 || !plannable(a)) return Variant::Null();
    const double divisor = rateDivisor(a.PeriodKind);
    // A kind without a period is accepted only at a zero rate, where no period rate is needed; u
    // is then 0.
    if (divisor == 0 && a.YearRatePct != 0) return Variant::Null();

    const double w = 1 + a.VATPct / 100;
    // Takes the VAT contained in a gross amount: 120 at 20 % gives 120 * 20 / 120 = 20.
    const auto vatShare = [&a](double x) { return x * a.VATPct / (100 + a.VATPct); };
    const int n = a.Periods;
    const int g = a.GracePeriods;
    const int k = n - g;
    const double u = divisor != 0 ? a.YearRatePct / divisor : 0;

    const double netPrice = end == PlanEnd::Rules2014 && extra != 0 ? a.Price : a.Price / w;
    // The closed-end equal principal plan deducts the initial payment as given, and its row 0
    // shows it that way; the other plans first take the VAT out of it. Both places must stay in
    // step.
    const double p0 =
        !annuity && end == PlanEnd::Closed ? netPrice - a.InitialPayment : netPrice - a.InitialPayment / w;
    const double f = end == PlanEnd::Closed ? 0 : a.Remainder / w;
    const bool residual = end == PlanEnd::Open ? a.Remainder > 0 : end == PlanEnd::Rules2014 && f > 0;
    // Open plans charge VAT row by row, so nothing is collected up front. The 2014 plans round the
    // VAT to the session precision first: 1000 at 20 % holds 166.67, which becomes 167 at
    // precision 0.
    const double vp = end == PlanEnd::Closed ? vatShare(a.Price)
        : end == PlanEnd::Rules2014          ? LeasingRound(vatShare(a.Price), precisionAmount())
                                             : 0;

    double payment = 0;     // the annuity A
    double principal = 0;   // the equal principal part pp
    if (annuity) {
        // At a zero rate u is 0 and the annuity formula would divide 0 by 0, hence the plain
        // division in the else branch.
        if (a.YearRatePct != 0) {
            switch (end) {
            case PlanEnd::Closed: {
                // Standard annuity over the k paying rows. With p0 = 1000, u = 0.1 and k = 2, q is
                // 1.21 and the payment is 1210 / 2.1 = 576.19.
                const double q = std::pow(1 + u, k);
                payment = p0 * q / ((q - 1) / u);
                break;
            }
            case PlanEnd::Open: {
                // The residual value is discounted over k periods and left out of what the
                // instalments repay. The calculation runs on gross amounts, and the final division
                // by w makes the payment net, because the row loop adds VAT to it again.
                const double q = std::pow(1 + u, -k);
                const double gross = a.Price / w + vatShare(a.Price);
                payment = (gross - a.InitialPayment - a.Remainder * q) / ((1 - q) / u) / w;
                break;
            }
            case PlanEnd::Rules2014: {
                // The same discounting as for the open end, but p0 and f are already net, so no
                // division by w follows.
                const double q = std::pow(1 + u, -k);
                payment = (p0 - f * q) / ((1 - q) / u);
                break;
            }
            }
        } else {
            payment = (p0 - f) / n;
        }
    } else {
        principal = (p0 - f) / n;
    }

    // The upper bound is inclusive: 12 periods give rows 0 to 12, or 0 to 13 with a residual row.
    Variant plan = VarArrayCreate(0, residual ? n + 1 : n);
    const double ip = a.InitialPayment;
    switch (end) {
    case PlanEnd::Closed:
        plan[0] = annuity
            ? makeRow(initialPaymentLabel(), a.ContractDate, r2(ip / w), r2(vp), 0, r2(ip / w + vp), r2(p0), 1)
            : makeRow(initialPaymentLabel(), a.ContractDate, r2(ip), r2(vp), 0, r2(ip + vp), r2(p0), 1);
        break;
    case PlanEnd::Open:
        plan[0] = makeRow(0, a.ContractDate, r2(ip / w), r2(vatShare(ip)), 0, r2(ip), r2(p0), 1);
        break;
    case PlanEnd::Rules2014:
        plan[0] = makeRow(0, a.ContractDate, r2(ip / w), r2(vp), 0, r2(ip / w + vp), r2(p0), 1);
        break;
    }

    TDateTime d = a.FirstDueDate;
    int index = 1;
    // The balance shown stays constant through the grace rows, as no principal is repaid. The
    // open-end annuity shows it without the residual part f, the other plans show the whole p0.
    const double graceBalance = annuity && end == PlanEnd::Open ? r2(p0 - f) : r2(p0);
    // Grace rows collect interest only. index carries on into the next loop, and the two loops
    // together fill rows 1 to n - 1, leaving row n for the settlement.
    for (int i = 1; i <= g; ++i, ++index) {
        const double interest = i == 1 ? firstInterest(a, d, p0) : p0 * u;
        plan[index] = makeRow(index + 1, d, 0, 0, r2(interest), r2(interest), graceBalance, 0);
        d = LeasingNextDueDate(d, a.PeriodKind);
    }

    double balance = p0;
    double repaid = 0;   // S: the rounded principal parts of the regular rows
    for (int j = 1; j <= k - 1; ++j, ++index) {
        // The first due date gets interest counted from the contract date, once only: after grace
        // rows d has moved on, so the normal period rate applies here. For a kind that does not
        // move d the rate is 0, and so is the interest either way.
        const double interest =
            j == 1 && d.Value == a.FirstDueDate.Value ? r2(firstInterest(a, d, balance)) : r2(balance * u);
        // An annuity row repays what the fixed payment leaves after interest, so interest must be
        // known first and must be taken on the balance before this row's part is deducted.
        const double part = annuity ? r2(payment - interest) : principal;
        // Sums the parts as the rows show them, rounded, while balance may carry the unrounded
        // part. The last row needs the rounded sum to make the displayed parts add up.
        repaid += r2(part);
        balance -= part;
        const double vat = end == PlanEnd::Open ? r2(part * a.VATPct / 100) : 0;
        const double pay = annuity ? r2(payment + vat) : r2(principal + interest + vat);
        plan[index] = makeRow(index + 1, d, r2(part), vat, interest, pay, r2(balance), 0);
        d = LeasingNextDueDate(d, a.PeriodKind);
    }

    // balance still contains f here, so the last interest covers the residual value as well.
    const double lastInterest = balance * u;
    // Whatever the rounded rows have not repaid falls on the last one. Equal parts of 1000 over 3
    // periods without grace or residual value show 333.33 twice, then 1000 - 666.66 = 333.34.
    const double lastPart = p0 - f - repaid;
    const double lastVat = end == PlanEnd::Open ? lastPart * a.VATPct / 100 : 0;
    plan[n] = makeRow(n + 1, d, r2(lastPart), r2(lastVat), r2(lastInterest), r2(lastVat + lastPart + lastInterest),
                      end == PlanEnd::Closed ? 0 : f, 0);

    // d has not been advanced since the last instalment, so the residual value falls due on the
    // same day. The open end splits it into net value and VAT; the 2014 plans ask for the net part
    // alone.
    if (residual)
        plan[n + 1] = end == PlanEnd::Open
            ? makeRow(n + 2, d, r2(f), r2(vatShare(a.Remainder)), 0, r2(a.Remainder), 0, 2)
            : makeRow(n + 2, d, r2(f), 0, 0, r2(f), 0, 2);
    return finitePlan(plan);
}

}   // namespace

// The hooks are created on the first call and returned by reference, so a replaced member affects
// every later plan until it is put back. The default precision is read from LocalData at each
// call, not stored here.
TCorvanLeasingDeps &CorvanLeasingDeps()
{
    static TCorvanLeasingDeps deps{
        [] { return int(LocalData.PrecisionAmount); },
        [](const QString &key, const QString &def) { return MessageTextOr(key, def); },
    };
    return deps;
}

double LeasingRound(double Value, int Digits)
{
    if (Digits < 0 || !std::isfinite(Value)) return Value;
    double v = Value;
    // A product that overflows to infinity fails the size test below, so Value comes back
    // unchanged.
    for (int i = 0; i < Digits; ++i) v *= 10;
    // Beyond 2^63 (either sign) the integer part does not fit in 64 bits: the value stays as it is.
    if (std::fabs(v * 10) >= 9223372036854775808.0) return Value;
    // The conversion drops the fraction towards zero, and the remainder keeps the sign of v, which
    // is why the test below looks at both 5 and -5. For 0.375 and two digits, v is 37.5, whole is
    // 37 and digit is 5, giving 38 and then 0.38.
    const qint64 whole = qint64(v);
    const qint64 digit = qint64(v * 10) % 10;
    double result = double(digit < 5 && digit > -5 ? whole : v >= 0 ? whole + 1 : whole - 1);
    for (int i = 0; i < Digits; ++i) result /= 10;
    return result;
}

TDateTime LeasingNextDueDate(TDateTime D, int PeriodKind)
{
    // The generators step from the previous due date, not from the first one, so a day once cut
    // stays cut: 31 January, 28 February, 28 March in a common year.
    switch (PeriodKind) {
    case 0:
        return IncMonth(D, 1);
    case 1:
        return IncDay(D, 7);
    case 2:
        return IncMonth(D, 3);
    case 3:
        return IncMonth(D, 4);
    case 4:
        return IncMonth(D, 6);
    case 5:
        return IncMonth(D, 12);
    default:
        return D;
    }
}

// Remainder is still checked for being finite, but a closed end sets the residual part to 0, so
// its value does not change the plan.
Variant GenerateAnuityPlan(double Price, double YearRatePct, double InitialPayment, double VATPct, int Periods,
                           int GracePeriods, int PeriodKind, TDateTime FirstDueDate, TDateTime ContractDate,
                           double Remainder)
{
    return interestPlan(true, PlanEnd::Closed,
                        {Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind, FirstDueDate,
                         ContractDate, Remainder},
                        0);
}

Variant GenerateEqualPrincipal(double Price, double YearRatePct, double InitialPayment, double VATPct, int Periods,
                               int GracePeriods, int PeriodKind, TDateTime FirstDueDate, TDateTime ContractDate,
                               double Remainder)
{
    return interestPlan(false, PlanEnd::Closed,
                        {Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind, FirstDueDate,
                         ContractDate, Remainder},
                        0);
}

Variant GenerateAnuityPlanOpenEnd(double Price, double YearRatePct, double InitialPayment, double VATPct, int Periods,
                                  int GracePeriods, int PeriodKind, TDateTime FirstDueDate, TDateTime ContractDate,
                                  double Remainder)
{
    return interestPlan(true, PlanEnd::Open,
                        {Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind, FirstDueDate,
                         ContractDate, Remainder},
                        0);
}

Variant GenerateEqualPrincipalOpenEnd(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                      int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                      TDateTime ContractDate, double Remainder)
{
    return interestPlan(false, PlanEnd::Open,
                        {Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind, FirstDueDate,
                         ContractDate, Remainder},
                        0);
}

// Extra is passed on only so that interestPlan can choose between taking the VAT out of Price and
// using Price as it stands.
Variant GenerateAnuityPlanOpenEnd2014(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                      int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                      TDateTime ContractDate, double Remainder, double Extra)
{
    return interestPlan(true, PlanEnd::Rules2014,
                        {Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind, FirstDueDate,
                         ContractDate, Remainder},
                        Extra);
}

Variant GenerateEqualPrincipalOpenEnd2014(double Price, double YearRatePct, double InitialPayment, double VATPct,
                                          int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                                          TDateTime ContractDate, double Remainder, double Extra)
{
    return interestPlan(false, PlanEnd::Rules2014,
                        {Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind, FirstDueDate,
                         ContractDate, Remainder},
                        Extra);
}

// Spreads a flat mark-up and equal net parts over the paying rows, with all VAT in row 0.
// Remainder has no influence beyond the check that it is finite.
Variant GenerateAbusivePlan(double Price, double YearRatePct, double InitialPayment, double VATPct, int Periods,
                            int GracePeriods, int PeriodKind, TDateTime FirstDueDate, TDateTime ContractDate,
                            double Remainder)
{
    const PlanArgs a{Price,        YearRatePct, InitialPayment, VATPct,       Periods,
                     GracePeriods, PeriodKind,  FirstDueDate,   ContractDate, Remainder};
    if (Periods == 0 || !plannable(a)) return Variant::Null();

    const double w = 1 + VATPct / 100;
    const int n = Periods;
    const int k = n - GracePeriods;
    const double perYear = periodsPerYear(PeriodKind);
    // The initial payment counts as a further row of the term: 10 % a year over 12 monthly periods
    // is a mark-up of 10 %, but 10 * 13 / 12 = 10.83 % once there is an initial payment.
    const int rows = n + (InitialPayment > 0 ? 1 : 0);
    const double markUpPct = perYear != 0 ? YearRatePct * rows / perYear : 0;

    const double vp = LeasingRound(Price * VATPct / (100 + VATPct), precisionAmount());
    const double netInitial = InitialPayment / w;
    const double x = Price / w - netInitial;
    const double part = r2(x / k);
    const double share = x * markUpPct / 100 / k;
    const double markUp = r2(share);
    // Collects the cents lost by rounding the mark-up per row. For 1000 at 10 % over 12 rows the
    // share is 8.3333, the rows show 8.33 and the residue is 0.04, so the last row takes 8.37 and
    // the total is 100.
    const double residue = (share - markUp) * k;

    Variant plan = VarArrayCreate(0, n);
    // The initial payment is taken net and the whole VAT added: a price of 1200 with 120 paid at
    // 20 % gives 100 + 200 = 300 here and leaves 900 to finance.
    plan[0] = makeRow(initialPaymentLabel(), ContractDate, r2(netInitial), r2(vp), 0, r2(netInitial + vp), r2(x), 1);

    TDateTime d = FirstDueDate;
    int index = 1;
    double balance = x;
    // Grace rows ask for nothing, not even mark-up; they only move the due date, and the full
    // mark-up falls on the k rows after them.
    for (int i = 1; i <= GracePeriods; ++i, ++index) {
        plan[index] = makeRow(index, d, 0, 0, 0, 0, balance, 0);
        d = LeasingNextDueDate(d, PeriodKind);
    }
    for (int j = 1; j <= k - 1; ++j, ++index) {
        // Rounding at every step keeps binary fractions from building up in the balance, which the
        // last payment uses directly.
        balance = r2(balance - part);
        plan[index] = makeRow(index, d, part, 0, markUp, r2(part + markUp), balance, 0);
        d = LeasingNextDueDate(d, PeriodKind);
    }
    const double lastPart = x - (k - 1) * part;
    const double lastMarkUp = r2(markUp + residue);
    plan[n] = makeRow(n, d, r2(lastPart), 0, lastMarkUp, r2(balance + lastMarkUp), 0, 0);
    return finitePlan(plan);
}

// Differs from GenerateAbusivePlan in working on gross amounts: VAT is spread over the
// instalments, and Remainder is kept back for a row of its own.
Variant GenerateAbusivePlanOpenEnd(double Price, double YearRatePct, double InitialPayment, double VATPct, int Periods,
                                   int GracePeriods, int PeriodKind, TDateTime FirstDueDate, TDateTime ContractDate,
                                   double Remainder)
{
    const PlanArgs a{Price,        YearRatePct, InitialPayment, VATPct,       Periods,
                     GracePeriods, PeriodKind,  FirstDueDate,   ContractDate, Remainder};
    if (Periods == 0 || !plannable(a)) return Variant::Null();

    const double w = 1 + VATPct / 100;
    const int n = Periods;
    const int k = n - GracePeriods;
    const bool residual = Remainder > 0;
    const double perYear = periodsPerYear(PeriodKind);
    // Both the residual row and the initial payment lengthen the term used for the mark-up, so 12
    // periods with both count as 14 rows.
    const int rows = n + (residual ? 1 : 0) + (InitialPayment > 0 ? 1 : 0);
    const double markUpPct = perYear != 0 ? YearRatePct * rows / perYear : 0;

    const double x = Price - InitialPayment;
    const double part = r2((x - Remainder) / w / k);
    // The mark-up is taken on x, which still includes Remainder, although the instalments repay
    // only x - Remainder.
    const double share = x * markUpPct / 100 / k;
    const double markUp = r2(share);
    const double residue = (share - markUp) * k;
    const double vat = r2((x - Remainder) * VATPct / (100 + VATPct) / k);

    Variant plan = VarArrayCreate(0, residual ? n + 1 : n);
    plan[0] = makeRow(initialPaymentLabel(), ContractDate, r2(InitialPayment / w),
                      r2(InitialPayment * VATPct / (100 + VATPct)), 0, r2(InitialPayment), r2(x - Remainder), 1);

    TDateTime d = FirstDueDate;
    int index = 1;
    // This balance is gross, so each regular row lowers it by its net part and its VAT together.
    double balance = x - Remainder;
    for (int i = 1; i <= GracePeriods; ++i, ++index) {
        plan[index] = makeRow(index, d, 0, 0, 0, 0, r2(balance), 0);
        d = LeasingNextDueDate(d, PeriodKind);
    }
    for (int j = 1; j <= k - 1; ++j, ++index) {
        balance -= part + vat;
        plan[index] = makeRow(index, d, part, vat, markUp, r2(part + vat + markUp), r2(balance), 0);
        d = LeasingNextDueDate(d, PeriodKind);
    }
    const double lastPart = r2(balance / w);
    // The VAT is the rest of the balance, not a fresh percentage, so the two amounts add up to
    // what is still owed: a balance of 100 at 20 % splits into 83.33 and 16.67.
    const double lastVat = r2(balance - lastPart);
    const double lastMarkUp = r2(markUp + residue);
    plan[n] = makeRow(n, d, lastPart, lastVat, lastMarkUp, r2(lastPart + lastVat + lastMarkUp), 0, 0);
    // Here the residual value falls due one period after the last instalment, unlike in the
    // interest plans, where both share a date.
    d = LeasingNextDueDate(d, PeriodKind);

    if (residual)
        plan[n + 1] =
            makeRow(n + 1, d, r2(Remainder / w), r2(Remainder * VATPct / (100 + VATPct)), 0, r2(Remainder), 0, 2);
    return finitePlan(plan);
}

Variant GeneratePlan(int Method, int CostType, int LeasingType, double Price, double YearRatePct, double InitialPayment,
                     double VATPct, int Periods, int GracePeriods, int PeriodKind, TDateTime FirstDueDate,
                     TDateTime ContractDate, double Remainder, double Extra)
{
    const bool interest = CostType == 0 || CostType == 2;
    const bool markUp = CostType == 1;
    // Unknown codes give an Empty variant, distinct from the Null a generator returns for
    // arguments without a plan. Method is checked only for interest plans, so a mark-up plan
    // accepts any value of it.
    if (!interest && !markUp) return Variant();
    if (interest && Method != 0 && Method != 1) return Variant();
    const bool annuity = Method == 0;

    switch (LeasingType) {
    case 0:
    case 2:
        if (markUp)
            return GenerateAbusivePlanOpenEnd(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                              PeriodKind, FirstDueDate, ContractDate, Remainder);
        return annuity ? GenerateAnuityPlanOpenEnd(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                                   PeriodKind, FirstDueDate, ContractDate, Remainder)
                       : GenerateEqualPrincipalOpenEnd(Price, YearRatePct, InitialPayment, VATPct, Periods,
                                                       GracePeriods, PeriodKind, FirstDueDate, ContractDate, Remainder);
    case 1:
        if (markUp)
            return GenerateAbusivePlan(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods, PeriodKind,
                                       FirstDueDate, ContractDate, Remainder);
        return annuity ? GenerateAnuityPlan(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                            PeriodKind, FirstDueDate, ContractDate, Remainder)
                       : GenerateEqualPrincipal(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                                PeriodKind, FirstDueDate, ContractDate, Remainder);
    // Only the interest plans have a 2014 form; with a mark-up this type gives the same plan as
    // types 0 and 2, and Extra is ignored.
    case 3:
        if (markUp)
            return GenerateAbusivePlanOpenEnd(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                              PeriodKind, FirstDueDate, ContractDate, Remainder);
        return annuity
            ? GenerateAnuityPlanOpenEnd2014(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                            PeriodKind, FirstDueDate, ContractDate, Remainder, Extra)
            : GenerateEqualPrincipalOpenEnd2014(Price, YearRatePct, InitialPayment, VATPct, Periods, GracePeriods,
                                                PeriodKind, FirstDueDate, ContractDate, Remainder, Extra);
    default:
        return Variant();
    }
}
