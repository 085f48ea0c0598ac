// TfBrTemplateList: the list screen of the edit screens' templates, the operation templates (2090) and the copy
// templates (2110). The edit screens and the copy dialog open it as a chooser (Enter, a double click or the OK
// button hand the current row back); templates are made from the screens themselves, so the list adds none and edits
// none, and deletes one (after asking) unless it was opened as a chooser that does not allow it.
#pragma once

#include "base/forms/BaseEdit.h"

class TwwDBGrid;

class STEMWERK_API TfBrTemplateList : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);

    // The list opens with the focus on its grid, so Enter chooses and the arrows move.
    void FormShow(TObject *Sender) override;
    void acDeleteRecordExecute(TObject *Sender) override;
    void CustomUpdateActionState() override;
    virtual void grdMasterDblClick(TObject *Sender);
};
