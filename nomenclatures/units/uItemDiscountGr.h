// The item discount groups (FormID 540): the groups items name in ItemDisc_Group, edited in a small grid window:
// lines typed in place and saved, marked lines deleted, footer totals per column.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class LEXICOR_API TfItemDiscountGr : public TfBaseEditGridSmall {
public:
    using TfBaseEditGridSmall::TfBaseEditGridSmall;
};
