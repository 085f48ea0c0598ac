// A few values typed into a small grid (the weights of parcels): the caller sets the rows and places an edit in
// each value cell, shows the dialog and reads the edits; closing always confirms.
#pragma once

#include "base/forms/ChoiceDialog.h"

class TStringGrid;

class STEMWERK_API TfEditGrid : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TStringGrid, sgEditGrid);

    void ResizeForm();
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    // The key filter of the value edits: digits and one decimal point (and the copy/paste control codes).
    virtual void edtWeightKeyPress(TObject *Sender, QChar &Key);
    // Keys typed on the grid itself: Esc closes; a key that is no digit or point is refused with a message.
    virtual void sgEditGridKeyPress(TObject *Sender, QChar &Key);
};
