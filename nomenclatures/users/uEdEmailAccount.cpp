/*
 * Edits one mail account on a single page and encodes the password as it enters the record.
 * FormCreate masks the editor, AttachDynamicEvents hooks PasswordOnChange to the master's Password
 * field, and PasswordOnChange replaces the typed text with its encoded form. prvInPasswordChange
 * keeps that replacement from being encoded again.
 */
#include "nomenclatures/users/uEdEmailAccount.h"

#include "nomenclatures/users/UserPassword.h"

#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"

CORVAN_SCREEN(TfEdEmailAccount, R"~(
set self Width=560 Height=360
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Данни за профила"
field Host "Хост" edit Width=300
field Account_Id "EMail" edit Width=300
field Password "Парола" edit Width=300
field Description "Описание" edit Width=300
)~");

using users::ErrorText;

// Defined here, so the class's type information lives in the package.
TfEdEmailAccount::~TfEdEmailAccount() = default;

void TfEdEmailAccount::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    const TFieldLine *line = FieldLine(QStringLiteral("Password"));
    if (auto *edit = line ? dynamic_cast<TDBEdit *>(line->Editor) : nullptr) edit->SetPasswordChar(QChar(u'*'));
}

void TfEdEmailAccount::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    try {
        // The handler belongs to the master's password field, so a call for another data set, or
        // for none, attaches nothing here.
        if (!DS || DS != cdsMaster.get()) return;
        if (TField *password = DS->FindField(QStringLiteral("Password")))
            password->OnChange = TFieldNotifyEvent(this, &TfEdEmailAccount::PasswordOnChange);
    } catch (const std::exception &e) {
        TELException(ErrorText(e), "TfEdEmailAccount.AttachDynamicEvents");
    }
}

void TfEdEmailAccount::PasswordOnChange(TField *Sender)
{
    if (prvInPasswordChange || !Sender) return;
    // Raised before the write, because SetAsString fires OnChange again: without the flag the
    // encoded text would be encoded once more, and so on without end.
    prvInPasswordChange = true;
    try {
        // The nested change the replacement makes comes back here and is passed over.
        Sender->SetAsString(StrEncode(Sender->AsString(), c_FormatUU));
    } catch (const std::exception &e) {
        TELException(ErrorText(e), "TfEdEmailAccount.PasswordOnChange");
    }
    prvInPasswordChange = false;
}
