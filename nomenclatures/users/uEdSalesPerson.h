// The sales person card (FormID 426): the sales person as the staff records give it, read-only but for "Блокиран";
// the button "Продажби" drops down "Комисионни", the sales person's commissions (3280) with the sales person
// filled in for new rows.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"
#include "base/forms/BaseEditMaster.h"

class TAdvGlowButton;
class TPopupMenu;

class LEXICOR_API TfEdSalesPerson : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdSalesPerson() override;
    CORVAN_DECLARED(TAdvGlowButton, btnSales);
    CORVAN_DECLARED(TPopupMenu, pmSales);
    CORVAN_DECLARED(TAction, acCommissions);
    virtual void btnSalesClick(TObject *Sender);
};

// The commissions of sales persons (FormID 3280): a grid of the commissions from a date per product group.
class LEXICOR_API TfSalesPersonCommission : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfSalesPersonCommission() override;
};
