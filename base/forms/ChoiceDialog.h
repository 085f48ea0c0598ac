// The root of the small choice dialogs of the base package (one option, checked entries, an XML schema, a row of
// a pick list, a quantity, values typed into a grid): a dialog with a page and OK/Cancel, created by its caller
// with the calling screen as owner, shown and freed by the caller. It stays out of the main window's window list,
// hides when closed (the caller reads it afterwards) and localises its captions on show unless told not to.
#pragma once

#include "base/forms/BaseCommon.h"

class STEMWERK_API TfChoiceDialog : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;

protected:
    bool prtLocaliseCaptions = true;
};
