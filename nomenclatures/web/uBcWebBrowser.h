// The web browser screen (FormID 99): an address box whose address goes to the desktop's web browser ("GO"). A
// caller opens it with dialog parameters whose default value "GoToWebAddress" names the start address (the web
// reports of the print choice do); opened so, without one, it starts at the company's web report address.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseCommon.h"

class TButton;
class TEdit;
class TLabel;
class TPanel;
class TStatusBar;

class LEXICOR_API TfWebBrowser : public TfBaseCommon {
public:
    using TfBaseCommon::TfBaseCommon;
    ~TfWebBrowser() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pAddres);
    CORVAN_DECLARED(TEdit, edtAddress);
    CORVAN_DECLARED(TButton, btnGo);
    CORVAN_DECLARED(TLabel, lblPage);
    CORVAN_DECLARED(TStatusBar, sbMain);

    // Hands the address to the desktop's web browser; the window says what it opened, or why it could not.
    virtual void GoToAdress(const QString &address);

    // From the menu: a window of the main window's area, the focus in the empty address box.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;

    void FormShow(TObject *Sender) override;
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void btnGoClick(TObject *Sender);
};

namespace web_browser_detail {
// The window becomes a child of the main window's MDI area when there is one.
void MakeMdiChild(TForm *Form);
// Says an address that went to the desktop's browser (or the reason it did not) in the label and status bar.
void ShowOpened(TLabel *Label, TStatusBar *Status, const QString &Address, bool Opened, const QString &Error);
}   // namespace web_browser_detail
