// TfPaintMixSettings (4300, "Настройки на бои"): where the paint-mixing driver finds its files, a local folder or
// an FTP server; kept in the client ini's section named by the paint-mix type (PMixLocation, PMixPath or
// PMixAddress, PMixUserName and PMixPassword Base64-encoded, PMixPort), which the driver reads (uPaintsMIX.h). OK
// stores the section and makes the driver again with it; the client settings dialog opens the screen.
#pragma once

#include "base/forms/Base.h"
#include "platform/rtl/StringList.h"
#include "service/AtelixExport.h"

class TButton;
class TEdit;
class TPanel;
class TRadioGroup;
class TSpinEdit;

class ATELIX_API TfPaintMixSettings : public TfBase {
public:
    using TfBase::TfBase;
    ~TfPaintMixSettings() override;
    static constexpr int kFormId = 4300;

    CORVAN_DECLARED(TRadioGroup, rgOption);
    CORVAN_DECLARED(TPanel, pLocalDirectory);
    CORVAN_DECLARED(TEdit, edtLocalDir);
    CORVAN_DECLARED(TButton, btnGetFilePath);
    CORVAN_DECLARED(TPanel, pFTP);
    CORVAN_DECLARED(TEdit, edFtpAddress);
    CORVAN_DECLARED(TEdit, edFtpUserName);
    CORVAN_DECLARED(TEdit, edFtpPass);
    CORVAN_DECLARED(TSpinEdit, edPort);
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
