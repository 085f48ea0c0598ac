/*
 * Prepares and sends reminders to customers, each row of the list having its own text. A stored
 * procedure on the server makes the suggestion for a period and a kind, and a refresh brings it
 * into cdsMaster. The user then marks rows, corrects texts and contacts, and saves. The two send
 * handlers walk the list and take only the marked rows, using the flags PhoneCurr and EmailCurr
 * that the change events keep in step with the contact fields. They share the cursor of cdsMaster
 * with the grid, so busy() freezes the screen around each run.
 */
#include "custom/sms/uBrSendSMSCustom.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "custom/sms/BulkMessages.h"
#include "custom/sms/uSmsGateway.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

// "object" lines create controls and "set" lines change existing ones: btnHelp gets the caption
// "Ред" and opens the marking menu. The menu items take their work from the three actions, so the
// handlers are bound to the actions only. The radio group has no items here; FormShow adds them.
static const TScreenDeclaration Declaration(
    typeid(TfBrSendSMSCustom), R"~(
set self Caption="Изпращане на SMS и e-Mail напомняния" Width=980 Height=560
set pTabHolder Height=124
set tsMaster Caption="Клиенти"
object lblFromDate: TLabel in TabSheet1 Caption="От дата" Left=8 Top=12 Width=60 Height=15
object dtpFromDate: TDateTimePicker in TabSheet1 Left=72 Top=8 Width=110 Height=23 TabOrder=0
object lblToDate: TLabel in TabSheet1 Caption="До дата" Left=8 Top=44 Width=60 Height=15
object dtpToDate: TDateTimePicker in TabSheet1 Left=72 Top=40 Width=110 Height=23 TabOrder=1
object rgTypeOfGenerate: TRadioGroup in TabSheet1 Caption="Генерирай по" Left=196 Top=2 Width=140 Height=66 TabOrder=2
object btnGenerateSuggestion: TAdvGlowButton in TabSheet1 Caption="Генерирай предложение" Left=350 Top=6 Width=180 Height=26 TabOrder=3
object btnSendSMS: TAdvGlowButton in TabSheet1 Caption="Изпрати     SMS " Left=350 Top=38 Width=130 Height=26 TabOrder=4
object btnSendMail: TAdvGlowButton in TabSheet1 Caption="Изпрати         e-Mail" Left=490 Top=38 Width=150 Height=26 TabOrder=5
set btnHelp Caption="Ред"
object acMarkAll: TAction in AcListBase Caption="Маркирай всичко"
object acUnmarkAll: TAction in AcListBase Caption="Отмаркирай всичко"
object acInverseMark: TAction in AcListBase Caption="Инверсно маркиране"
object pmMark: TPopupMenu
object miMarkAll: TMenuItem in pmMark Action=acMarkAll Caption="Маркирай всичко"
object miUnmarkAll: TMenuItem in pmMark Action=acUnmarkAll Caption="Отмаркирай всичко"
object miInverseMark: TMenuItem in pmMark Action=acInverseMark Caption="Инверсно маркиране"
on btnGenerateSuggestion.OnClick btnGenerateSuggestionClick
on btnSendSMS.OnClick btnSendSMSClick
on btnSendMail.OnClick btnSendMailClick
on acMarkAll.OnExecute acMarkAllExecute
on acUnmarkAll.OnExecute acUnmarkAllExecute
on acInverseMark.OnExecute acInverseMarkExecute
)~",
    {SCREEN_HANDLER(TfBrSendSMSCustom, btnGenerateSuggestionClick), SCREEN_HANDLER(TfBrSendSMSCustom, btnSendSMSClick),
     SCREEN_HANDLER(TfBrSendSMSCustom, btnSendMailClick), SCREEN_HANDLER(TfBrSendSMSCustom, acMarkAllExecute),
     SCREEN_HANDLER(TfBrSendSMSCustom, acUnmarkAllExecute), SCREEN_HANDLER(TfBrSendSMSCustom, acInverseMarkExecute)});

using tarvessa_bulk::FieldText;
using tarvessa_bulk::IsOne;

