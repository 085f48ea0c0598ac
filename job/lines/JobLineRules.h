// The amounts of a job line, one set of rules for the three screens that edit job lines (the job journal, the job
// entry card, the item shipments): the line's base quantity, cost, price and amounts follow its quantity, unit cost,
// price, discount, VAT rate and unit factor; a finish time gives the hours worked. The rules work on the fields of the
// line's record, found by name (a field the record lacks counts 0 and is not written).
#pragma once

#include "job/OperataExport.h"

#include <QtCore/QtGlobal>

class TDataSet;
struct TDateTime;
class Variant;

namespace JobLineRules {

// The amounts of one line: TotalPrice the line amount (before the discount on entry, after the discount, rounded per
// unit, on return); TotalValue the net amount, VATValue the VAT, TotalVAT the gross amount, all to precision decimals
// (half away from zero, each step rounded as the system rounds).
struct TAmounts {
    double quantity = 0, unitPrice = 0, discount = 0, vatPercent = 0;
    bool priceIncludingVAT = false;
    double totalPrice = 0, totalValue = 0, vatValue = 0, totalVAT = 0;
};
OPERATA_API void CalcTotalAmounts(TAmounts &a, int precision);

// The hours between a start and a finish time: whole hours, and the minutes left in quarter-hour steps (0-4 minutes
// nothing, 5-15 a quarter, 16-30 a half, 31-45 three quarters, 46-59 a whole hour); -1 when the start is later.
OPERATA_API double HoursWorked(const TDateTime &start, const TDateTime &finish);

// The rules on the line's record (which is in edit). Each writes the fields it computes.
// Quantity or unit cost changed: Quantity_Base, TotalCost, TotalPrice, then the amounts.
OPERATA_API void ValueFieldsChanged(TDataSet *line, int precision);
// Unit price or discount changed: TotalPrice, then the amounts.
OPERATA_API void PriceChanged(TDataSet *line, int precision);
// The amounts of the line's TotalPrice (CalcTotalAmounts on the record).
OPERATA_API void AmountsOf(TDataSet *line, int precision);
// The unit factor changed: unit cost and price scaled from the old factor (Quantity_Base / Quantity) to the new one,
// then the price's amounts; Quantity_Base and TotalCost stay. Nothing changes while the old factor is unknown.
OPERATA_API void UnitFactorChanged(TDataSet *line, int precision);
// The line's price changed from without VAT to with VAT (or back) at its rate, to pricePrecision decimals.
OPERATA_API void PriceBasisChanged(TDataSet *line, int precision, int pricePrecision);
// The VAT rate changed from oldRate: a price with VAT is carried over to the new rate (to pricePrecision decimals);
// an old rate of 100 % leaves no price to carry (0).
OPERATA_API void RateChanged(TDataSet *line, double oldRate, int pricePrecision);
// A VAT posting group of the line changed: with both groups set, the rate of the company's VAT posting setup for
// them (refused with err_VATConfiguration unless the setup has exactly one row), and a price with VAT carried over
// to it (RateChanged); the amounts follow the next quantity, price or discount change. Nothing changes while either
// group is empty.
OPERATA_API void VATGroupChanged(TDataSet *line, int pricePrecision);
// The line's job changed: what it charged is cleared, every amount 0.
OPERATA_API void JobChanged(TDataSet *line, int precision);
// The 17 values of the sale-side price and discount request (TDM::GetItemPriceAndDiscount) for the line's code:
// price and discount, the line's contragent, code, unit, VAT business group, price basis, quantity, date, base
// quantity, VAT product group, the line kind (6 a resource, 1 an item) and its business group.
OPERATA_API Variant PriceRequest(TDataSet *line);
// The code changed: for a resource or item line (Type 0 or 1) the price and discount the server gives (when it
// answers 0), then the line's amounts.
OPERATA_API void CodeChanged(TDataSet *line, int precision);
// The finish time changed: the quantity is the hours worked (when the start is not later), and its amounts follow.
OPERATA_API void FinishTimeChanged(TDataSet *line, int precision);

}   // namespace JobLineRules
