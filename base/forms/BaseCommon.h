// The roots of the windows that are not data screens: TfBaseCommon (dialogs, the about box, browser windows),
// which RequestForm drives through IBaseCommonIntf, and TfBaseDialog, the small modal dialog with a first page,
// OK, Cancel and Help, which writes its answers into the caller's result variant when it closes.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/uCorvanIntf.h"

class TAction;
class TActionList;
class TButton;
class TPageControl;
class TPanel;
class TTabSheet;

class STEMWERK_API TfBaseCommon : public TForm, public TScreenDeclared, public IBaseCommonIntf {
public:
    explicit TfBaseCommon(TComponent *AOwner);
    void AfterConstruction() override;

    TRecFormRights pblFormRights;
    int pblFormId = 0;
    QString pblFormCaption;
    bool pblAddToadvActiveWinTab = true;

    // Shown modeless for the FormID; 0.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    // Shown modally with the dialog parameters' border style and the catalogue's caption; the modal result.
    // Raises the refusal without the read right.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;
    void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) override;
    bool CheckFormID(const QString &inID) override { return inID == FID; }
    // The unique id this window got when it was created.
    QString InstanceId() const { return FID; }
    bool CheckQueryFormID(int inID) override { return inID == pblFormId; }

    // Handlers (virtual: a descendant's handler of the same name is the one its declaration binds).
    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormActivate(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormDestroy(TObject *Sender);

protected:
    // The refusal text of a missing right on the FormID.
    QString RightRefusal(int Form_Id) const;

private:
    QString FID;
};

class STEMWERK_API TfBaseDialog : public TfBaseCommon {
public:
    using TfBaseCommon::TfBaseCommon;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pBaseDialog);
    CORVAN_DECLARED(TPageControl, pconControls);
    CORVAN_DECLARED(TTabSheet, tsBaseSheet);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);
    CORVAN_DECLARED(TButton, btnHelp);
    CORVAN_DECLARED(TActionList, alBaseActions);
    CORVAN_DECLARED(TAction, acHelp);
    Variant *FResultValues = nullptr;

    using TfBaseCommon::DoShowForm;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;
    // Descendants write their answers into *FResultValues here; runs on every close.
    virtual void SetResultValues() {}
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void FormShow(TObject *Sender) override;
    virtual void acHelpExecute(TObject *Sender);
};
