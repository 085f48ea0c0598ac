// "Смяна на парола" (FormID 10860): the change of a user's login password. A registered dialog that answers
// IBaseCommonIntf itself; the caller hands the user's stored digest as the first default value ("LoginPass") and
// the user's id in the result variant. The server never hands digests out, so the stored digest is normally
// empty: the old password is then asked and the server checks it (ChangePassword's OldPass). The old password
// is not asked of SYSADMIN nor of a user whose stored digest is that of the empty text. Passwords travel and are
// compared only as lowercase hexadecimal MD5 digests (TDM::GetMD5String).
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/uCorvanIntf.h"

class TButton;
class TEdit;
class TLabel;
class TPanel;

class STEMWERK_API TfChangePass : public TForm, public TScreenDeclared, public IBaseCommonIntf {
public:
    explicit TfChangePass(TComponent *AOwner);
    ~TfChangePass() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pChangePass);
    CORVAN_DECLARED(TPanel, Panel1);
    CORVAN_DECLARED(TLabel, lbOldPass);
    CORVAN_DECLARED(TLabel, Label2);
    CORVAN_DECLARED(TLabel, Label3);
    CORVAN_DECLARED(TEdit, ebxOldPass);
    CORVAN_DECLARED(TEdit, ebxNewPass);
    CORVAN_DECLARED(TEdit, ebxConfirmPass);
    CORVAN_DECLARED(TButton, btnOk);
    CORVAN_DECLARED(TButton, btnCancel);

    // After a successful change: the new password as typed, trimmed.
    QString pblNewPass;
    // The user's stored digest as the caller handed it (empty when unknown).
    QString pblOldPass;
    TRecFormRights pblFormRights;
    int pblFormId = 0;
    QString pblFormCaption;
    TDialogParams pblDialogParams;
    // The server's answer to the last ChangePassword (0 stored, -2 wrong old password, else refused).
    int pblServerAnswer = -1;

    // Shown modeless for the FormID; 0. Raises the refusal without the read right.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption) override;
    // Shown modally for the user whose id ResultValues holds; the modal result. Raises the refusal without the
    // read right and fails before showing for a FormID the catalogue lacks.
    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const TDialogParams &DialogParams,
                            Variant *ResultValues) override;
    void SetFormRights(int inForm_ID, bool SetFullIfNotDefined) override;
    bool CheckFormID(const QString &inID) override { return inID == ID; }
    bool CheckQueryFormID(int) override { return false; }

    // The user whose password is changed.
    const QString &UserId() const { return prvUserId; }
    // Whether the old password is asked: not for SYSADMIN (exactly so written) nor for a stored digest of the
    // empty text.
    bool AsksOldPassword() const;

    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    // The checks and the change; a failure is logged, shown in an error box and keeps the dialog open.
    virtual void btnOkClick(TObject *Sender);
    // Sends the digest of Text (as it stands, not trimmed) for the user, with the digest of the typed old
    // password (of the empty text when the field is disabled); true when the server stored it.
    bool ChangeUserPassword(const QString &Text);

private:
    QString prvUserId;
    QString ID;
};
