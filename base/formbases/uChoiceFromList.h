// TfChoiceFromList (unit uChoiceFromList): a small modal dialog for picking one line of a list. The caller fills
// lbItems, shows the dialog and reads the chosen line from lbItems when the answer is OK. The button captioned
// "OK" (btnCancel, the default button) and a double click on a line confirm; the one captioned "Cancel" (btnOk)
// and Esc end the dialog with Cancel.
#pragma once

#include "base/forms/ChoiceDialog.h"

class TListBox;
class TPanel;

class STEMWERK_API TfChoiceFromList : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pChoiceFromList);
    CORVAN_DECLARED(TListBox, lbItems);

    virtual void btnCancelClick(TObject *Sender);
    virtual void lbItemsDblClick(TObject *Sender);
    // The chosen line's text; empty when none is chosen.
    QString ChosenItem() const;
};

// The unit's instance; callers make their own dialog and leave it as it is.
STEMWERK_API extern TfChoiceFromList *fChoiceFromList;
