// One option out of a few: a radio group filled from a comma-separated list.
#pragma once

#include "base/forms/ChoiceDialog.h"

class TRadioGroup;

class STEMWERK_API TfSelectOption : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TRadioGroup, rgOptions);

    // Appends the options of the list to the group, makes the dialog 35 pixels high per option plus 50 and wide
    // enough for the longest option, checks option DefPos (nothing when it is beyond the options) and shows the
    // dialog modally: the checked option's index when confirmed, else -1.
    int DoShowForms(const QString &inOptions, int defPos);
    // Enter confirms from anywhere in the dialog; Down and Up move the choice to the next or previous option.
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
};

// Creates the dialog owned by Owner with the caption, asks, frees it: the chosen option's index (from 0) or -1.
STEMWERK_API int DoShowSelectOptionsForm(TComponent *Owner, const QString &Options, int DefPos, const QString &Caption);
