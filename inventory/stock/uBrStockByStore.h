// The stock by store (FormID 880): the company's quantity of each item in each store (business group), as the stock
// view G_LItemEntry_0 sums the item entries (SLevel 3 a store's, SLevel 2 the company's). The item panels of the sale
// and purchase cards open it on one item's stores (a restricting filter on SLevel 3, the company and the item).
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseBrowse.h"

class STOCKVANE_API TfBrStockByStore : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
};
