// TfBrFields (unit uBrFields): the small modal dialog in which the user picks one field out of a list (the row
// colour options editor uses it).
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/Forms.h"

#include <functional>

class TListBox;
class Variant;

class STEMWERK_API TfBrFields : public TForm, public TScreenDeclared {
public:
    explicit TfBrFields(TComponent *AOwner);
    void AfterConstruction() override;

    CORVAN_DECLARED(TListBox, lbFields);

    // Enter with an item chosen confirms, Esc cancels; a double click on an item confirms.
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void lbFieldsDblClick(TObject *Sender);
};

// Fields: rows [field name, caption]; an item shows the caption, else the name, else "n/a". True when the user
// chose one (FieldName: its name); False without a list or when cancelled (a failure is logged).
STEMWERK_API bool SelectField(QString &FieldName, const Variant &Fields);
// Fill fills the dialog's list box; True when the user confirmed. The chosen name is not given back.
STEMWERK_API bool SelectField(QString &FieldName, const std::function<void(TListBox *)> &Fill);
