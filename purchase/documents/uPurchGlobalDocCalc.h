// The global purchase document procedures (unit uPurchGlobalDocCalc): free procedures that keep the amounts of a
// global purchase document (invoice, credit memo and their protocols) consistent while the user edits it. They are a
// set of their own beside the purchase-line procedures (uPurchCallculations.h): several bear the same names and
// behave differently, so they live in the namespace uPurchGlobalDocCalc.
//
// Every procedure takes the header (Header), the lines (Lines; its current record unless the procedure walks all
// lines) and the screen's calculation flag (busy) by reference. Entry rules do nothing while it is set, raise it for
// their work and clear it when they end, also on failure; the shared tail (PurchUpdateUnitCost, PurchCalcTotalAmounts,
// PurchUpdateVATAmounts) saves, raises and restores it. Here the header's PriceIncludingVAT decides the price basis;
// the line fields are DirectUnitCost, LineDiscount_percent, IndirectCost_percent, UnitCost and Inv_DiscountAmount
// (optional).
#pragma once

#include "purchase/EmptoraExport.h"

class TDataSet;
class TVATTotals;

namespace uPurchGlobalDocCalc {

// The shared tail.
EMPTORA_API void PurchUpdateUnitCost(TDataSet *Header, TDataSet *Lines, bool &Busy);
EMPTORA_API void PurchCalcTotalAmounts(TDataSet *Header, TDataSet *Lines, bool &Busy);
EMPTORA_API void PurchUpdateVATAmounts(TDataSet *Header, TDataSet *Lines, bool &Busy);
// Quantity, price or discount percent changed: the discount amount, then the tail. Failures reach the caller.
EMPTORA_API void PurchGlobalLineDiscountOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
EMPTORA_API void PurchLineDiscountOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// Discount amount changed: the percent (0 without price or with a zero quantity), then the tail.
EMPTORA_API void PurchLineDiscountAmountOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// Line amount typed: the discount amount that gives it, then PurchLineDiscountAmountOnChange.
EMPTORA_API void PurchTotalPriceOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// Unit cost typed (document or local currency): the other one and the discount percent; no line amounts.
EMPTORA_API void PurchUnitCostOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
EMPTORA_API void PurchUnitCost_LCYOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// Item code changed: the vendor price lookup (lines of Type 1, 3, 6 with RePrice), QtyPerUnit 1, the tail.
EMPTORA_API void PurchCodeFieldOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy, bool InFieldChange,
                                        bool RePrice);
// VAT product group changed: the setup read; a gross price corrected for the new percent; the tail (an unchanged
// setup changes nothing).
EMPTORA_API void PurchVATProdPostGroupOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// VAT business group changed: every line takes the header's group and the VAT product group rule.
EMPTORA_API void PurchVATBusPostGroupOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// A new currency: the factor and every line's price scaled; a currency without a rate or an empty factor is refused
// with a message, factor and prices kept.
EMPTORA_API void PurchCurrencyOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// The header's PriceIncludingVAT changed: every line of the other basis converted.
EMPTORA_API void PurchGlobalPriceIncudingVATOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy);
// A new vendor: every line re-priced (RePrice), its groups and currency from the header, its VAT setup, the tail.
EMPTORA_API void PurchContragentFieldOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy, bool RePrice);
// A new sub-type: the series; with lines and Yes to the question every line re-priced and recomputed.
EMPTORA_API void PurchSubDocTypeFieldOnChange(TDataSet *Header, TDataSet *Lines, bool &Busy, bool RePrice);
// The global document recalculated: lines renumbered, each through the line-discount rule, VAT per group (its VAT
// base when that differs from its value), the header's totals.
EMPTORA_API void PurchGlobalReCalcDocumentExecute(TDataSet *Header, TDataSet *Lines, bool &Busy, TVATTotals &Totals);
// The simpler variant: every line with its value; the header takes the groups' totals as they are.
EMPTORA_API void PurchReCalcDocumentExecute(TDataSet *Header, TDataSet *Lines, bool &Busy, TVATTotals &Totals);

}   // namespace uPurchGlobalDocCalc
