// TfeDocBankServiceSettings (3740): where the bank-service e-document provider's files go, a local folder or an
// FTP server; kept in the client ini's section "TBSeDocument" (Location, LocalDirectory or Address, UserName,
// Password (Base64, code 4196) and Port), which the e-invoice screen reads when it delivers the documents.
#pragma once

#include "base/forms/Base.h"
#include "platform/rtl/StringList.h"

class TButton;
class TEdit;
class TPanel;
class TRadioGroup;
class TSpinEdit;

class STEMWERK_API TfeDocBankServiceSettings : public TfBase {
public:
    using TfBase::TfBase;
    static constexpr int kFormId = 3740;

    CORVAN_DECLARED(TRadioGroup, rgOption);
    CORVAN_DECLARED(TPanel, pLocalDirectory);
    CORVAN_DECLARED(TEdit, edtLocalDir);
    CORVAN_DECLARED(TButton, btnGetFilePath);
    CORVAN_DECLARED(TButton, btnOkLocal);
    CORVAN_DECLARED(TButton, btnCancelLocal);
    CORVAN_DECLARED(TPanel, pFTP);
    CORVAN_DECLARED(TEdit, edFtpAddress);
    CORVAN_DECLARED(TEdit, edFtpUserName);
    CORVAN_DECLARED(TEdit, edFtpPass);
    CORVAN_DECLARED(TSpinEdit, edPort);
    CORVAN_DECLARED(TButton, btnTest);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);

    void FormCreate(TObject *Sender) override;
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    virtual void rgOptionClick(TObject *Sender);
    virtual void btnGetFilePathClick(TObject *Sender);
    virtual void btnOkClick(TObject *Sender);
    virtual void btnCancelClick(TObject *Sender);
    virtual void btnTestClick(TObject *Sender);

    TStringList slTemp;
};
