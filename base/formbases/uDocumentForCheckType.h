// The dialog "Тип на проверката": the kind of warehouse check a document is sent for, 0 normal ("Нормална") or 1
// with prior picking ("С предварително събиране"). Escape cancels, Enter confirms; it frees itself when closed, so
// the caller reads SelectedType's answer and never touches the dialog afterwards.
#pragma once

#include "base/forms/BaseCommon.h"

class TLabel;
class TRadioButton;

class STEMWERK_API TfDocumentForCheckType : public TfBaseDialog {
public:
    using TfBaseDialog::TfBaseDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TRadioButton, rbTypeItem1);
    CORVAN_DECLARED(TRadioButton, rbTypeItem2);
    CORVAN_DECLARED(TLabel, lblInfo1);
    CORVAN_DECLARED(TLabel, lblInfo2);
    // The chosen check type (the Tag of the chosen radio button).
    int pblRevType = 0;

    // Shows the dialog modally: the chosen type when it closed with OK, else -1.
    int SelectedType();

    void FormCreate(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void rbTypeItem01Click(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
};
