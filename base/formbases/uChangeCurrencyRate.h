// "Промяна на валутен курс": shows a currency and lets the user type its rate. The caller creates it, fills
// eCurrency and eFixing, shows it modally and on OK reads eFixing as a decimal number; the dialog checks nothing
// of what was typed. Enter gives OK anywhere in it, Escape in the rate field Cancel.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/Forms.h"

class TAdvOfficePager;
class TBevel;
class TButton;
class TEdit;
class TLabel;
class TPanel;
class TTabSheet;

class STEMWERK_API TfChangeCurrencyRate : public TForm, public TScreenDeclared {
public:
    explicit TfChangeCurrencyRate(TComponent *AOwner);
    ~TfChangeCurrencyRate() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pMain);
    CORVAN_DECLARED(TAdvOfficePager, pcCuurencyRate);
    CORVAN_DECLARED(TTabSheet, tsMainData);
    CORVAN_DECLARED(TLabel, Label21);
    CORVAN_DECLARED(TBevel, mxFlatBevel1);
    CORVAN_DECLARED(TLabel, Label1);
    CORVAN_DECLARED(TEdit, eCurrency);
    CORVAN_DECLARED(TLabel, Label6);
    CORVAN_DECLARED(TEdit, eFixing);
    CORVAN_DECLARED(TButton, btnOK);
    CORVAN_DECLARED(TButton, btnCancel);

    virtual void btnOKClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void eFixingKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void FormShow(TObject *Sender);
};
