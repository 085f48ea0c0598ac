// One XML schema out of a list whose entries carry their identifiers (TIdStore objects the dialog owns).
#pragma once

#include "base/forms/ChoiceDialog.h"

class TGroupBox;
class TListBox;

class STEMWERK_API TfSelectXMLSchemas : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    CORVAN_DECLARED(TGroupBox, gbxHolder);
    CORVAN_DECLARED(TListBox, lbXMLSchemas);

    // A double click on an entry confirms it.
    virtual void lbXMLSchemasDblClick(TObject *Sender);
    // The entries' TIdStore objects go with the dialog.
    void FormDestroy(TObject *Sender) override;
};
