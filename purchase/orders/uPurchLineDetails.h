// The grids of the sub-records of purchase lines (serial numbers, lots): an order line's (3250), a posted order
// line's (3260, read only), all lines of a buffer (3590, read only) and a buffer line's (4490). Each is opened with
// the filter of its line by the screen of the line. Beside them the purchase order lines of a sale order's line
// (3270, read only: what was ordered of the line's item for that sale order, received and still to come), opened
// by the sale order's "Поръчки за доставка".
#pragma once

#include "purchase/EmptoraExport.h"
#include "base/formbases/BaseBrowse.h"
#include "base/formbases/BaseEditGrid.h"

class EMPTORA_API TfEdPurchLineDetail : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdPurchLineDetail() override;
};

class EMPTORA_API TfEdPostPurchLineDetail : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdPostPurchLineDetail() override;
};

class EMPTORA_API TfEdPurchBufDetailList : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdPurchBufDetailList() override;
};

class EMPTORA_API TfEdPurchBufLineDetail : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdPurchBufLineDetail() override;
};

class EMPTORA_API TfBrPurchOrderDetail : public TfBaseBrowse {
public:
    using TfBaseBrowse::TfBaseBrowse;
    ~TfBrPurchOrderDetail() override;
};
