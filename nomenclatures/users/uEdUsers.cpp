/*
 * Edits a user with two detail sets, the rights groups and the mail accounts, and guards the
 * SYSADMIN record on the way. Copying and saving work together through prvCopiedFrom:
 * acCopyNewExecute names the source user, acSaveExecute hands it to GiveBusinessGroups once the
 * new record is written, and cdsMasterAfterInsert clears it for a fresh insert. The state handlers
 * cancel an edit of SYSADMIN begun by someone else. The password button saves first when something
 * is unsaved and reads pblSuccessSave to learn whether that worked.
 */
#include "nomenclatures/users/uEdUsers.h"

#include "nomenclatures/users/UserPassword.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/connection/uFingerPrintScanners.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

CORVAN_SCREEN(TfEdUsers, R"~(
set self Width=760 Height=620
dataset cdsMaster
tab pcMaster tsMainData "Основни"
field Id "Потреб. име" edit
field Employee_Id "Код служител" edit
field N_Employee_Name "Служител" edit Width=280
field Is_Active "Активен" check
field ContrCheckAction "Проверка при прод." combo
field AuthenticationType "Вход чрез" combo
field N_Resource_Description "Ресурс" selector Width=280
object pnlUserButtons: TPanel in tsMainData Align=alBottom Height=40
object btnPass: TButton in pnlUserButtons Caption="Парола" Left=8 Top=8 Width=120 Height=24
object btnFingerPrint: TButton in pnlUserButtons Caption="Регистриране на пръстов отпечатък" Left=136 Top=8 \
    Width=260 Height=24
on btnPass.OnClick btnPassClick
on btnFingerPrint.OnClick btnFingerPrintClick
tab pcMaster tsOther "Други"
field CommentSecurityLevel "Ниво на сигурност:" combo
field SessionCount "Брой сесии" number
field FiscalBonMultiplePrint "Повторен печат на ФБ" check
field SelectPrintForm "Избор на печатна форма" check
field ShowChangeForm "Показвай форма за ресто" check
field CheckDocumentDate "Проверка дата на документ при осч." check
field AllowOverMaxDiscount "Отстъпка продажби над максимума" check
field FullSearch "Пълно търсене" check
field AlertNotifications "Показване на нови напомняния" check
field CanChangeCheckedDocument "Редакция на проверени документи" check
field ShowOnlyServerErrors "Само отрицателни съобщ. от сървъра" check
field ConfirmPostingDoc "Потвърждение при осчетоводяване" check
tab pcMaster tsRights "Права"
section "Трансфери"
field TrShipRecRights "Експедиране и получаване" check
section "Общи"
field AboveCreditLimit "Прод. над кр. лимит" check Hint="Продажба над кредирен лимит" ShowHint=true
field AboveExpireDebt "Прод. при проср. зад." check Hint="Продажба при просрочени задължения" ShowHint=true
field BelowUnitCost "Прод под себест." check Hint="Продажба под себестойност" ShowHint=true
field is_Cashier "Касиер" check
set pDetailPanel Caption="Права"
tab pDetailHolder pEmailPanel "Email профили"
object cdsEmailAccounts: TIncClientDataSet
object dsEmailAccounts: TDataSource DataSet=cdsEmailAccounts
object dbgEmailAccounts: TwwDBGrid in pEmailPanel Align=alClient DataSource=dsEmailAccounts ReadOnly=true
on dsEmailAccounts.OnStateChange dsDetailStateChange
on cdsEmailAccounts.AfterOpen cdsEmailAccountsAfterOpen
)~",
              {SCREEN_HANDLER(TfEdUsers, btnPassClick), SCREEN_HANDLER(TfEdUsers, btnFingerPrintClick),
               SCREEN_HANDLER(TfEdUsers, cdsEmailAccountsAfterOpen)});

using users::ErrorText;

// Defined here, so the class's type information lives in the package.
TfEdUsers::~TfEdUsers() = default;

void TfEdUsers::FormCreate(TObject *Sender)
{
    TfBaseEditMasterDetail::FormCreate(Sender);
    // Both pages hold the rows of the master's user.
    pblMasterField = QStringLiteral("User_Id");
}

void TfEdUsers::FormShow(TObject *Sender)
{
    TfBaseEditMasterDetail::FormShow(Sender);
    // Set after the base's FormShow, so the rights grid ends up editable in place whatever the
    // base set there.
    dbgDetail->SetReadOnly(false);
}

