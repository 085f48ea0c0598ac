/*
 * Shows a filtered list of customers and sends one typed message to each of them by SMS or e-mail.
 * Edits of a phone or address recompute the flags PhoneCurr and EmailCurr, and the send loops read
 * these flags to decide who gets a message. Saving merges the edits into the local list, which
 * refused() requires before a sending may start. Both send handlers walk cdsMaster itself, so they
 * hold the screen busy during the walk, return to the first row and then show one report.
 */
#include "custom/sms/uBrSendCntrGroupSMSCustom.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "custom/sms/BulkMessages.h"
#include "custom/sms/uSmsGateway.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

// The "on" lines bind events to handlers by name, and each of those names also has its
// SCREEN_HANDLER entry below. The compiler does not look inside the string, so a renamed handler
// has to be changed in both places.
static const TScreenDeclaration Declaration(typeid(TfBrSendCntrGroupSMSCustom), R"~(
set self Caption="Съобщение до група клиенти" Width=900 Height=560
set pTabHolder Height=112
set tsMaster Caption="Клиенти"
object mCntrSMStext: TMemo in TabSheet1 Left=8 Top=6 Width=520 Height=68 TabOrder=0
object btnSendSMS: TAdvGlowButton in TabSheet1 Caption="Изпрати SMS" Left=540 Top=6 Width=130 Height=26 TabOrder=1
object btnSendEMail: TAdvGlowButton in TabSheet1 Caption="Изпрати e-Mail" Left=540 Top=38 Width=130 Height=26 TabOrder=2
on btnSendSMS.OnClick btnSendSMSClick
on btnSendEMail.OnClick btnSendEMailClick
)~",
                                            {SCREEN_HANDLER(TfBrSendCntrGroupSMSCustom, btnSendSMSClick),
                                             SCREEN_HANDLER(TfBrSendCntrGroupSMSCustom, btnSendEMailClick)});

using tarvessa_bulk::FieldText;
using tarvessa_bulk::IsOne;

TfBrSendCntrGroupSMSCustom::~TfBrSendCntrGroupSMSCustom() = default;

void TfBrSendCntrGroupSMSCustom::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridFilter::AttachDynamicEvents(DS);
    // The base may attach events for other data sets too; only the master list has the contact
    // fields handled here. A field missing from the list is skipped.
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("ContactPhone")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrSendCntrGroupSMSCustom::ContactPhoneOnChange);
    if (TField *f = DS->FindField(QStringLiteral("ContactEmail")))
        f->OnChange = TFieldNotifyEvent(this, &TfBrSendCntrGroupSMSCustom::ContacteMailOnChange);
}

// The flag is 1 only for a number that IsMobileNumber accepts, and btnSendSMSClick reads the flag,
// not the number. A corrected phone therefore becomes sendable as soon as its field changes.
void TfBrSendCntrGroupSMSCustom::ContactPhoneOnChange(TField *Sender)
{
    if (TField *f = cdsMaster->FindField(QStringLiteral("PhoneCurr")))
        f->SetAsInteger(tarvessa_sms::IsMobileNumber(Sender->AsString()) ? 1 : 0);
}

// The address is not checked for form: any text that is not empty sets the flag to 1, and clearing
// the field sets it to 0.
void TfBrSendCntrGroupSMSCustom::ContacteMailOnChange(TField *Sender)
{
    if (TField *f = cdsMaster->FindField(QStringLiteral("EmailCurr")))
        f->SetAsInteger(Sender->AsString().isEmpty() ? 0 : 1);
}

// Every busy(true) needs one busy(false) on each way out of a handler, or the grid stays frozen
// and the buttons disabled.
void TfBrSendCntrGroupSMSCustom::busy(bool On)
{
    if (On) {
        Screen()->SetCursor(crHourGlass);
        cdsMaster->DisableControls();
    } else {
        cdsMaster->EnableControls();
        Screen()->SetCursor(crDefault);
    }
    // Both buttons are off during a run, so a second click cannot start another loop over the same
    // cursor.
    btnSendSMS->SetEnabled(!On);
    btnSendEMail->SetEnabled(!On);
}

void TfBrSendCntrGroupSMSCustom::acSaveExecute(TObject *)
{
    try {
        // The order matters: text still in the focused editor goes into the record, the record is
        // posted, and only then is the change log merged. After that ChangeCount is 0 and
        // refused() lets the sending through.
        CommitFocusedEditor();
        if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
        cdsMaster->MergeChangeLog();
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendCntrGroupSMSCustom.acSaveExecute"));
    }
    // Runs after a failed save too, so the actions match the state the list was left in.
    UpdateActionState();
}

bool TfBrSendCntrGroupSMSCustom::refused()
{
    // Covers a record still being edited as well as posted changes that were not yet merged by the
    // save. This is tested before the empty text, so the user sees one message at a time.
    const bool unsaved = cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert || cdsMaster->ChangeCount() > 0;
    if (unsaved) {
        MessageDlgEx(QStringLiteral("Има незаписани промени.\r\nМоля запишете или откажете промените преди изпращане."),
                     mtError, MsgButtons({mbOK}), 0);
        return true;
    }
    if (mCntrSMStext->Text().isEmpty()) {
        MessageDlgEx(QStringLiteral("Не е въведено съобщение!"), mtError, MsgButtons({mbOK}), 0);
        return true;
    }
    return false;
}

