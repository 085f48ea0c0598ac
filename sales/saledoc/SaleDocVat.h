// A sale line's VAT typed by hand: the user types the VAT amount or the VAT base of a line and the other follows.
// The procedures work on the current line of Detail (the header in Master), as the sale-line procedures do
// (sales/documents/uSaleCallculations.h), and are bound to the lines' VATValue and VATBaseAmount fields.
#pragma once

#include "sales/VendaraExport.h"

class TDataSet;

// The VAT amount typed: nothing while InCalc is set; a line at 0 % ignores it (its VAT is put back to its own, 0);
// otherwise the base becomes
// RoundUp(VATValue / (VATPercent / 100), 2), TotalVAT the net value plus the VAT, and the line's totals are
// recomputed (CalcSaleTotalAmounts), which keeps the base set so and takes the VAT from it.
VENDARA_API void SaleVATValueOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc);

// The VAT base typed: nothing while InFieldChange is set; otherwise, with InFieldChange set for the duration, the VAT
// amount becomes the base x VATPercent / 100, whose own handler (bound to VATValue) then brings the base to the cent
// and recomputes the line. A line at 0 % keeps the base typed and no VAT.
VENDARA_API void SaleVATBaseAmountOnChange(TDataSet *Master, TDataSet *Detail, bool &InCalc, bool &InFieldChange);