TfBrSendSMSCustom::~TfBrSendSMSCustom() = default;

void TfBrSendSMSCustom::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridFilter::AttachDynamicEvents(DS);
    // Only the master list carries the contact fields; for any other data set the base's work is
    // enough. A missing field simply gets no handler.
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("ContactPhone")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrSendSMSCustom::ContactPhoneOnChange);
    if (TField *f = DS->FindField(QStringLiteral("ContactEmail")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrSendSMSCustom::ContactEmailOnChange);
}

// Recomputes the flag that btnSendSMSClick reads, so a corrected number is taken into account
// without generating the list again. A number that IsMobileNumber rejects sets it to 0, and the
// row is then reported as not sent.
void TfBrSendSMSCustom::ContactPhoneOnChange(TField *Sender)
{
    if (TField *f = cdsMaster->FindField(QStringLiteral("PhoneCurr")))
        f->SetAsInteger(tarvessa_sms::IsMobileNumber(Sender->AsString()) ? 1 : 0);
}

// Any text that is not empty counts as an address here; only an emptied field takes the row out of
// the mailing.
void TfBrSendSMSCustom::ContactEmailOnChange(TField *Sender)
{
    if (TField *f = cdsMaster->FindField(QStringLiteral("EmailCurr")))
        f->SetAsInteger(Sender->AsString().isEmpty() ? 0 : 1);
}

void TfBrSendSMSCustom::FormShow(TObject *Sender)
{
    // Filled only while empty, so showing the form again neither doubles the items nor resets the
    // user's choice. The order matters: the item's index is sent to the stored procedure, 0 for
    // "ГТП" and 1 for "ГО".
    if (rgTypeOfGenerate && rgTypeOfGenerate->Items()->Count() == 0) {
        rgTypeOfGenerate->Items()->Add(QStringLiteral("ГТП"));
        rgTypeOfGenerate->Items()->Add(QStringLiteral("ГО"));
        rgTypeOfGenerate->SetItemIndex(0);
    }
    // The period starts a week ahead and ends two weeks ahead: shown on 1 March, it runs from 8 to
    // 15 March. It is set anew at each showing, before the base's FormShow runs.
    dtpFromDate->SetDate(Date() + 7);
    dtpToDate->SetDate(Date() + 14);
    TfBaseEditGridFilter::FormShow(Sender);
}

// Calls come in pairs: a handler that leaves without busy(false) would keep the grid frozen and
// both send buttons disabled.
void TfBrSendSMSCustom::busy(bool On)
{
    if (On) {
        Screen()->SetCursor(crHourGlass);
        cdsMaster->DisableControls();
    } else {
        cdsMaster->EnableControls();
        Screen()->SetCursor(crDefault);
    }
    btnSendSMS->SetEnabled(!On);
    btnSendMail->SetEnabled(!On);
}

void TfBrSendSMSCustom::btnHelpClick(TObject *)
{
    // The point (0, Height) is the button's lower left corner in its own coordinates; turned into
    // screen coordinates, it makes the menu drop down right under the button.
    const TPoint at = btnHelp->ClientToScreen(TPoint{0, btnHelp->Height()});
    pmMark->Popup(at.X, at.Y);
}

void TfBrSendSMSCustom::acMarkAllExecute(TObject *)
{
    // The number selects the operation: 0 here, 1 in acUnmarkAllExecute and 2 in
    // acInverseMarkExecute. The field "marked" is the one the send loops test.
    MarkRecords(cdsMaster, 0, QStringLiteral("marked"));
}

void TfBrSendSMSCustom::acUnmarkAllExecute(TObject *)
{
    MarkRecords(cdsMaster, 1, QStringLiteral("marked"));
}

void TfBrSendSMSCustom::acInverseMarkExecute(TObject *)
{
    MarkRecords(cdsMaster, 2, QStringLiteral("marked"));
}

