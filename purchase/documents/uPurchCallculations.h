// The purchase-line procedures (unit uPurchCallculations): free procedures that keep the lines of a purchase document
// priced, discounted and taxed while the user types. Every purchase-like screen binds them to the change events of
// its header and line fields (through TfEdBasePurchDocument's handlers); screens of other packages call them directly.
//
// Every procedure takes the header dataset (its current record is the document), the line dataset (its current
// record unless the procedure walks all lines) and the screen's calculation flag InCalc by reference. An entry
// procedure does nothing while InCalc is set, sets it while it writes and clears it when it ends (also on failure),
// so the change events its writes raise come back into the bound procedures and end there. PurchUpdateUnitCost,
// PurchCalcTotalAmounts and PurchUpdateVATAmounts run whatever InCalc says and restore its previous value.
//
// Rounding: RoundUp (half away from zero on the 15-digit decimal text); amounts to LocalData.PrecisionAmount (PA),
// unit prices and discount amounts to LocalData.PrecisionPrice (PP), percentages and per-unit discounts to 5
// decimals. docs/purchase-calculations.md lists where these procedures depart from the rules they were written from.
#pragma once

#include "purchase/EmptoraExport.h"

#include <QtCore/QString>

#include <functional>

class TDataSet;
class TVATTotals;

// ---- Shared tail (run whatever InCalc says; the previous value is restored) ----------------------------------------

// Net unit cost after the line and invoice discounts and the indirect cost (UnitCost_ACY, UnitCost_LCY).
EMPTORA_API void PurchUpdateUnitCost(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// The line total (TotalPrice), then PurchUpdateVATAmounts.
EMPTORA_API void PurchCalcTotalAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Net value, VAT base (a base typed by hand stays while the net value moves by less than 0.01), VAT and the
// local-currency twins.
EMPTORA_API void PurchUpdateVATAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc);

// ---- Line procedures -----------------------------------------------------------------------------------------------

// Quantity changed: QtyPerUnitOfMeasure 1 when 0, a fixed-asset line's quantity 1, Quantity_Base, the vendor price
// lookup (RePrice), then PurchLineDiscountOnChange. Nothing while InFieldChange.
EMPTORA_API void PurchQuantityOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                       bool RePrice);
// Net unit cost typed in local currency: the document-currency cost and the discount percent from it (no totals).
EMPTORA_API void PurchUnitCost_LCYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Discount percent changed: the discount amount, InvDiscAmount 0, unit cost, line total. Failures reach the caller.
EMPTORA_API void PurchLineDiscountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Discount amount changed: the percent from it (0 without price or quantity), InvDiscAmount 0, unit cost, line total.
EMPTORA_API void PurchLineDiscountAmountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Item code changed: the depreciation book of a fixed-asset line (not read here, docs/purchase-calculations.md), the
// vendor price lookup, QtyPerUnitOfMeasure 1, unit cost, line total. Nothing while InFieldChange.
EMPTORA_API void PurchCodeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice);
// Unit of measure changed: the vendor price lookup, then PurchLineDiscountOnChange. Nothing while InFieldChange.
EMPTORA_API void PurchMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                      bool RePrice);
// Indirect cost changed: the unit cost. Failures reach the caller.
EMPTORA_API void PurchIndirectCostPercentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Line total typed: the discount amount that gives it, then PurchLineDiscountAmountOnChange. Failures reach the
// caller.
EMPTORA_API void PurchTotalPriceOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// AllowInvoiceDisc became 0: InvDiscAmount 0, unit cost, line total. Failures reach the caller.
EMPTORA_API void PurchAllowInvoiceDiscOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Invoice discount changed: unit cost, line total.
EMPTORA_API void PurchInvDiscAmountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// VAT product group changed: the VAT setup read; a gross-price line's price rebuilt so that its cost stays (0 with
// LineDiscount or IndirectCostPercent 100); unit cost, line total.
EMPTORA_API void PurchVATProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// General product group changed: the VAT product group rule when the line has a VAT product group.
EMPTORA_API void PurchGenProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// VAT business group changed: the VAT product group rule when there are lines.
EMPTORA_API void PurchVATBusPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Net unit cost typed in document currency: the discount percent from it, then the local-currency cost (no totals).
EMPTORA_API void PurchUnitCost_ACYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Base units per unit changed: 1 when 0, Quantity_Base, then PurchLineDiscountOnChange.
EMPTORA_API void PurchQtyPerUnitOfMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// ReceivedQty + QtyToReceive (InvoicedQty + QtyToInvoice) above Quantity is refused with an exception.
EMPTORA_API void PurchValidateQuantityReceived(TDataSet *Master, TDataSet *Detail, bool &InCalc);
EMPTORA_API void PurchValidateQuantityInvoiced(TDataSet *Master, TDataSet *Detail, bool &InCalc);

