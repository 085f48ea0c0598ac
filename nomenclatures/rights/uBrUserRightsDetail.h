// The rights of one rights group (FormID 421, opened by "Права" of the rights groups, restricted to the group): one
// row per object with the nine rights (0 not set, 1 "Да", 2 "Не"), the security filter and the sub-detail rights.
// Saving first drops every row whose nine rights are all 0 and whose security filter is empty. "Функции >" drops
// down the functions; "Права - поддетайли" opens the sub-detail rights of the current row (FormID 11370) with the
// screen's detail datasets.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class TAdvGlowButton;
class TPopupMenu;

class LEXICOR_API TfBrUserRightsDetail : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfBrUserRightsDetail() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TAction, acSubDetailRights);

    virtual void btnFunctionsClick(TObject *Sender);
    virtual void acSubDetailRightsExecute(TObject *Sender);
    // Drops the rows without any right or filter, then saves.
    void acSaveExecute(TObject *Sender) override;
    // The screen has no detail datasets to load.
    void acGetDetailsExecute(TObject *Sender) override {}
};
