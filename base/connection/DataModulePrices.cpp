// The data module's small services of the document screens: the price and discount of a document line, the rate of
// a currency and the counter of a document's printed copies. The server computes; the module packs the request and
// unpacks the answer.
#include "base/connection/DataModule.h"

#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/DateUtils.h"

#include <QtCore/QRegularExpression>

namespace {

// The line's value at index i of the 17-element input; a shorter array fails the request.
Variant element(const Variant &in, int i)
{
    if (VarArrayHighBound(in) - VarArrayLowBound(in) < 16)
        throw Exception(QStringLiteral("The line's values hold %1 elements, 17 are needed")
                            .arg(VarArrayHighBound(in) - VarArrayLowBound(in) + 1));
    return in[VarArrayLowBound(in) + i];
}

Variant request(const Variant &in, std::initializer_list<int> indexes)
{
    TVariantArray out;
    for (int i : indexes) out.append(element(in, i));
    return Variant(out);
}

// The request orders of the four server calls.
Variant salePriceRequest(const Variant &in)
{
    return request(in, {2, 3, 4, 9, 10, 11, 6, 12, 7, 13, 14, 15, 16});
}
Variant saleDiscountRequest(const Variant &in)
{
    return request(in, {2, 3, 4, 9, 8, 10, 11, 7, 6, 14, 16});
}
Variant purchPriceRequest(const Variant &in)
{
    return request(in, {2, 3, 4, 9, 10, 11, 6, 12, 7, 13, 14, 16});
}
Variant purchDiscountRequest(const Variant &in)
{
    return request(in, {2, 3, 4, 9, 8, 10, 11, 14, 16});
}

// The document's currency factor; a price divided by a factor of 0 would be no number.
double currencyFactor(const Variant &in)
{
    const double factor = element(in, 13).ToDouble();
    if (factor == 0) throw Exception(QStringLiteral("The document's currency factor is 0"));
    return factor;
}

// A table or field name put into the statement as it is: letters, digits and "_", not starting with a digit.
bool plainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

QString quoted(const QString &value)
{
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

}   // namespace

int TDM::GetItemPriceAndDiscount(const Variant &inVar, TItemParams &ItemParams)
{
    ItemParams.Price = 0;
    ItemParams.Discount = 0;
    ItemParams.MaxDiscount = 0;
    try {
        if (!VarIsArray(inVar) || VarArrayHighBound(inVar) < VarArrayLowBound(inVar)) return 0;
        const int what = element(inVar, 0).ToInt();
        const int side = element(inVar, 1).ToInt();
        if (what < 0 || what > 2 || side < 0 || side > 1) return 0;
        TrdmCorvanClient *server = GetServerMethods();
        if (side == 0) {
            if (what == 0 || what == 2) {
                double discount = 0;
                if (server->GetPurchLineDiscount(purchDiscountRequest(inVar), discount) > 0)
                    ItemParams.Discount = discount;
            }
            if (what == 0 || what == 1) {
                double price = 0;
                if (server->GetPurchLinePrice(purchPriceRequest(inVar), price) >= 0) ItemParams.Price = price;
            }
            return 0;
        }
        if (what == 0 || what == 1) {
            double price = 0;
            int allow = 0;
            if (server->GetSaleLinePrice(salePriceRequest(inVar), price, allow) >= 0) {
                ItemParams.Price = price;
                ItemParams.AllowDiscount = qint8(allow);
            }
            if (what == 1 || ItemParams.AllowDiscount != 1) return 0;
            double discount = 0, unitCost = 0, maxDiscount = 0;
            const int r = server->GetSaleLineDiscount(saleDiscountRequest(inVar), discount, unitCost, maxDiscount);
            if (r < 0) return 0;
            ItemParams.Discount = discount;
            ItemParams.MaxDiscount = maxDiscount;
            if (r > 0) {
                ItemParams.Discount = -discount;
                ItemParams.Price = unitCost / currencyFactor(inVar);
            }
            return 0;
        }
        // The discount alone.
        double discount = 0, unitCost = 0, maxDiscount = 0;
        const int r = server->GetSaleLineDiscount(saleDiscountRequest(inVar), discount, unitCost, maxDiscount);
        if (r > 0) ItemParams.Discount = -discount;
        if (unitCost > 0) ItemParams.Price = unitCost / currencyFactor(inVar);
        return 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("DM.GetItemPriceAndDiscount"));
        return -1;
    }
}

double TDM::GetCurrencyRate(const QString &Currency_Id, TDateTime DocDate, int RateInd)
{
    try {
        const TDateTime date = DocDate.Value == 0 ? Date() : DocDate;
        double rate = 0;
        return GetServerMethods()->GetCurrencyRate(Currency_Id, date, RateInd, rate) == 0 ? rate : 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("DM.GetCurrencyRate"));
        return 0;
    }
}

bool TDM::SetDocCopiesPrinted(const QString &TableName, const QString &Doc_ID, const QString &FieldName)
{
    try {
        // The names go into the statement as they are: only plain identifiers; the values go as quoted texts.
        if (!plainIdentifier(TableName) || !plainIdentifier(FieldName))
            throw Exception(QStringLiteral("Refused: the table \"%1\" or the field \"%2\" is no plain name")
                                .arg(TableName, FieldName));
        const QString sql = QStringLiteral("UPDATE ") + TableName + QStringLiteral(" SET ") + FieldName +
            QStringLiteral(" = ") + FieldName + QStringLiteral(" + 1 WHERE ID = ") + quoted(Doc_ID) +
            QStringLiteral(" AND Comp_Id = ") + quoted(LocalData.CompanyID);
        return GetServerMethods()->ExecuteSQLScript(sql) == 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("DM.SetDocCopiesPrinted"));
        return false;
    }
}