void TfBrSendCntrGroupSMSCustom::btnSendSMSClick(TObject *)
{
    busy(true);
    QString report;
    try {
        const QString text = mCntrSMStext->Text();
        // Checked only for SMS; the mail handler takes Cyrillic text. The early return has to call
        // busy(false) itself, because the call after the try block is skipped.
        if (tarvessa_sms::HasCyrillic(text)) {
            busy(false);
            MessageDlgEx(
                QStringLiteral("Грешка при изпращане на SMS !\r\nНе са разрешени знаци на кирилица в текста на "
                               "SMS-а!"),
                mtError, MsgButtons({mbOK}), 0);
            return;
        }
        if (refused()) {
            busy(false);
            return;
        }
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            const QString name = FieldText(cdsMaster, "Name");
            // The break goes before each entry but the first. Two customers A and B, the second
            // without a mobile number, give "A SMS: Изпратен", a line break and "B SMS: Не ".
            if (!report.isEmpty()) report += QStringLiteral("\r\n");
            if (IsOne(cdsMaster, "PhoneCurr")) {
                // Starts as true, so a send that leaves it untouched counts as failed.
                bool failed = true;
                QString msg;
                SendClientSMSBySMSPay(FieldText(cdsMaster, "ContactPhone"), text, FieldText(cdsMaster, "Contragent_id"),
                                      failed, msg);
                // The message "-1" ends the whole run without a summary. Any other failure text
                // goes into the report and the next customer follows.
                if (failed && msg == QLatin1String("-1")) {
                    cdsMaster->First();
                    busy(false);
                    return;
                }
                report += name + QStringLiteral(" SMS: ") + (failed ? msg : QStringLiteral("Изпратен"));
            } else {
                report += name + QStringLiteral(" SMS: Не ");
            }
            cdsMaster->Next();
            tarvessa_bulk::KeepResponsive();
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        busy(false);
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendCntrGroupSMSCustom.btnSendSMSClick"));
        return;
    }
    busy(false);
    // Each row adds an entry, sent or not, so the report is empty only when the list has no rows.
    MessageDlgEx(report.isEmpty() ? QStringLiteral("Няма изпратени СМС-си") : report, mtInformation, MsgButtons({mbOK}),
                 0);
}

void TfBrSendCntrGroupSMSCustom::btnSendEMailClick(TObject *)
{
    busy(true);
    QString report;
    try {
        if (refused()) {
            busy(false);
            return;
        }
        const tarvessa_bulk::TMailSetup setup = tarvessa_bulk::ReadMailSetup(true);
        // Incomplete settings do not end the handler: the loop still runs, sends nothing and
        // reports every customer as not mailed.
        if (!setup.Complete)
            MessageDlgEx(QStringLiteral("Не са въведени настройки за изпращане на имейл!"), mtError, MsgButtons({mbOK}),
                         0);
        // Built once before the loop, since all customers get the same text.
        const QString body = mCntrSMStext->Text() + QStringLiteral("\r\n\r\n\r\n\r\n") + setup.Closing;
        cdsMaster->First();
        while (!cdsMaster->Eof()) {
            const QString name = FieldText(cdsMaster, "Name");
            if (!report.isEmpty()) report += QStringLiteral("\r\n");
            if (!IsOne(cdsMaster, "EmailCurr") || !setup.Complete) {
                report += name + QStringLiteral(" Имайл: Не;");
            } else {
                report += name;
                // A failed mail is only noted in the report; the loop goes on to the next
                // customer.
                const bool sent = tarvessa_bulk::SendCustomerMail(setup, QStringLiteral("Kanto5"), body,
                                                                  FieldText(cdsMaster, "ContactEmail"),
                                                                  FieldText(cdsMaster, "Contragent_id"));
                report += sent ? QStringLiteral(" Имайл: Да;") : QStringLiteral(" Имайл: Грешка при изпращане;");
            }
            cdsMaster->Next();
            tarvessa_bulk::KeepResponsive();
        }
        cdsMaster->First();
    } catch (const std::exception &e) {
        busy(false);
        TELException(ErrorMessageOf(e), QStringLiteral("TfBrSendCntrGroupSMSCustom.btnSendEMailClick"));
        return;
    }
    busy(false);
    MessageDlgEx(report.isEmpty() ? QStringLiteral("Няма изпратени имейли") : report, mtInformation, MsgButtons({mbOK}),
                 0);
}

static void Initialization()
{
    RegisterFormClass<TfBrSendCntrGroupSMSCustom>();
}
// Nothing reads this object; constructing it hands Initialization to the unit mechanism, which is
// how the form class gets registered.
static const TUnitSection unit("uBrSendCntrGroupSMSCustom", Initialization);
