// The customers' price groups (FormID 430): a grid of the company's groups with the button "Ценова група", whose menu
// opens the sale prices (440) or the delivery prices (710) given to the current group.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "sales/VendaraExport.h"

class TAdvGlowButton;
class TPopupMenu;

class VENDARA_API TfEdPriceGroupClient : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdPriceGroupClient() override;

    CORVAN_DECLARED(TAdvGlowButton, btnPriceGroup);
    CORVAN_DECLARED(TPopupMenu, pmPriceGroup);

    // Drops the button's menu down under it.
    virtual void btnPriceGroupClick(TObject *Sender);
};
