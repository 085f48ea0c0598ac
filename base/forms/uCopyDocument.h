// TfCopyDocument: the window through which a user fills the edit screen in front of them from another document.
// The user picks a copy template (the list 2110 of the templates whose target is this screen, or bidirectional
// ones whose source it is), then a document of the template's selector screen (its source screen when it names
// none), and confirms: the edit screen that opened the window (its owner) copies the document through its
// ProcessCopyData. The screen's action "Зареди запис от друга фрома" opens it; it is modeless (an MDI child of an
// MDI main window) and frees itself when closed.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/ui/Forms.h"

class TAdvPanel;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;

class STEMWERK_API TfCopyDocument : public TForm, public TScreenDeclared, public IUsingSelectorIntf {
public:
    explicit TfCopyDocument(TComponent *AOwner);
    TfCopyDocument(TComponent *AOwner, bool showForm);
    void AfterConstruction() override;

    CORVAN_DECLARED(TAdvPanel, AdvPanel1);
    CORVAN_DECLARED(TButton, btnOK);
    CORVAN_DECLARED(TButton, btnCancel);
    CORVAN_DECLARED(TButton, btnHelp);
    CORVAN_DECLARED(TGroupBox, gbxFilter);
    CORVAN_DECLARED(TLabel, lbCopyTemplate);
    CORVAN_DECLARED(TLabel, lbDocument);
    CORVAN_DECLARED(TComboBox, cbCopyTemplate);
    CORVAN_DECLARED(TComboBox, cbDocument);
    CORVAN_DECLARED(TCheckBox, cbxCopyOnlyLines);

    QString pblMasterId;    // the chosen copy template
    QString pblDocId;       // the chosen source document
    int pblSrcFormId = 0;   // the template's source screen
    int pblTrgFormId = 0;   // the screen to be filled (set by the opener)

    // Shows the window modeless, as an MDI child when the main window is an MDI frame.
    virtual void DoShowForm();

    // The two selectors hand back the chosen row here, its values in the order of the selector's fields; False.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;

    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void btnOKClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void cbCopyTemplateDropDown(TObject *Sender);
    virtual void cbDocumentDropDown(TObject *Sender);

    // The screen the documents are chosen from: 0 until a template is chosen.
    int SelectorFormId() const { return pblSelectorFormId; }

private:
    int pblSelectorFormId = 0;
    int m_showOnCreate = -1;   // the visibility the second constructor asked for; -1: none
};
