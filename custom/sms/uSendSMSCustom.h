// TfSendSMSCustom (unit uSendSMSCustom): the dialog "Изпращане на СМС" in which the user checks a customer's mobile
// number and a text before it is sent through the company's gateway (SendClientSMSBySMSPay). The caller creates it
// with itself as owner, fills eSrvContr (the customer's name, shown only), ePhone, eSMSText and
// pbllcContragent_Id, shows it modally and reads the modal result: OK means the gateway accepted the message.
// Opened from the menu it is shown modeless, its customer chosen by "..." beside "Клиент", and it closes itself when
// the message was sent or cancelled.
//
// "&Изпрати" (or Enter in the text) refuses a text with Cyrillic letters, a number that is not 12 digits beginning
// with 3598 or 3599, and an empty text, each with its message and the dialog open; the phone box keeps only the
// digits typed into it. Escape in the text, or the cancel button, cancels.
#pragma once

#include "base/forms/BaseCommon.h"
#include "base/utils/uCorvanIntf.h"
#include "custom/BespokanExport.h"

class TAdvOfficePager;
class TBevel;
class TButton;
class TEdit;
class TLabel;
class TMemo;
class TPanel;
class TTabSheet;

class BESPOKAN_API TfSendSMSCustom : public TfBaseCommon, public IProcessRecordIntf {
public:
    explicit TfSendSMSCustom(TComponent *AOwner);
    ~TfSendSMSCustom() override;
    void AfterConstruction() override;
    // Opened from the menu: shown modeless, a window of the main window's frame.
    using TfBaseCommon::DoShowForm;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;

    CORVAN_DECLARED(TPanel, pMain);
    CORVAN_DECLARED(TAdvOfficePager, pcSMS);
    CORVAN_DECLARED(TTabSheet, tsSMS);
    CORVAN_DECLARED(TLabel, lblHeading);
    CORVAN_DECLARED(TBevel, bvHeading);
    CORVAN_DECLARED(TLabel, lblContragent);
    CORVAN_DECLARED(TEdit, eSrvContr);
    CORVAN_DECLARED(TButton, btnContragent);
    CORVAN_DECLARED(TLabel, lblPhone);
    CORVAN_DECLARED(TEdit, ePhone);
    CORVAN_DECLARED(TLabel, lblPhoneHint);
    CORVAN_DECLARED(TLabel, lblText);
    CORVAN_DECLARED(TMemo, eSMSText);
    CORVAN_DECLARED(TLabel, lblTextHint);
    CORVAN_DECLARED(TButton, btnSend);
    CORVAN_DECLARED(TButton, btnCancel);

    // The customer to whose CRM history the message is written.
    QString pbllcContragent_Id;

    virtual void btnSendClick(TObject *Sender);
    // Opened without a customer (from the menu): "..." chooses one from the contragents' list (410); its name and
    // phone number fill the dialog and the message goes to its history.
    virtual void btnContragentClick(TObject *Sender);
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption) override;
    virtual void btnCancelClick(TObject *Sender);
    virtual void ePhoneChange(TObject *Sender);
    virtual void eSMSTextKeyPress(TObject *Sender, QChar &Key);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);

private:
    // Sets the modal result; a dialog shown modeless closes itself instead.
    void finish(TModalResult Result);
};
