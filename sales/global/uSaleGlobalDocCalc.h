// The line procedures of global (summary) sale documents (unit uSaleGlobalDocCalc), bound by a global document screen
// to its header and line fields: a changed discount, discount amount, line total, unit value, item code, currency,
// price basis or contragent is carried through the line's unit values, total, VAT base and VAT amounts in the
// document and the local currency. They differ from the sale-line procedures (uSaleCallculations.h) in small ways:
// the discount is not capped, the unit values are rounded to the price decimals, the VAT base always follows the
// net value, and the local VAT is taken from the local net value.
//
// Every procedure takes the header, the lines (their current record unless it walks all) and the screen's flag
// InCalc; failures are logged as "uSaleGlobalDocCalc.<procedure>" and end the procedure (SaleTotalPriceOnChange
// raises them). The names are those of the unit, kept in a namespace of its name.
#pragma once

#include "sales/VendaraExport.h"

class TDataSet;

namespace uSaleGlobalDocCalc {

// Every line re-priced (RePrice), its posting groups and currency from the header, its VAT setup, recomputed; a
// header with prices including VAT is switched to net prices first (line prices are not converted).
VENDARA_API void ContragentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice);
VENDARA_API void UpdateSaleUnitCost(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleLineDiscOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// The percent from the discount amount: amount x 100 / (net unit price x quantity), 5 decimals; 0 for a zero
// quantity or price, so that SaleLineDiscOnChange turns it back into the same amount.
VENDARA_API void SaleLineDiscAmntOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void CalcSaleTotalAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void UpdateSaleVATAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// A currency without a rate (factor 0) is refused with a message: the factor and the prices stay.
VENDARA_API void SaleCurrencyOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SalePriceIncudingVATOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleTotalPriceOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleUnitCost_ACYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleUnitCost_LCYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleFieldCodeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                       bool RePrice);

}   // namespace uSaleGlobalDocCalc
