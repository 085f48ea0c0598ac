// The report status window: a label the report system writes its progress into while the pages are made, and one
// button that stops the report or, once the report is done and the system waits for the user, closes the window.
// The data module's status hook creates, shows and frees it.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/Forms.h"

class TButton;
class TLabel;
class TRvSystem;

class STEMWERK_API TfPrintStatus : public TForm, public TScreenDeclared {
public:
    explicit TfPrintStatus(TComponent *AOwner);
    void AfterConstruction() override;

    TRvSystem *ReportSystem = nullptr;
    bool FormClosed = false;
    CORVAN_DECLARED(TLabel, StatusLabel);
    CORVAN_DECLARED(TButton, CancelButton);

    // The button's second role: "Ok" with the modal result OK, a click then only closes.
    void SwitchToOk(const QString &Caption);

    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void CancelButtonClick(TObject *Sender);
};
