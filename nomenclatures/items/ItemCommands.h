// The commands the item card and the item list share: the screens of one item (entries, prices, discounts, units,
// numbers, parameters by business group, cost correction, comments, recipe, price history), opened through
// RequestForm with the item's filter and default values, and the discount-level filter of an item.
#pragma once

#include "platform/rtl/Variant.h"

#include <QtCore/QString>

class TDataSet;
class TfBase;

namespace ItemCommands {

// The item's discounts at the six levels of `Type`: [Code = item AND (Type = 0) OR], [Code = discount group AND
// (Type = 1) OR], ... [Code = producer AND (Type = 4) OR], [Type = 5]; LastLogic is the logic of the last row
// ("OR" or " OR", as the callers write it). Item is the record holding Id, ItemDisc_Group, ProductGroup_Id,
// ProductClass_Id and Producer_code (a missing field counts as empty).
Variant DiscountLevelFilter(TDataSet *Item, const QString &LastLogic);

// Opens FormId for the item of Item's current record with Screen as owner and caller: the user filter and the
// restricting filter as given, the default value Field = the item's Id when DefaultField is not empty.
void Open(TfBase *Screen, int FormId, const Variant &Filter, const Variant &RestrictFilter, const QString &DefaultField,
          TDataSet *Item, bool Modal = false);

// One filter row [Field, "=", Value] as a filter list.
Variant ItemRow(const QString &Field, const Variant &Value);

}   // namespace ItemCommands