void TfEdUsers::SetCopyInfo(TCopyInfoSet &lcCopyInfo)
{
    TfBaseEditMasterDetail::SetCopyInfo(lcCopyInfo);
    // The rights groups go with the copy, every row; the e-mail accounts stay the user's own.
    lcCopyInfo.append(TCopyInfo{cdsDetail, true, QString()});
}

void TfEdUsers::acCopyNewExecute(TObject *Sender)
{
    QString code;
    if (!InputQuery(QStringLiteral("Нов потребител"), QStringLiteral("Моля въведете код на новия потребителя:"), code))
        return;
    code = code.trimmed();
    if (code.isEmpty()) return;
    // The length of the defaults before this copy; the two entries added below are the ones past
    // it.
    const int kept = int(pblDefaultValues.size());
    TDefaultValue master;
    master.FieldName = QStringLiteral("ID");
    master.Value = Variant(code);
    // Index 0 is the user record and index 1 the rights groups: both get the new code, so the
    // copied group rows belong to the new user and not to the source.
    master.CdsIndex = 0;
    TDefaultValue rights;
    rights.FieldName = QStringLiteral("User_ID");
    rights.Value = Variant(code);
    rights.CdsIndex = 1;
    pblDefaultValues.append(master);
    pblDefaultValues.append(rights);
    // Trims the list back to its old length on each way out, an exception included: with 2
    // defaults before the copy it grows to 4 and returns to 2. Left in the list, the code would
    // still be among the defaults for later new records.
    struct TDrop {
        TDefaultValues &Values;
        int Kept;
        ~TDrop()
        {
            while (Values.size() > Kept) Values.removeLast();
        }
    } drop{pblDefaultValues, kept};
    // Read before the base makes the copy, since afterwards the current record is the new user.
    const QString source = cdsMaster->Active() && !cdsMaster->IsEmpty()
        ? cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()
        : QString();
    TfBaseEditMasterDetail::acCopyNewExecute(Sender);
    // Set after the base call, because the insert inside it runs cdsMasterAfterInsert, which
    // clears the field. If no insert came of it, no source is noted.
    if (cdsMaster->State() == dsInsert) prvCopiedFrom = source;
}

bool TfEdUsers::GiveBusinessGroups(const QString &User, const QString &Source)
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // A missing connection gives false just as a refusal does, and the caller then warns that
        // the user cannot log in.
        if (!server) return false;
        // The server's routine acts for the session's own user in its company, with the users' insert right.
        const Variant args = VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.UserId), Variant(User),
                                         Variant(Source), Variant(LocalData.BGId)});
        // The arguments go by position (company, acting user, new user, source user, current
        // group), so their order must stay that of the routine; 0 means success.
        return server->ExecuteStoredProcedure(QStringLiteral("usp_NewUserBusinessGroups"), args) == 0;
    } catch (const std::exception &e) {
        TELException(ErrorText(e), "TfEdUsers.GiveBusinessGroups");
        return false;
    }
}

void TfEdUsers::acEditRecordExecute(TObject *Sender)
{
    users::CheckSysAdmin(cdsMaster.get());
    TfBaseEditMasterDetail::acEditRecordExecute(Sender);
}

void TfEdUsers::acSaveExecute(TObject *Sender)
{
    // The state and the source are taken before the save, which moves a new record out of insert.
    const bool inserting = cdsMaster->Active() && cdsMaster->State() == dsInsert;
    const QString source = prvCopiedFrom;
    // Lowered first, so that a success left from an earlier save is not read as this one's.
    pblSuccessSave = false;
    TfBaseEditMasterDetail::acSaveExecute(Sender);
    if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // After a failed save prvCopiedFrom is not cleared here, so a second try still knows whose
    // groups to give.
    if (inserting && pblSuccessSave) {
        // The new user's business groups, without which he cannot log in.
        prvCopiedFrom.clear();
        const QString user = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
        if (!GiveBusinessGroups(user, source))
            MessageDlgEx(MessageTextOr(QStringLiteral("err_UserBusinessGroups"),
                                       QStringLiteral("Потребителят е записан, но не получи бизнес групи: не може да "
                                                      "влезе в системата. Обърнете се към системния администратор.")),
                         mtError, MsgButtons({mbOK}), HelpContext());
    }
    // The session options are touched only when the card is that of the session's own user; the
    // case of the name does not matter, so demo and DEMO are the same user.
    if (cdsMaster->FieldByName(QStringLiteral("Id"))->AsString().compare(LocalData.UserId, Qt::CaseInsensitive) != 0)
        return;
    // A field that is missing, or holds a value other than 1, counts as off.
    auto on = [this](const char *field) {
        TField *f = cdsMaster->FindField(QString::fromLatin1(field));
        return f && f->AsInteger() == 1;
    };
    LocalData.ShowChangeForm = on("ShowChangeForm");
    LocalData.SelectPrintForm = on("SelectPrintForm");
    LocalData.CheckDocumentDate = on("CheckDocumentDate");
}

