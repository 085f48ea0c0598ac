#include "base/utils/VATTotals.h"

#include "base/utils/CommonUtilsNumbers.h"

TVATTotals::TVATTotals(int PrecisionAmount) : FPrecisionAmount(PrecisionAmount) {}

void TVATTotals::ClearVATGroups()
{
    FVatGroups.clear();
    TotalValue = VATValue = TotalVAT = 0;
    CRN_TotalValue = CRN_VATValue = CRN_TotalVAT = 0;
}

void TVATTotals::AddVATGroups(const QString &VATGroupID, double VAT_Percent, double TotalValue_, double CRN_TotalValue_)
{
    // No two groups have ids equal without regard to case, so a group of the very same text is the one; the usual
    // case (a recalculation passes each rate's one text) needs no case folding.
    qsizetype i = 0;
    while (i < FVatGroups.size() && FVatGroups[i].Id != VATGroupID) ++i;
    if (i == FVatGroups.size()) {
        i = 0;
        while (i < FVatGroups.size() && FVatGroups[i].Id.compare(VATGroupID, Qt::CaseInsensitive) != 0) ++i;
    }
    if (i == FVatGroups.size()) {
        TVATGroup g;
        g.Id = VATGroupID;
        g.Info.VAT_Percent = VAT_Percent;
        FVatGroups.append(g);
    }
    TVATGroupInfo &g = FVatGroups[i].Info;

    // The totals follow the group: its old amounts out, its new amounts in.
    TotalValue -= g.TotalValue;
    VATValue -= g.VATValue;
    TotalVAT -= g.TotalVAT;
    CRN_TotalValue -= g.CRN_TotalValue;
    CRN_VATValue -= g.CRN_VATValue;
    CRN_TotalVAT -= g.CRN_TotalVAT;

    g.TotalValue += TotalValue_;
    g.CRN_TotalValue += CRN_TotalValue_;
    g.VATValue = RoundUp(static_cast<long double>(g.VAT_Percent) * g.TotalValue / 100.0L, FPrecisionAmount);
    g.CRN_VATValue = RoundUp(static_cast<long double>(g.VAT_Percent) * g.CRN_TotalValue / 100.0L, FPrecisionAmount);
    g.TotalVAT = g.VATValue + g.TotalValue;
    g.CRN_TotalVAT = g.CRN_VATValue + g.CRN_TotalValue;

    TotalValue += g.TotalValue;
    VATValue += g.VATValue;
    TotalVAT += g.TotalVAT;
    CRN_TotalValue += g.CRN_TotalValue;
    CRN_VATValue += g.CRN_VATValue;
    CRN_TotalVAT += g.CRN_TotalVAT;
}

double TVATTotals::ValueByName(const QString &Name) const
{
    const QString n = Name.toUpper();
    if (n == QLatin1String("TOTALVAT")) return TotalVAT;
    if (n == QLatin1String("VATVALUE")) return VATValue;
    if (n == QLatin1String("CRN_VATVALUE")) return CRN_VATValue;
    if (n == QLatin1String("CRN_TOTALVAT")) return CRN_TotalVAT;
    if (n == QLatin1String("TOTALVALUE")) return TotalValue;
    if (n == QLatin1String("CRN_TOTALVALUE")) return CRN_TotalValue;
    return 0;
}
