// A pick list dropped down under an edit control of the calling screen: a borderless pop-up with a grid; the
// chosen row's cells go into controls of the caller named by the output map, and typing goes on in the edit
// control.
#pragma once

#include "base/forms/ChoiceDialog.h"

class TStringGrid;

class STEMWERK_API TfSelectGrid : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    void AfterConstruction() override;

    // Owner: the calling screen (it owns the pop-up and holds the output controls); Caller: the control the list
    // drops under; OutFields: rows [control name, grid column as text].
    static TfSelectGrid *Create2(TComponent *Owner, TComponent *Caller, const Variant &OutFields);

    CORVAN_DECLARED(TStringGrid, sgSelect);
    TComponent *AOwner = nullptr;
    Variant AOutFields;
    QString pblCallerName;
    Variant FValues;

    // Copies the chosen row into the output controls (edits and memos; others are skipped) and closes.
    void SelectRecord();
    // Sizes the pop-up to its columns and rows within the work area.
    void ResizeForm();

    void FormShow(TObject *Sender) override;
    virtual void FormDeactivate(TObject *Sender);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void sgSelectDblClick(TObject *Sender);
    virtual void sgSelectKeyPress(TObject *Sender, QChar &Key) {}
};

// The pop-up sizing shared with the small edit grid: width from the columns, height from the rows, kept within
// the work area of the screen.
STEMWERK_API void ResizeGridForm(TCustomForm *Form, TStringGrid *Grid);