void TfEdUsers::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsMasterAfterInsert(DataSet);
    prvCopiedFrom.clear();   // a copy as new names its source once the insert is made
    // A new user signs in with an empty password until one is set.
    if (TField *pass = DataSet->FindField(QStringLiteral("LoginPass"))) pass->SetAsString(TDM::GetMD5String(QString()));
}

void TfEdUsers::dsMasterStateChange(TObject *Sender)
{
    const TDataSetState state = cdsMaster->State();
    // The check sits on the change of state, so it does not depend on the edit action having
    // started the edit.
    if ((state == dsEdit || state == dsInsert) &&
        users::IsForeignSysAdmin(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())) {
        MessageDlgEx(users::EditSysAdminText(), mtError, MsgButtons({mbOK}), HelpContext());
        // The edit is undone, and the return keeps the base handler from acting on the refused
        // state.
        cdsMaster->Cancel();
        return;
    }
    TfBaseEditMasterDetail::dsMasterStateChange(Sender);
}

void TfEdUsers::dsDetailStateChange(TObject *Sender)
{
    TDataSet *rights = cdsDetail;
    // The screen text binds the mail accounts' source to this same handler; with that source as
    // sender the check is skipped and the base takes over. The rights data set itself is accepted
    // as sender too.
    if ((Sender == dsDetail.get() || Sender == rights) && (rights->State() == dsEdit || rights->State() == dsInsert)) {
        // The rows of the rights page belong to the card's user.
        TField *user = rights->FindField(QStringLiteral("User_Id"));
        if (user && users::IsForeignSysAdmin(user->AsString())) {
            MessageDlgEx(users::EditSysAdminText(), mtError, MsgButtons({mbOK}), HelpContext());
            rights->Cancel();
            return;
        }
    }
    TfBaseEditMasterDetail::dsDetailStateChange(Sender);
}

void TfEdUsers::cdsEmailAccountsAfterOpen(TDataSet *DataSet)
{
    TfBaseEditMasterDetail::cdsDetailAfterOpen(DataSet);
}

void TfEdUsers::btnPassClick(TObject *)
{
    // The password is stored for a user the server knows: a new user (a copy among them) and changes not saved yet
    // are saved first, so the password dialog neither fails on a user not written nor drops what was typed. When the
    // save fails, the card says that the password was not set, with the save's reason, and everything stays on it.
    if (cdsMaster->Active() &&
        (cdsMaster->State() == dsInsert || cdsMaster->State() == dsEdit || HasPendingChanges())) {
        users::CheckSysAdmin(cdsMaster.get());
        pblSuccessSave = false;
        // Flag and text are both reset, so that what is read after Execute comes from this save
        // and not from an earlier one.
        pblSaveError.clear();
        UpdateActionState();   // the save action follows the master's state
        acSave->Execute();
        // A record still in insert or edit counts as not saved, even when the flag says success.
        if (!pblSuccessSave || cdsMaster->State() == dsInsert || cdsMaster->State() == dsEdit) {
            QString text = MessageTextOr(QStringLiteral("err_PassUserNotSaved"),
                                         QStringLiteral("Паролата не е зададена: потребителят не е записан. Поправете "
                                                        "данните, запишете потребителя и задайте паролата отново."));
            if (!pblSaveError.isEmpty()) text += QStringLiteral("\r\n") + pblSaveError;
            MessageDlgEx(text, mtError, MsgButtons({mbOK}), HelpContext());
            return;
        }
    }
    users::ChangePassword(this, cdsMaster.get());
}

void TfEdUsers::btnFingerPrintClick(TObject *)
{
    // Without a reader the reader object says so itself and is not created.
    auto *reader = new TFPScannerNITGEN_FDU01A(this);
    // Declared before the check below, so the reader is freed on the early return, after a normal
    // run and when Enroll throws.
    struct TFree {
        TFPScannerNITGEN_FDU01A *R;
        ~TFree() { R->Free(); }
    } free{reader};
    if (!reader->SuccessCreated()) return;
    // The field is written in edit or insert state; a record already in one of them is not put
    // into edit again, and the print waits there for the card's save.
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    cdsMaster->FieldByName(QStringLiteral("FingerPrint"))->SetAsString(reader->Enroll());
}
