// The sale-line and sale-header procedures (unit uSaleCallculations): free procedures that keep the lines of a sale
// document priced, discounted and taxed while the user types, and that every sale-like screen binds to the change
// events of its header and line fields and runs in its document recalculation.
//
// Every procedure takes the header dataset (one record), the line dataset (its current record unless the procedure
// walks all lines) and the screen's calculation flag InCalc by reference: while a procedure writes line fields the
// flag is set, so that the change events its writes raise come back into the bound procedures and end there.
//
// Rounding: RoundUp (half away from zero on the 15-digit decimal text); amounts to LocalData.PrecisionAmount (PA),
// unit prices and discount amounts to LocalData.PrecisionPrice (PP), quantities and percentages to 5 decimals.
//
// The chain after a user edit: the trigger procedure, SaleLineDiscOnChange (discount amount from the percent),
// UpdateSaleUnitCost (net unit values), CalcSaleTotalAmounts (line total), UpdateSaleVATAmounts (net value, VAT,
// local-currency amounts). Failures are logged (TELException with the procedure's name) and end the procedure;
// what was written before stays. docs/sale-calculations.md lists where these procedures depart from the rules they
// were written from.
#pragma once

#include "sales/VendaraExport.h"

#include "platform/rtl/Variant.h"

#include <QtCore/QString>

#include <functional>

class TDataSet;
class TVATTotals;

// ---- Line procedures ------------------------------------------------------------------------------------------------

// Net unit values after the line and invoice discounts (UnitCost_ACY, UnitCost_LCY). Runs whatever InCalc says.
VENDARA_API void UpdateSaleUnitCost(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// The line total (TotalPrice), then UpdateSaleVATAmounts. Runs whatever InCalc says.
VENDARA_API void CalcSaleTotalAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Net value, VAT base (a base corrected by hand stays while the net value stays), VAT and the local-currency twins.
VENDARA_API void UpdateSaleVATAmounts(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Quantity changed: Quantity_Base, the price lookup (RePrice), then SaleLineDiscOnChange.
VENDARA_API void SaleQuantityOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                      bool RePrice, const QString &ContragentField);
// Item code changed: price, discount and maximum from the lookup, QtyPerUnitOfMeasure 1, the line recomputed.
VENDARA_API void SaleDetailCodeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                        bool RePrice, const QString &ContragentField);
// Unit of measure changed: the price lookup (service item from the header), then SaleLineDiscOnChange.
VENDARA_API void SaleMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange, bool RePrice,
                                     const QString &ContragentField);
// Base units per unit changed: the unit price scaled to the new unit, Quantity_Base, then SaleLineDiscOnChange.
VENDARA_API void SaleQtyPerUnitOfMeasureOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Discount percent changed (capped at 100): the discount amount, InvDiscAmount 0, the line recomputed.
VENDARA_API void SaleLineDiscOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Discount amount changed: the percent from it, InvDiscAmount 0, the line recomputed.
VENDARA_API void SaleLineDiscAmntOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Line total typed: the discount amount that gives it, then SaleLineDiscAmntOnChange. Failures reach the caller.
VENDARA_API void SaleTotalPriceOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Invoice discount changed: the line recomputed.
VENDARA_API void SaleInvDiscAmntOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// Net unit value typed (document or local currency): the other one and the discount percent from it.
VENDARA_API void SaleUnitCost_ACYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleUnitCost_LCYOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// VAT product (or business) group changed: the VAT setup read, a gross price re-based, the line recomputed.
VENDARA_API void SaleVATProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// General product group changed: nothing to compute.
VENDARA_API void SaleGenProdPostingGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// The header's PriceIncludingVAT changed: the unit price of every line whose own flag differs is converted.
VENDARA_API void SalePriceIncudingVATOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange);
// ShippedQty + QtyToShip (InvoicedQty + QtyToInvoice) above Quantity is refused with an exception.
VENDARA_API void SaleValidateQuantityShipped(TDataSet *Master, TDataSet *Detail, bool &InCalc);
VENDARA_API void SaleValidateQuantityInvoiced(TDataSet *Master, TDataSet *Detail, bool &InCalc);