void TfBrSendSMSCustom::btnGenerateSuggestionClick(TObject *)
{
    try {
        // The arguments go by position, so their order must match the procedure's. Dates travel as
        // yyyymmdd text, which does not depend on regional settings: 8 March ends in "0308". With
        // nothing selected ItemIndex is -1, and qMax turns it into 0, the first kind.
        const int result = DM->GetServerMethods()->ExecuteStoredProcedure(
            QStringLiteral("usp_GenerateCntrToSendSMS_Tarvessa"),
            VarArrayOf({Variant(LocalData.CompanyID),
                        Variant(FormatDateTime(QStringLiteral("yyyymmdd"), dtpFromDate->Date())),
                        Variant(FormatDateTime(QStringLiteral("yyyymmdd"), dtpToDate->Date())), Variant(LocalData.BGId),
                        Variant(LocalData.UserId), Variant(qMax(0, rgTypeOfGenerate->ItemIndex()))}));
        // A result other than 0 becomes an exception, so it is reported by the same catch as a
        // failed call, and the list is not refreshed.
        if (result != 0) throw Exception(QStringLiteral("Грешка при генериране!"));
        acRefresh->Execute();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendSMSCustom.btnGenerateSuggestionClick"));
    }
}

// Saves only if no row's SMSText has a Cyrillic letter; one such row holds back the whole save.
// Whatever the outcome, the second part then restores the view.
void TfBrSendSMSCustom::acSaveExecute(TObject *Sender)
{
    cdsMaster->DisableControls();
    Screen()->SetCursor(crHourGlass);
    try {
        // The layout is stored before anything moves, because DoLoadGridView at the end puts it
        // back after the list may have been read again.
        if (dbgMaster) DoSaveGridView(dbgMaster);
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        bool cyrillic = false;
        // The check has to move the cursor through all rows, so the user's place is remembered
        // first.
        const TBookmark at = cdsMaster->GetBookmark();
        cdsMaster->First();
        while (!cdsMaster->Eof() && !cyrillic) {
            // The cursor does not advance past an offending row. If the third row is the first
            // with Cyrillic, the loop ends standing on it, and the user sees the row to correct.
            cyrillic = tarvessa_sms::HasCyrillic(FieldText(cdsMaster, "SMSText"));
            if (!cyrillic) cdsMaster->Next();
        }
        // Only a passed check returns to the remembered place; an empty bookmark means there is no
        // place to return to.
        if (!cyrillic && !at.IsEmpty()) cdsMaster->GotoBookmark(at);
        if (cyrillic) {
            // The grid is switched on for the time of the box, so that it can show the refused
            // row, and off again afterwards to match the EnableControls below.
            cdsMaster->EnableControls();
            Screen()->SetCursor(crDefault);
            MessageDlgEx(
                QStringLiteral("Грешка при изпращане на SMS !\r\nНе са разрешени знаци на кирилица в текста на "
                               "SMS-а!"),
                mtError, MsgButtons({mbOK}), 0);
            cdsMaster->DisableControls();
        } else {
            TfBaseEditGridFilter::acSaveExecute(Sender);
        }
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendSMSCustom.acSaveExecute"));
    }
    // Saved or refused, the whole list is shown again (the filter removed) in the layout the user left. The filter
    // stays while changes wait (the refused save): removing it would read the list again over them.
    try {
        cdsMaster->EnableControls();
        // Both conditions are needed: ChangeCount covers posted changes, while the state covers a
        // record still open for editing.
        if (cdsMaster->ChangeCount() == 0 && cdsMaster->State() == dsBrowse) acRemoveFilterExecute(this);
        cdsMaster->DisableControls();
        if (dbgMaster) DoLoadGridView(dbgMaster);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendSMSCustom.acSaveExecute"));
    }
    cdsMaster->EnableControls();
    Screen()->SetCursor(crDefault);
}

