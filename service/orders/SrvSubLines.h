// What the line worksheet (2340) and the posted line details (2370) do alike to a sub-line of a service order line
// (D_ServiceOrderLineSubDetail): its base quantities and cost, and the stock check of an item row (Type 0).
#pragma once

class TComponent;
class TDataSet;

namespace srvsublines {

// Quantity_Base := Quantity × QtyPerUnitOfMeasure; CostAmount := Quantity × UnitCost (no rounding).
void QuantityChanged(TDataSet *Line);
// ReservedQuantity_Base := ReservedQuantity × QtyPerUnitOfMeasure.
void ReservedQuantityChanged(TDataSet *Line);
// CostAmount := Quantity × UnitCost.
void UnitCostChanged(TDataSet *Line);

// The stock of the line's item (rows of Type 0 with a code): the server's figures for the line (GetItemParams; an
// answer of 0 or less leaves them 0), free = the store's stock − the quantity on orders and unposted sales − the
// line's base quantity. When free is at or below 0 (AtZero) or below 0 (else), the item information window is shown
// (owner Owner) and the answer is false; true otherwise.
bool CheckItemQty(TComponent *Owner, TDataSet *Line, bool AtZero);

}   // namespace srvsublines