// ---- Header procedures ----------------------------------------------------------------------------------------------

// A new customer: the payment method (TakePayMethod), then every line re-priced (RePrice), its posting groups and
// currency from the header, its VAT setup, its price basis aligned and recomputed. The cursor ends after the last line.
VENDARA_API void ContragentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool TakePayMethod, bool RePrice);
// A new sub-type: posting series, series and payment method; with RePrice (and Yes to the question when AskFirst)
// every line re-priced and recomputed. The sub-type that cannot be read is raised to the caller.
VENDARA_API void SaleSubDocTypeOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool AskFirst, bool RePrice);
// A new currency: the factor of the document date and every line's prices converted. A currency without a rate
// (or with a factor of 0) is refused with a message (RefuseCurrencyChange): factor and prices stay.
VENDARA_API void SaleCurrencyOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// A refused currency change: the header's currency goes back to the one before it (the lines', else the stored
// document's; a document without lines back in the local currency takes the factor 1), with InCalc held so that no
// change procedure runs, and the reason (Why) is shown and logged under Procedure.
VENDARA_API void RefuseCurrencyChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, const QString &Why,
                                      const char *Procedure);
// A new payment term or document date: DueDate = DocumentDate + the term's days.
VENDARA_API void SalePayTermOnChange(TDataSet *Master);
// A new business group: every line takes it, the payment method, then (after the question) re-priced lines.
VENDARA_API void SaleBusinessGroupOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);
// A new bill-to customer of a service order: as ContragentOnChange with InvToContragent_ID.
VENDARA_API void SrvOrderContragentOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool RePrice);

// ---- The document recalculation -----------------------------------------------------------------------------------

// The walk of a sale document's recalculation: every line whose price basis differs from the header's converted
// (SalePriceIncudingVATOnChange), then, in the order shown, each line renumbered, given the header's DocumentType, run
// through LineRule (the screen's line-discount rule; SaleLineDiscOnChange when empty), entered into its VAT group and
// summed; its base quantities brought up to date. The rounding difference of the currency conversion goes to the line
// of the largest local value (not an item charge, not an advance-payment deduction), else to the line that was
// current; the header (put in edit) takes the totals. The cursor returns to the line that was current. Failures
// are raised to the caller; the lines' controls are enabled again in every case.
// TotalsFromVatGroups (the service orders): no difference is moved; the header's totals are the VAT groups' own, the
// local ones the sums of the lines' local values with their VAT rounded once per rate.
// OrderBuffer (the order buffers): no difference is moved; each line enters its VAT group with its value (not a VAT
// base of its own); with a zero sum the header's local totals are the groups' converted.
VENDARA_API void RecalcSaleDocument(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool InFieldChange,
                                    TVATTotals &VatGroups, const std::function<void()> &LineRule = {},
                                    bool TotalsFromVatGroups = false, bool OrderBuffer = false);

namespace sale_calc {
// The decimals of the current login (LocalData): amounts and unit prices.
VENDARA_API int PrecisionAmount();
VENDARA_API int PrecisionPrice();
// Puts the dataset in edit unless it is already in a writing state.
VENDARA_API void PutInEdit(TDataSet *DataSet);
// A numeric field's value, 0 for Null.
VENDARA_API double Num(TDataSet *DataSet, const char *Field);
// The price request of a line (17 values): Fetch is element 0; the service item from the line or the header.
VENDARA_API Variant PriceRequest(TDataSet *Master, TDataSet *Detail, int Fetch, const QString &ContragentField,
                                 bool ServiceItemFromHeader);
// Element 0 of a price request: 0 when the header has AllowLineDiscount = 1, else 1.
VENDARA_API int FetchMode(TDataSet *Master);
}   // namespace sale_calc
