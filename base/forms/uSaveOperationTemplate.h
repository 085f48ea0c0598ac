// TfSaveOperationTemplate: the small dialog in which the user names an operation template stored from an edit
// screen (TfBaseEdit::acSaveOperationTemplateExecute), and chooses to store only the lines of a screen with lines.
// The screen creates it as its owner, shows it modally and reads the name and the choice; the dialog frees itself
// when closed.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/Forms.h"

class TAdvPanel;
class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;

class STEMWERK_API TfSaveOperationTemplate : public TForm, public TScreenDeclared {
public:
    explicit TfSaveOperationTemplate(TComponent *AOwner);
    void AfterConstruction() override;

    CORVAN_DECLARED(TAdvPanel, pSaveOperationTemplate);
    CORVAN_DECLARED(TButton, btnOK);
    CORVAN_DECLARED(TButton, btnCancel);
    CORVAN_DECLARED(TButton, btnHelp);
    CORVAN_DECLARED(TGroupBox, gbxFilter);
    CORVAN_DECLARED(TLabel, lbTemplateName);
    CORVAN_DECLARED(TLabel, lbCopyOnlyLines);
    CORVAN_DECLARED(TEdit, edTemplateName);
    CORVAN_DECLARED(TCheckBox, cbxCopyOnlyLines);

    virtual void btnOKClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
};
