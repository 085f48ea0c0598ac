// The priced fields of a service-sale document kept consistent while it is edited (unit uSrvCallculations): free
// procedures, each meant for the change of one field of the document's header (Master) or of its current line
// (Detail). They re-price lines through the data module's price lookup, read the VAT setup, the document sub-type's
// series and the payment term from the server, and round amounts to LocalData.PrecisionAmount and unit prices to
// LocalData.PrecisionPrice. No screen binds them yet; a binding screen passes its own in-calculation flag (InCalc,
// its pblInCalcField) and field-change flag (InFieldChange, its pblInFieldChange).
//
// The flag: a guarded procedure returns at once when InCalc is set, else sets it for its work and clears it at the
// end (also on a failure); the three shared steps (UpdateSrvSaleUnitCost, CalcSrvSaleTotalAmounts,
// UpdateSrvSaleVATAmounts) save, set and restore it, so they run inside a guarded one. A failure inside a procedure
// is logged under "uSrvCallculations.<procedure>" and not shown; the values written before it stay. Raised to the
// caller are only "Error Getting VAT Series!" of SrvSaleSubDocTypeOnChange, the quantity checks' message and any
// failure of SrvSaleTotalPriceOnChange.
#pragma once

#include "base/StemwerkExport.h"

class TClientDataSet;

// Header DocSubType_Id: the sub-type's series into PostingSerie_Id and Series_Id; then, when there are lines and the
// user agrees (queReCalculateDiscount), every line re-priced (RePrice) and recalculated; the cursor ends past the last
// line.
STEMWERK_API void SrvSaleSubDocTypeOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool RePrice);
// Header InvToContragent_ID (the flag is neither read nor set): every line re-priced, given the header's posting
// groups and currency, its VAT setup and its amounts; a line without a VAT setup ends the pass there.
STEMWERK_API void InvToContragentOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc, bool RePrice);
// Line Code: re-priced (taking the header's PriceIncludingVAT and the item's AllowInvoiceDisc), one base unit per
// unit, then unit cost and amounts.
STEMWERK_API void SrvSaleDetailCodeOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc,
                                            bool InFieldChange, bool RePrice);
// Line Quantity: Quantity_Base, re-priced, then SrvSaleLineDiscOnChange.
STEMWERK_API void SrvSaleQuantityOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc,
                                          bool InFieldChange, bool RePrice);
// Line Measure_Id: re-priced with the price scaled by QtyPerUnitOfMeasure, then SrvSaleLineDiscOnChange.
STEMWERK_API void SrvSaleMeasureOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc,
                                         bool InFieldChange, bool RePrice);
// Line QtyPerUnitOfMeasure: the unit price scaled from the old units per line unit, Quantity_Base, then
// SrvSaleLineDiscOnChange.
STEMWERK_API void SrvSaleQtyPerUnitOfMeasureOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line LineDiscount: the discount amount of the whole line, InvDiscAmount cleared, unit cost and amounts.
STEMWERK_API void SrvSaleLineDiscOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line LineDiscountAmount: the percent of the line's value it is, InvDiscAmount cleared, unit cost and amounts.
STEMWERK_API void SrvSaleLineDiscAmntOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line InvDiscAmount: unit cost and amounts.
STEMWERK_API void SrvSaleInvDiscAmntOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line TotalPrice typed: the discount amount that gives it, then SrvSaleLineDiscAmntOnChange. Failures reach the
// caller.
STEMWERK_API void SrvSaleTotalPriceOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line UnitCost_ACY typed: UnitCost_LCY and the LineDiscount that gives it (amounts not recomputed).
STEMWERK_API void SrvSaleUnitCost_ACYOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line UnitCost_LCY typed: UnitCost_ACY and the LineDiscount that gives it (amounts not recomputed).
STEMWERK_API void SrvSaleUnitCost_LCYOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Line VATProdPostGroup_Id / GenProdPostGroup_Id: the VAT setup, the unit price rebuilt around the unit cost under
// the new rate, unit cost and amounts.
STEMWERK_API void SrvSaleVATProdPostingGroupOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
STEMWERK_API void SrvSaleGenProdPostingGroupOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Header Currency_Id (skipped while InCalc, which it does not set): the rate of the document date into
// CurrencyFactor and every line's unit price converted; the cursor goes back to the current line.
STEMWERK_API void SrvSaleCurrencyOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Header PriceIncludingVAT (the flag ignored): the unit prices of the lines that differ turned gross or net.
STEMWERK_API void SrvSalePriceIncudingVATOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Header BusinessGroup_Id (the flag ignored): copied to every line.
STEMWERK_API void SrvSaleBusinessGroupOnChange(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// Header PayTerm_Id or DocumentDate: DueDate = DocumentDate + the term's days (0 when the term is not found).
STEMWERK_API void SrvSalePayTermOnChange(TClientDataSet *Master);
// Line QtyToShip / ShippedQty, QtyToInvoice / InvoicedQty: raise when the two together exceed Quantity.
STEMWERK_API void SrvSaleValidateQuantityShipped(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
STEMWERK_API void SrvSaleValidateQuantityInvoiced(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// The shared steps: the line's unit costs; its TotalPrice and VAT amounts; its VAT amounts.
STEMWERK_API void UpdateSrvSaleUnitCost(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
STEMWERK_API void CalcSrvSaleTotalAmounts(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
STEMWERK_API void UpdateSrvSaleVATAmounts(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
// The line's unit cost without VAT when the line's own prices include it.
STEMWERK_API double SrvSaleGetCostWithoutVat(TClientDataSet *Master, TClientDataSet *Detail, bool &InCalc);
