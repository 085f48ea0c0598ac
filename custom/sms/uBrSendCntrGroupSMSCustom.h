// TfBrSendCntrGroupSMSCustom (unit uBrSendCntrGroupSMSCustom): one message typed by the user (mCntrSMStext), sent
// by SMS or e-mail to every customer of the filtered list (a customer group). A text with a Cyrillic letter is
// refused for SMS; nothing is sent while the list has unsaved changes or the text is empty. Mails get four line
// breaks and the company's closing text (_UnsolicitedMailText) after the message. One summary box afterwards.
// A number or address corrected in the list and saved is used for this sending and not written back.
#pragma once

#include "base/formbases/BaseEditGridFilter.h"
#include "custom/BespokanExport.h"

class TAdvGlowButton;
class TField;
class TMemo;

class BESPOKAN_API TfBrSendCntrGroupSMSCustom : public TfBaseEditGridFilter {
public:
    using TfBaseEditGridFilter::TfBaseEditGridFilter;
    ~TfBrSendCntrGroupSMSCustom() override;

    CORVAN_DECLARED(TMemo, mCntrSMStext);
    CORVAN_DECLARED(TAdvGlowButton, btnSendSMS);
    CORVAN_DECLARED(TAdvGlowButton, btnSendEMail);

    // Virtual operations added, in this order.
    virtual void ContactPhoneOnChange(TField *Sender);
    virtual void ContacteMailOnChange(TField *Sender);

    void AttachDynamicEvents(TDataSet *DS) override;
    // The list's numbers and addresses are corrected for this sending only: the save keeps the corrections in the
    // list and writes nothing to the customers (the list has no table of its own).
    void acSaveExecute(TObject *Sender) override;
    virtual void btnSendSMSClick(TObject *Sender);
    virtual void btnSendEMailClick(TObject *Sender);

private:
    void busy(bool On);
    // The two-line refusal while the list has unsaved changes, or the empty-text message; true when one was shown.
    bool refused();
};
