/*
 * Shows a single record of mail settings as a card and encodes its password whenever that field
 * changes. The screen text creates the controls and binds them to dsMaster, and FormCreate masks
 * the password edit. AttachDynamicEvents hooks UserPasswordOnChange onto the master's field; as
 * that handler writes to the field that called it, prvLocked guards against re-entry.
 * CheckDataModification and acDeleteRecordExecute hold the data to one record that can be changed
 * but not deleted from here.
 */
#include "base/formbases/uEdQuillasetOptions.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

using namespace base_helpers;

CORVAN_SCREEN(TfEdQuillasetOptions, R"~(
set self Caption="Настройки за автоматично изпращане на EMail" Width=520 Height=330
object Image2: TImage in tsMainData Left=8 Top=8 Width=32 Height=32
object Label3: TLabel in tsMainData Caption="Настройки" Left=48 Top=8 Width=200 Height=15
object mxFlatBevel1: TBevel in tsMainData Left=48 Top=26 Width=440 Height=2
object Label5: TLabel in tsMainData Caption="Настройки за автоматично изпращане на EMail." Left=48 Top=32 Width=440 \
    Height=15
object lblHost: TLabel in tsMainData Caption="Хост" Left=16 Top=64 Width=100 Height=15
object dbeHost: TDBEdit in tsMainData DataSource=dsMaster DataField=MailHost Left=120 Top=60 Width=360 Height=23 \
    ReadOnly=true
object lblMailFrom: TLabel in tsMainData Caption="Потребител" Left=16 Top=94 Width=100 Height=15
object dbeMailFrom: TDBEdit in tsMainData DataSource=dsMaster DataField=MailFrom Left=120 Top=90 Width=360 \
    Height=23 ReadOnly=true
object lblPassword: TLabel in tsMainData Caption="Парола" Left=16 Top=124 Width=100 Height=15
object dbePassword: TDBEdit in tsMainData DataSource=dsMaster DataField=MailFromPassword Left=120 Top=120 \
    Width=360 Height=23 ReadOnly=true
object lblMailTo: TLabel in tsMainData Caption="До" Left=16 Top=154 Width=100 Height=15
object dbeMailTo: TDBEdit in tsMainData DataSource=dsMaster DataField=MailTo Left=120 Top=150 Width=360 Height=23 \
    ReadOnly=true
object lblPort: TLabel in tsMainData Caption="Порт" Left=16 Top=184 Width=100 Height=15
object dbePort: TDBEdit in tsMainData DataSource=dsMaster DataField=SMTPPort Left=120 Top=180 Width=100 Height=23 \
    ReadOnly=true
)~",
              {SCREEN_HANDLER(TfEdQuillasetOptions, FormCreate),
               SCREEN_HANDLER(TfEdQuillasetOptions, acDeleteRecordExecute)});

void TfEdQuillasetOptions::FormCreate(TObject *Sender)
{
    // The inherited step stands outside the try, so its exceptions reach the caller, while a
    // failure to set the mask is only logged. The mask affects what the edit draws, not the
    // field's text.
    TfBaseEditMaster::FormCreate(Sender);
    try {
        dbePassword->SetPasswordChar(QChar(u'*'));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdQuillasetOptions.FormCreate");
    }
}

void TfEdQuillasetOptions::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    try {
        // Other datasets get only the inherited step. The field name below must match the
        // DataField of dbePassword: FindField gives null for an unknown name, and the password
        // would then be stored as typed.
        if (!DS || DS != cdsMaster.get()) return;
        if (TField *password = DS->FindField(QStringLiteral("MailFromPassword")))
            password->OnChange = TFieldNotifyEvent(this, &TfEdQuillasetOptions::UserPasswordOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdQuillasetOptions.AttachDynamicEvents");
    }
}

bool TfEdQuillasetOptions::CheckDataModification(bool CheckEdit, bool, bool CheckInsert)
{
    // Edit is tested first, so a call with both edit and insert set gives true whatever the record
    // count. A call for a delete alone falls through to false.
    if (CheckEdit) return true;
    // One set of settings: a first record may be made, a second never (the record being inserted is not counted).
    if (CheckInsert) return cdsMaster && cdsMaster->RecordCount() == 0;
    return false;
}

void TfEdQuillasetOptions::acDeleteRecordExecute(TObject *)
{
    // Throws without calling the inherited method, so no inherited delete step runs.
    throw Exception(RightMessage("err_DeleteNotAllowed", QStringLiteral("Нямате право да изтривате в екран %s.")));
}

void TfEdQuillasetOptions::UserPasswordOnChange(TField *Field)
{
    if (prvLocked || !Field) return;
    // Set before the assignment because writing the field raises OnChange again. Without it the
    // encoded text would be encoded again, and so on without end.
    prvLocked = true;
    try {
        // The nested change the replacement makes comes back here and is passed over.
        Field->SetAsString(StrEncode(Field->AsString(), 21845));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdQuillasetOptions.UserPasswordOnChange");
    }
    // Reached after a caught exception too, so one failed encoding does not switch the handler off
    // for later changes.
    prvLocked = false;
}