// ---- Header procedures ---------------------------------------------------------------------------------------------

// A new vendor: the payment method (when the header has an empty PayMethod_Id), then every line re-priced (RePrice),
// its posting groups and currency from the header, its VAT setup, unit cost and line total. The cursor ends after the
// last line. The payment method that cannot be read is raised to the caller.
EMPTORA_API void PurchContragentFieldOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice);
// A new sub-type: series and payment method; with lines and Yes to the question every line re-priced and recomputed.
// The sub-type that cannot be read is raised to the caller.
EMPTORA_API void PurchSubDocTypeFieldOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice);
// A new currency: the factor of the document date and every line's price scaled by old / new factor. A currency
// without a rate (a factor of 0) or an empty factor is refused with a message (RefusePurchCurrencyChange): factor
// and prices stay.
EMPTORA_API void PurchCurrencyOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// A refused currency change: the header's currency goes back to the one the prices are in (the lines', else the
// stored document's; a document without lines back in the local currency takes the factor 1), with InCalc held so
// that no change procedure runs; the reason (Why) is shown and logged under Procedure.
EMPTORA_API void RefusePurchCurrencyChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, const QString &Why,
                                           const char *Procedure);
// A new payment term or document date: DueDate = DocumentDate + the term's days (0 when it cannot be read).
EMPTORA_API void PurchPayTermOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// The header's PriceIncludingVAT changed: the price of every line whose own flag differs converted.
EMPTORA_API void PurchPriceIncudingVATOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// A new business group: every line takes it.
EMPTORA_API void PurchBusinessGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);

// ---- The whole document -------------------------------------------------------------------------------------------

// Every line renumbered and run through PurchLineDiscountOnChange, entered into its VAT group; the header takes the
// groups' totals. The cursor returns to the line that was current.
EMPTORA_API void PurchReCalcDocumentExecute(TDataSet *Master, TDataSet *Detail, bool &InCalc, TVATTotals &VatTotals);

// The recalculation of TfEdBasePurchDocument.DoRecalcDocument: every line renumbered, given the header's price basis
// and DocumentType, run through LineRule (the screen's LineDiscountOnChange), entered into its VAT group (its VAT base
// when that differs from its value at 2 decimals) and summed; base quantities brought up to date; the local-currency
// rounding difference put on the line of the largest local value (not Type 4, not an advance-payment line), else on
// the line that was current; the header takes the totals. Failures are raised to the caller.
EMPTORA_API void RecalcPurchDocument(TDataSet *Master, TDataSet *Detail, TVATTotals &VatGroups,
                                     const std::function<void()> &LineRule);

// The order buffer's own recalculation before a save: every line renumbered and run through LineRule (the buffer's
// line-discount rule with its own VAT step), entered into its VAT group by its value (and local value) and its base
// quantities brought up to date; no local-currency rounding difference is put on a line. The header: TotalValue,
// VatValue and TotalVat the groups' totals, TotalValue_LCY RoundUp(CF x total value), VATValue_LCY RoundUp(CF x VAT),
// TotalVAT_LCY their sum; the header is left in edit. The cursor returns to the line that was current. Failures are
// raised to the caller.
EMPTORA_API void RecalcPurchOrderBuffer(TDataSet *Master, TDataSet *Detail, TVATTotals &VatGroups,
                                        const std::function<void()> &LineRule);

// ---- The invoice with posting groups on its header ------------------------------------------------------------------

// Its recalculation, wholly the client's: every line renumbered, given the header's price basis and DocumentType and
// run through LineRule unless it has no price and a VAT amount typed (it keeps its amounts), entered into its VAT group
// (its VAT base when that differs from its value at 2 decimals) and summed at PA; base quantities brought up to date;
// no rounding difference is put on any line. The header: TotalValue the sum S, TotalValue_LCY RoundUp(CF x S),
// TotalVat S + VAT, TotalVAT_LCY that + RoundUp(CF x VAT), VatValue VAT, VATValue_LCY RoundUp(CF x VAT). Failures are
// raised to the caller.
EMPTORA_API void RecalcPurchDocWithGroups(TDataSet *Master, TDataSet *Detail, TVATTotals &VatGroups,
                                          const std::function<void()> &LineRule);
// A VAT amount typed on a line: nothing while InCalc or at VATPercent 0; else VATBaseAmount the amount / percent at
// 2 decimals, TotalVAT TotalValue + the amount, then PurchCalcTotalAmounts.
EMPTORA_API void PurchTypedVATValueOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// A VAT base typed on a line: nothing while InFieldChange; else VATValue the base x percent, unrounded (the VAT
// amount's rule then writes the base back at 2 decimals), with InFieldChange held and cleared after.
EMPTORA_API void PurchTypedVATBaseOnChange(TDataSet *Master, TDataSet *Detail, bool &InFieldChange);
