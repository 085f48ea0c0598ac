// The service groups: their editable grid (FormID 2260, whose query also feeds the service list's group tree) with
// the button "Цени" (the group's sale prices), and their tree editor (FormID 466), which adds nothing to the tree
// edit base.
#pragma once

#include "base/formbases/BaseEditGrid.h"
#include "base/formbases/BaseEditTreeView.h"
#include "nomenclatures/LexicorExport.h"

class TPopupMenu;
class TAdvGlowButton;

class LEXICOR_API TfEdServiceGroup : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdServiceGroup() override;
    CORVAN_DECLARED(TPopupMenu, pPrices);
    CORVAN_DECLARED(TAdvGlowButton, btnPrices);
    virtual void btnPricesClick(TObject *Sender);
};

class LEXICOR_API TfEdServiceGroupsTreeView : public TfBaseEditTreeView {
public:
    using TfBaseEditTreeView::TfBaseEditTreeView;
    ~TfEdServiceGroupsTreeView() override;
};
