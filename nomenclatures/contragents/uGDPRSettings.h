// The company's personal-data settings (FormID 414): the kinds of personal data it collects, the storage period and
// kind of consent for new natural persons, the names shown for withheld and forgotten names, the purposes of
// collecting (the lines), and the commands that make the server forget one kind of personal data of all natural
// persons, or all of it (off without the screen's edit right).
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/forms/BaseEditMasterDetail.h"

class LEXICOR_API TfGDPRSettings : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void cdsDetailAfterInsert(TDataSet *DataSet) override;
    // Kinds: 0 name, 1 personal number, 2 address, 3 telephones, 4 e-mail, 5 bank account, 6 IP addresses, 100 all.
    virtual void ForgetData(int Kind);
    virtual void btnForgetNameClick(TObject *Sender);
    virtual void btnForgetEGNClick(TObject *Sender);
    virtual void btnForgetAddressClick(TObject *Sender);
    virtual void btnForgetPhoneClick(TObject *Sender);
    virtual void btnForgetEMailClick(TObject *Sender);
    virtual void btnForgetBankAccountClick(TObject *Sender);
    virtual void btnForgetIPClick(TObject *Sender);
    virtual void btnForgetAllDataClick(TObject *Sender);

private:
    void FitForgetPage();
};