void TfBrSendSMSCustom::btnSendSMSClick(TObject *)
{
    busy(true);
    QString report;
    bool stopped = false;
    try {
        // An open edit is posted before the walk, so the loop reads the corrected values and flags
        // of that record too.
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            // Unmarked rows are passed over without an entry in the report.
            if (IsOne(cdsMaster, "marked")) {
                const QString person = FieldText(cdsMaster, "ContactPerson");
                if (IsOne(cdsMaster, "PhoneCurr")) {
                    // Failure is assumed until the send says otherwise.
                    bool failed = true;
                    QString msg;
                    SendClientSMSBySMSPay(FieldText(cdsMaster, "ContactPhone"), FieldText(cdsMaster, "SMSText"),
                                          FieldText(cdsMaster, "Contragent_id"), failed, msg);
                    // The message "-1" stops the run for all remaining rows. The break, unlike a
                    // return, still passes through First() and busy(false) below; "stopped" then
                    // suppresses the report.
                    if (failed && msg == QLatin1String("-1")) {
                        stopped = true;
                        break;
                    }
                    if (!report.isEmpty()) report += QStringLiteral("\r\n");
                    // Any other failure puts its own text after the person's name and the loop
                    // continues: the entry reads "SMS: Изпратен" or "SMS: " with the reason.
                    report += person + QStringLiteral(" SMS: ") + (failed ? msg : QStringLiteral("Изпратен"));
                } else {
                    if (!report.isEmpty()) report += QStringLiteral("\r\n");
                    report += person + QStringLiteral(" SMS: Не ");
                }
            }
            cdsMaster->Next();
            // Called after each row, since the sending runs in the handler itself and a long list
            // would otherwise hold up the screen until the end.
            tarvessa_bulk::KeepResponsive();
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        busy(false);
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendSMSCustom.btnSendSMSClick"));
        return;
    }
    busy(false);
    if (stopped) return;
    // Each marked row adds an entry, so an empty report means that no row was marked.
    MessageDlgEx(report.isEmpty() ? QStringLiteral("Няма изпратени SMS-си!") : report, mtInformation,
                 MsgButtons({mbOK}), 0);
}

void TfBrSendSMSCustom::btnSendMailClick(TObject *)
{
    busy(true);
    QString report;
    try {
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        const tarvessa_bulk::TMailSetup setup = tarvessa_bulk::ReadMailSetup(false);
        // The message does not end the run. Every marked row then takes the "Не" branch and no
        // mail goes out.
        if (!setup.Complete)
            MessageDlgEx(QStringLiteral("Не са въведени настройки за изпращане на имейл!"), mtError, MsgButtons({mbOK}),
                         0);
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            if (IsOne(cdsMaster, "marked")) {
                if (!IsOne(cdsMaster, "EmailCurr") || !setup.Complete) {
                    report += QStringLiteral(" Имайл: Не;");
                } else {
                    if (!report.isEmpty()) report += QStringLiteral("\r\n");
                    report += FieldText(cdsMaster, "ContactPerson");
                    // The mail carries the row's own SMSText, the same text as the SMS, so a
                    // correction in the list applies to both ways of sending. The contragent's id
                    // goes along with the address.
                    const bool sent = tarvessa_bulk::SendCustomerMail(
                        setup, QStringLiteral("ГТП"), FieldText(cdsMaster, "SMSText"),
                        FieldText(cdsMaster, "ContactEmail"), FieldText(cdsMaster, "Contragent_id"));
                    // A failed mail is noted against the person and the next row follows; unlike
                    // in the SMS loop, no result stops the run early.
                    report += sent ? QStringLiteral(" Имайл: Да;") : QStringLiteral(" Имайл: Грешка при изпращане;");
                }
            }
            cdsMaster->Next();
            tarvessa_bulk::KeepResponsive();
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        // The screen is released before the error is reported, and the return skips the
        // busy(false) and the report below.
        busy(false);
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendSMSCustom.btnSendMailClick"));
        return;
    }
    busy(false);
    MessageDlgEx(report.isEmpty() ? QStringLiteral("Няма изпратени eMail-и!") : report, mtInformation,
                 MsgButtons({mbOK}), 0);
}

static void Initialization()
{
    RegisterFormClass<TfBrSendSMSCustom>();
}
// Its construction passes Initialization on under the unit's name; without this object the form
// class would not be registered here.
static const TUnitSection unit("uBrSendSMSCustom", Initialization);
