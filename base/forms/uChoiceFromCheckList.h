// Several entries out of a checked list whose columns and items the caller adds.
#pragma once

#include "base/forms/ChoiceDialog.h"

class TListView;

class STEMWERK_API TfChoiceFromCheckList : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TListView, clbItems);

    // The captions of the checked entries, in list order.
    QStringList CheckedCaptions() const;
};
