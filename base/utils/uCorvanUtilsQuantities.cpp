/*
 * Converts line quantities between a unit and its base unit, works out currency factors and looks
 * up vehicles by VIN. The conversions read and write dataset fields, check the factor and the
 * result for finite values, and log an error before raising it again. The two server lookups also
 * log, but swallow the error and answer with a fixed value: 1 for the currency factor, false for
 * the VIN.
 */
#include "base/utils/uCorvanUtilsQuantities.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

#include <cmath>
#include <exception>

namespace {

const QString kFactorField = QStringLiteral("QtyPerUnitOfMeasure");
constexpr int kVINLength = 17;

// Sets the caller's flag for the routine's run and clears it at its end, whichever way the routine ends.
class TBusyScope {
public:
    // The flag is later cleared, not put back to its old value, so a scope may only be opened
    // after Busy was found false.
    explicit TBusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~TBusyScope() { m_busy = false; }
    TBusyScope(const TBusyScope &) = delete;
    TBusyScope &operator=(const TBusyScope &) = delete;

private:
    bool &m_busy;
};

TrdmCorvanClient *serverMethods()
{
    if (!DM) throw Exception(QStringLiteral("There is no connection to the server"));
    return DM->GetServerMethods();
}

// The rate of kind 1 of a currency on a date; a currency without one, or whose rate is not a finite number above
// 0, raises.
double rateOf(TrdmCorvanClient *server, const QString &currency, TDateTime date)
{
    double rate = 0;
    if (server->GetCurrencyRate(currency, date, 1, rate) != 0 || rate == 0)
        throw Exception(QStringLiteral("There is no rate of the currency \"%1\" on %2")
                            .arg(currency, FormatDateTime(QStringLiteral("dd.mm.yyyy"), date)));
    // A NaN passes the comparison with 0 above and is caught by this test.
    if (!std::isfinite(rate) || rate < 0)
        throw Exception(QStringLiteral("The rate of the currency \"%1\" on %2 is not a number above 0: %3")
                            .arg(currency, FormatDateTime(QStringLiteral("dd.mm.yyyy"), date))
                            .arg(rate));
    return rate;
}

// A line's units factor: a finite number, not below 0.
double unitsFactor(const TField *factor)
{
    const double v = factor->AsFloat();
    if (!std::isfinite(v) || v < 0)
        throw Exception(QStringLiteral("The units factor of the line is not a number of 0 or above: %1").arg(v));
    return v;
}

// A converted quantity: a finite number.
double finiteQuantity(double v)
{
    if (!std::isfinite(v)) throw Exception(QStringLiteral("The converted quantity is out of range"));
    return v;
}

}   // namespace

void CalcBaseQuantity(TField *Field, bool &Busy, const QString &BaseFieldName)
{
    if (Busy) return;
    TDataSet *lines = Field->DataSet();
    const QString targetName = BaseFieldName.isEmpty() ? Field->FieldName() + QStringLiteral("_base") : BaseFieldName;
    // Busy is left for the overload below to set; were it set here, that overload would return at
    // once. A missing dataset gives two null fields, and nothing is written.
    CalcBaseQuantity(Field, lines ? lines->FindField(targetName) : nullptr,
                     lines ? lines->FindField(kFactorField) : nullptr, Busy);
}

void CalcBaseQuantity(TField *Field, TField *Target, TField *Factor, bool &Busy)
{
    if (Busy) return;
    TBusyScope busy(Busy);
    try {
        // With 3 units and a factor of 12 the target becomes 36. The checks run before SetAsFloat,
        // so a failing one leaves the target untouched, and a change handler that calls back with
        // the same flag finds it set.
        if (Target && Factor) Target->SetAsFloat(finiteQuantity(Field->AsFloat() * unitsFactor(Factor)));
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CalcBaseQuantity"));
        throw;
    }
}

void CalcQuantyFromBase(TField *Field)
{
    TDataSet *lines = Field->DataSet();
    if (!lines) return;
    const QString name = Field->FieldName();
    // The suffix "_base" is five characters long: "Quantity_base" gives "Quantity". Only the
    // length is tested, so the caller must pass a field that carries this suffix.
    TField *target = name.size() > 5 ? lines->FindField(name.left(name.size() - 5)) : nullptr;
    TField *factor = lines->FindField(kFactorField);
    if (!target || !factor) return;
    try {
        const double perUnit = unitsFactor(factor);
        target->SetAsFloat(perUnit != 0 ? finiteQuantity(Field->AsFloat() / perUnit) : 0.0);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CalcQuantyFromBase"));
        throw;
    }
}

double GetCurrencyFactor(const QString &FromCurrency, const QString &ToCurrency, TDateTime Date)
{
    try {
        TrdmCorvanClient *server = serverMethods();
        const double from = rateOf(server, FromCurrency, Date);
        const double to = rateOf(server, ToCurrency, Date);
        const double factor = from / to;
        // Two valid rates can still give a quotient beyond the range of a double: 1e300 / 1e-300
        // is infinite, and the reverse becomes 0. With rates 2 and 0.5 the factor is 4.
        if (!std::isfinite(factor) || factor <= 0)
            throw Exception(QStringLiteral("The factor of the currency \"%1\" to \"%2\" is out of range")
                                .arg(FromCurrency, ToCurrency));
        return factor;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("GetCurrencyFactor"));
        return 1;
    }
}

bool CheckVIN(const QString &VIN, Variant &Result)
{
    try {
        const QString vin = VIN.leftJustified(kVINLength, QLatin1Char(' '), true);
        // The stored VIN is the pattern, so the given number stands on the left of LIKE. The fixed
        // length matters for the match: 10 characters get 7 blanks, and of 20 the last 3 are
        // dropped.
        const QString statement = QStringLiteral("SELECT TOP(1) Make_id,Model_Id FROM R_VINTemplet WHERE ") +
            QuotedStr(vin) + QStringLiteral(" LIKE VIN ORDER BY InfoLevel DESC");
        const int found = serverMethods()->RequestValue(-1, statement, QString(), Variant::Null(), Result, false);
        if (found < 0) throw Exception(QStringLiteral("The server could not read the VIN templates"));
        return found > 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CheckVIN"));
        return false;
    }
}
