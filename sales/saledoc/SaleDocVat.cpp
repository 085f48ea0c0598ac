#include "sales/saledoc/SaleDocVat.h"

#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "sales/documents/uSaleCallculations.h"

namespace {

double number(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QLatin1StringView(name));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

}   // namespace

void SaleVATValueOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc)
{
    if (InCalc || !Detail) return;
    try {
        const double percent = number(Detail, "VATPercent");
        const double vat = number(Detail, "VATValue");
        // A line at 0 % has no VAT to type: the amount typed is put back by the line's own figures.
        if (percent == 0) {
            if (vat != 0) {
                sale_calc::PutInEdit(Detail);
                CalcSaleTotalAmounts(Master, Detail, InCalc);
            }
            return;
        }
        sale_calc::PutInEdit(Detail);
        Detail->FieldByName(QStringLiteral("VATBaseAmount"))
            ->SetAsFloat(RoundUp((long double)vat / (percent / 100.0L), 2));
        // The base's handler may have brought the VAT to the base's cent: the total is taken from the VAT as it is
        // now.
        Detail->FieldByName(QStringLiteral("TotalVAT"))
            ->SetAsFloat(number(Detail, "TotalValue") + number(Detail, "VATValue"));
        CalcSaleTotalAmounts(Master, Detail, InCalc);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("SaleDocVat.SaleVATValueOnChange"));
    }
}

void SaleVATBaseAmountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool &InFieldChange)
{
    (void)Master;
    (void)InCalc;
    if (InFieldChange || !Detail) return;
    InFieldChange = true;
    try {
        sale_calc::PutInEdit(Detail);
        Detail->FieldByName(QStringLiteral("VATValue"))
            ->SetAsFloat((long double)number(Detail, "VATBaseAmount") * number(Detail, "VATPercent") / 100.0L);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("SaleDocVat.SaleVATBaseAmountOnChange"));
    }
    InFieldChange = false;
}
