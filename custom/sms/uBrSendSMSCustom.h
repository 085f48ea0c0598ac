// TfBrSendSMSCustom (unit uBrSendSMSCustom): reminders to customers by SMS or e-mail. The server generates the
// user's list for a date window and a kind ("ГТП", the annual inspection, or "ГО", the liability insurance) with a
// ready text per customer (usp_GenerateCntrToSendSMS_Tarvessa); the user marks rows ("Ред": mark all, none,
// invert), may edit numbers, addresses and texts, saves, and sends the marked rows by SMS (SendClientSMSBySMSPay)
// or by e-mail (the company's SMTP account), one summary box afterwards. PhoneCurr and EmailCurr follow the edited
// phone and address. A save with a Cyrillic letter in any text is refused. Sending never changes the list.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"
#include "custom/BespokanExport.h"

class TAdvGlowButton;
class TField;
class TDateTimePicker;
class TLabel;
class TPopupMenu;
class TRadioGroup;

class BESPOKAN_API TfBrSendSMSCustom : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfBrSendSMSCustom() override;

    CORVAN_DECLARED(TLabel, lblFromDate);
    CORVAN_DECLARED(TDateTimePicker, dtpFromDate);
    CORVAN_DECLARED(TLabel, lblToDate);
    CORVAN_DECLARED(TDateTimePicker, dtpToDate);
    CORVAN_DECLARED(TRadioGroup, rgTypeOfGenerate);
    CORVAN_DECLARED(TAdvGlowButton, btnGenerateSuggestion);
    CORVAN_DECLARED(TAdvGlowButton, btnSendSMS);
    CORVAN_DECLARED(TAdvGlowButton, btnSendMail);
    CORVAN_DECLARED(TAction, acMarkAll);
    CORVAN_DECLARED(TAction, acUnmarkAll);
    CORVAN_DECLARED(TAction, acInverseMark);
    CORVAN_DECLARED(TPopupMenu, pmMark);

    // Virtual operations added, in this order.
    virtual void ContactPhoneOnChange(TField *Sender);
    virtual void ContactEmailOnChange(TField *Sender);

    void AttachDynamicEvents(TDataSet *DS) override;
    void FormShow(TObject *Sender) override;
    void acSaveExecute(TObject *Sender) override;
    void btnHelpClick(TObject *Sender) override;
    virtual void btnGenerateSuggestionClick(TObject *Sender);
    virtual void btnSendSMSClick(TObject *Sender);
    virtual void btnSendMailClick(TObject *Sender);
    virtual void acMarkAllExecute(TObject *Sender);
    virtual void acUnmarkAllExecute(TObject *Sender);
    virtual void acInverseMarkExecute(TObject *Sender);

private:
    // Controls disabled, hourglass and both send buttons off; the returned function puts them back.
    void busy(bool On);
};
