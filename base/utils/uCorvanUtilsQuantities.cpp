#include "base/utils/uCorvanUtilsQuantities.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

#include <exception>

namespace {

const QString kFactorField = QStringLiteral("QtyPerUnitOfMeasure");
constexpr int kVINLength = 17;

// Sets the caller's flag for the routine's run and clears it at its end, whichever way the routine ends.
class TBusyScope {
public:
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

// The rate of kind 1 of a currency on a date; a currency without one raises.
double rateOf(TrdmCorvanClient *server, const QString &currency, TDateTime date)
{
    double rate = 0;
    if (server->GetCurrencyRate(currency, date, 1, rate) != 0 || rate == 0)
        throw Exception(QStringLiteral("There is no rate of the currency \"%1\" on %2")
                            .arg(currency, FormatDateTime(QStringLiteral("dd.mm.yyyy"), date)));
    return rate;
}

}   // namespace

void CalcBaseQuantity(TField *Field, bool &Busy, const QString &BaseFieldName)
{
    if (Busy) return;
    TBusyScope busy(Busy);
    try {
        TDataSet *lines = Field->DataSet();
        const QString targetName =
            BaseFieldName.isEmpty() ? Field->FieldName() + QStringLiteral("_base") : BaseFieldName;
        TField *target = lines ? lines->FindField(targetName) : nullptr;
        TField *factor = lines ? lines->FindField(kFactorField) : nullptr;
        if (target && factor) target->SetAsFloat(Field->AsFloat() * factor->AsFloat());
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
    TField *target = name.size() > 5 ? lines->FindField(name.left(name.size() - 5)) : nullptr;
    TField *factor = lines->FindField(kFactorField);
    if (!target || !factor) return;
    const double perUnit = factor->AsFloat();
    target->SetAsFloat(perUnit != 0 ? Field->AsFloat() / perUnit : 0.0);
}

double GetCurrencyFactor(const QString &FromCurrency, const QString &ToCurrency, TDateTime Date)
{
    try {
        TrdmCorvanClient *server = serverMethods();
        const double from = rateOf(server, FromCurrency, Date);
        const double to = rateOf(server, ToCurrency, Date);
        return from / to;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("GetCurrencyFactor"));
        return 1;
    }
}

bool CheckVIN(const QString &VIN, Variant &Result)
{
    try {
        const QString vin = VIN.leftJustified(kVINLength, QLatin1Char(' '), true);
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
