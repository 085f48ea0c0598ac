// The rights groups (FormID 420): the company's rights groups in a grid. "Права" (Ctrl+Enter, or a double click
// unless the list is open for a selection) opens the rights of the current group (the screen of FormID + 1,
// TfBrUserRightsDetail) restricted to the group, whose new rows take the group.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class LEXICOR_API TfBrUserRights : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfBrUserRights() override;

    CORVAN_DECLARED(TAction, acPermission);

    virtual void acPermissionExecute(TObject *Sender);
    void dbgMasterDblClick(TObject *Sender) override;
};
