/*
 * Carries a job stage from the list and its card to its detail lines, to a job journal and to the
 * mails that follow a save. The screen texts at the top tie buttons and menu items to the handlers
 * below by name. Saving the card runs in a fixed order: the replaced assignee is noted, the base
 * class saves, and after a successful save notify reads the job setup, settles whom to tell and
 * sends through ResourceMails and SendMailTo. The journal and detail screens are opened by form
 * number and receive the stage's Id. Errors caught in the handlers go to the error log.
 */
#include "job/stages/uJobStages.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

// The handler name after "on" has to match a SCREEN_HANDLER entry of the same declaration. The
// menu item has no handler of its own: it points to the action, so a change to acShowSubDetail
// reaches the menu as well.
CORVAN_SCREEN(TfBrJobStage, R"~(
set self Caption="Етапи на проекти"
set btnCard Caption="Етап"
object acShowSubDetail: TAction in AcListBase Caption="Детайли"
object miShowSubDetail: TMenuItem in pmCard Action=acShowSubDetail
on acShowSubDetail.OnExecute acShowSubDetailExecute
)~",
              {SCREEN_HANDLER(TfBrJobStage, acShowSubDetailExecute)});

// The button carries pmStage as its popup menu, and the menu items refer to actions, so the
// journal, details and attachment commands are declared once and shown under one button. The field
// names are the ones the code below looks up in cdsMaster, such as Status, StepNo and Comment; a
// renamed field has to be changed in both places.
CORVAN_DIALOG(TfEdJobStage, "the job stage's card, opened from the stage list (2830) and the job card's stages",
              R"~(
object pnlStageButtons: TPanel in pMainHolder Align=alLeft Width=130
object pmStage: TPopupMenu
object acGenerateJobJournal: TAction in AcListBase Caption="Генериране на журнал към проект"
object miGenerateJobJournal: TMenuItem in pmStage Action=acGenerateJobJournal
on acGenerateJobJournal.OnExecute acGenerateJobJournalExecute
object acShowSubDetail: TAction in AcListBase Caption="Детайли"
object miShowSubDetail: TMenuItem in pmStage Action=acShowSubDetail
on acShowSubDetail.OnExecute acShowSubDetailExecute
object miAttachFile: TMenuItem in pmStage Action=acAttachFile Caption="Прикачени файлове"
object btnStage: TAdvGlowButton in pnlStageButtons Caption="Документ" Align=alLeft Width=110 PopupMenu=pmStage
on btnStage.OnClick btnStageClick
dataset cdsMaster
tab pcMaster tsMainData "Проект"
field N_Job_Description "Проект описание" edit Width=320
field N_Contragent_Name "Клиент" edit Width=320
field StepNo "Етап №" edit
field Comment "Описание" edit Width=320
field Priority "Приоритет" combo
field AssignedToResource_Id "Възложен на" selector
field AssignedToResource_Description "Възложен на (име)" edit Width=260
field WaitingForResource_Id "Очаква се от" selector
field WaitingForResource_Description "Очаква се от (име)" edit Width=260
field Contacts_FullName "Контакт" edit Width=260
field StageType "Вид етап" combo
field Status "Статус" combo
field StepStartDate "Начална дата" date
field StepEndDate "Крайна дата" date
field PromisedEndDate "Обещана дата" date
field AgreedAmount "Договорена сума" edit
field AgreedCurrency_Id "Валута" edit
field PromisedQuantity "Обещано к-во" edit
field Chargeable "Платим" check
tab pcMaster tsDescription "Описание"
field ClientRequirement "Изисквания на клиента" memo Width=520 Height=120
field StepDescription "Подробно описание" memo Width=520 Height=120
)~",
              {SCREEN_HANDLER(TfEdJobStage, FormCreate), SCREEN_HANDLER(TfEdJobStage, btnStageClick),
               SCREEN_HANDLER(TfEdJobStage, acShowSubDetailExecute),
               SCREEN_HANDLER(TfEdJobStage, acGenerateJobJournalExecute)});

CORVAN_DIALOG(TfEdJobStageDetail, "the details of a job stage, opened by \"Детайли\" of the stage list and card",
              R"~(
set self Caption="Детайли на етап" Width=760 Height=420
)~");

// The four notification fields are the ones notify reads from C_JobSetup after a stage is saved.
// Each pair belongs together: the condition says whether to ask, the status says at which stage
// status the pair applies.
CORVAN_SCREEN(TfJobSetup, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Общи настройки"
field JobSeries_Id "Серия на проектите" edit
field JobEntrySeries_Id "Серия на записите" edit
tab pcMaster tsMail "e-Mail известяване"
section "Ресурс"
field ResourceNotifyCondition "Известяване на ресурса" combo
field ResourceNotifyStatus "При статус" combo
section "Контакт"
field ContactNotifyCondition "Известяване на контакта" combo
field ContactNotifyStatus "При статус (контакт)" combo
)~");

TfBrJobStage::~TfBrJobStage() = default;
TfEdJobStage::~TfEdJobStage() = default;
TfEdJobStageDetail::~TfEdJobStageDetail() = default;
TfJobSetup::~TfJobSetup() = default;

namespace {
// A missing dataset, a missing field and a blank value all give an empty string, so callers need
// one isEmpty test for the three cases. The value is trimmed, which also makes a text of blanks
// count as empty.
QString fieldText(TDataSet *d, const char *name)
{
    TField *f = d ? d->FindField(QString::fromLatin1(name)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}
QString text(const char *key, const QString &fallback)
{
    return MessageTextOr(QString::fromLatin1(key), fallback);
}
// The text with its "%s" replaced by the values, in order.
QString formatted(QString text, const QStringList &values)
{
    // Each value takes the first "%s" still left, so "Етап %s (%s)" with 3 and Монтаж becomes
    // "Етап 3 (Монтаж)". Values beyond the last marker are dropped, and markers beyond the last
    // value stay in the text.
    for (const QString &v : values) {
        const int at = text.indexOf(QStringLiteral("%s"));
        if (at < 0) break;
        text.replace(at, 2, v);
    }
    return text;
}
}   // namespace

// Shared by the stage list and the stage card, which both pass their cdsMaster. The Id serves
// twice: as the filter on the detail rows and as the default Master_Id of rows added there.
void OpenJobStageDetails(TfBase *Opener, TDataSet *Stage)
{
    // A dataset of another type gives null here and skips the check for unsaved changes. For a
    // client dataset both tests are needed: the state covers a record still being edited,
    // ChangeCount covers changes already posted locally but not yet sent.
    auto *cds = dynamic_cast<TClientDataSet *>(Stage);
    if (cds && (cds->State() == dsEdit || cds->State() == dsInsert || cds->ChangeCount() > 0)) {
        MessageDlgEx(
            text("err_ServiceOrderSubLine", QStringLiteral("Запишете промените, преди да отворите детайлите.")),
            mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    const QString id = fieldText(Stage, "Id");
    // With no current stage, as in an empty list, there is nothing to filter by, so the call ends
    // without a message.
    if (id.isEmpty()) return;
    // For stage JS-1-2 the filter shows the details whose Master_Id is JS-1-2, and this default
    // hands the same Id to new ones. Without it a new detail would not carry the link that the
    // filter looks for.
    TDefaultValue dv;
    dv.FieldName = QStringLiteral("Master_Id");
    dv.Value = Variant(id);
    dv.CdsIndex = 0;
    RequestForm(2820, TShowOption{so_Normal}, Variant::Null(),
                FilterRows().Where(QStringLiteral("N_JobStagesDetail.Master_Id"), QStringLiteral("="), Variant(id)),
                Variant::Null(), nullptr, TDefaultValues{dv}, Opener, Opener);
}

void TfBrJobStage::acShowSubDetailExecute(TObject *)
{
    try {
        OpenJobStageDetails(this, cdsMaster);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfBrJobStage.acShowSubDetailExecute");
    }
}

void TfEdJobStage::FormCreate(TObject *Sender)
{
    // The base runs first, so the attachment type set below is the one that remains, whatever the
    // base puts there while creating the form.
    TfBaseEditMaster::FormCreate(Sender);
    prvAttachDocumentType = kJobStageAttachmentType;
}

void TfEdJobStage::btnStageClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

// Hooks the Status field of the master dataset. The base is called for each dataset before the
// test, so its own events are attached to the others too.
void TfEdJobStage::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("Status")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdJobStage::StatusFieldOnChange);
}

// Writes the end date into the record being edited, so it is stored by the same save as the
// status. Moving from 4 to another status leaves the date as it is. StepEndDate has no handler
// attached here, so setting it does not lead back into this method.
void TfEdJobStage::StatusFieldOnChange(TField *Sender)
{
    try {
        if (Sender->AsInteger() == 4)
            if (TField *end = cdsMaster->FindField(QStringLiteral("StepEndDate"))) end->SetAsDateTime(Date());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJobStage.StatusFieldOnChange");
    }
}

void TfEdJobStage::acShowSubDetailExecute(TObject *)
{
    try {
        OpenJobStageDetails(this, cdsMaster);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJobStage.acShowSubDetailExecute");
    }
}

// Works in three steps: find the one copy template, open the journal form, then hand the stage's
// Id and the template to the opened form. The template comes first so that without one no journal
// is opened.
void TfEdJobStage::acGenerateJobJournalExecute(TObject *)
{
    try {
        Variant rows;
        // The template is looked up by source form, target form and company. The source is this
        // card's own form number, and 2581 is the same number that is requested below.
        const int found = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(2581))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="),
                     Variant(LocalData.CompanyID)),
            rows, true);
        QString templateId;
        // Exactly one template must match. With none or with two, templateId stays empty and the
        // user gets the message below instead of an arbitrary choice between them.
        if (found == 1 && rows.IsArray() && rows.Count() == 1) {
            // A row may come as an array of columns or as the bare value, so both shapes are
            // accepted; Id is the only column requested.
            const Variant row = rows[rows.LowBound()];
            templateId = VarToStr(row.IsArray() ? row[row.LowBound()] : row).trimmed();
        }
        if (templateId.isEmpty()) {
            const QString why = text("err_NoFormerFound", QStringLiteral("Няма шаблон за копиране."));
            MessageDlgEx(why, mtError, MsgButtons({mbOK}), HelpContext());
            TELException(why, "TfEdJobStage.acGenerateJobJournalExecute");
            return;
        }
        RequestForm(2581, TShowOption{so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this,
                    this);
        // The screen this card opened: the first of the application's screens whose caller it is.
        TCustomForm *opened = nullptr;
        // RequestForm's result is not used here, so the new form is recognised by its caller,
        // which is this card. The loop ends at the first match, and forms without IBaseIntf are
        // passed over.
        for (int i = 0; i < Screen()->FormCount() && !opened; ++i)
            if (auto *b = Supports<IBaseIntf>(Screen()->Forms(i)); b && b->GetFormCaller() == this)
                opened = Screen()->Forms(i);
        if (auto *b = dynamic_cast<IBaseIntf *>(opened)) {
            // The copy is given the stage's Id, the template and the number of the source form.
            // This has to come before the caller is cleared, while the form is still linked to
            // this card.
            b->ProcessCopyData(fieldText(cdsMaster, "Id"), templateId, pblForm_Id, false, true, nullptr);
            // Clearing the caller keeps the search above unambiguous: when the user makes a second
            // journal from the same card, the first one no longer matches and the new form is
            // found.
            b->SetFormCaller(nullptr);
            opened->BringToFront();
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJobStage.acGenerateJobJournalExecute");
    }
}

// Asks the database for the accounts of a resource's users and returns them as one list. An empty
// resource or a missing server connection gives an empty list, which notify treats like a mail
// that could not be sent.
QStringList TfEdJobStage::ResourceMails(const QString &Resource)
{
    QStringList out;
    if (Resource.isEmpty() || !DM || !DM->GetServerMethods()) return out;
    // With company 1 and resource 2 the built-in text becomes fn_GetUserEMailByResource('1', '2',
    // 0). The two ids go in through QuotedStr, while the last argument is a plain number. A
    // replacement message text must keep the three markers in this order.
    const QString sql = formatted(text("fmt_GetUserEmail",
                                       QStringLiteral("SELECT User_Id, Account_id, Account_Name, Description FROM "
                                                      "fn_GetUserEMailByResource(%s, %s, %s)")),
                                  {QuotedStr(LocalData.CompanyID), QuotedStr(Resource), QStringLiteral("0")});
    Variant rows;
    // Here the whole query goes where the other calls name a table, with -1 instead of 0 in front
    // and no column list.
    DM->GetServerMethods()->RequestValue(-1, sql, QString(), Variant::Null(), rows, true);
    // Every account of every user of the resource (a resource with several accounts gets each of them).
    if (rows.IsArray())
        for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
            const Variant row = rows[i];
            // The address is the third column, Account_Name, so a row with fewer than three
            // columns cannot hold one and is skipped.
            if (!row.IsArray() || row.Count() < 3) continue;
            const Variant name = row[row.LowBound() + 2];
            out << (name.IsNull() ? QStringLiteral("n/a") : VarToStr(name));
        }
    return out;
}

// Reads the mail settings anew for each mail, so a changed setting applies to the next one. It
// returns false when there are no settings, when sending fails and when an exception is caught;
// the caller tells the user.
bool TfEdJobStage::SendMailTo(const QStringList &MailTo, const QString &MailAbout, const QString &MailBody)
{
    bool sent = false;
    Screen()->SetCursor(crHourGlass);
    try {
        Variant rows;
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("S_Quillaset"),
                QStringLiteral("TOP 1 MailHost, MailFrom, MailFromPassword, MailTo, SMTPPort"), Variant::Null(), rows,
                true) > 0 &&
            rows.IsArray() && rows.Count() > 0) {
            // The positions follow the column list of the request: 0 is the host, 1 the sender, 2
            // the stored password and 4 the port. Reordering that list means changing these
            // indexes too.
            const Variant r = rows[rows.LowBound()];
            const QString stored = VarToStr(r[2]);
            // The port may arrive as a number or as text. Text that is not a number gives 0, and a
            // port of 0 or less is replaced by 25 in the call below.
            const int port = r[4].IsOrdinal() ? r[4].ToInt() : VarToStr(r[4]).toInt();
            QString why;
            sent = SendMail(
                VarToStr(r[0]), VarToStr(r[1]), stored.isEmpty() ? QString() : StrDecode(stored, 21845), MailAbout,
                MailBody, MailTo, {}, uint16_t(port > 0 ? port : 25),
                [this](QChar &encoding, QString &charSet) { EMailMessageInitializeISO(encoding, charSet); },
                QStringLiteral("text/plain; charset=\"Windows-1251\""), true, &why);
            if (!sent) TELException(why, "TfEdJobStage.SendMailTo");
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJobStage.SendMailTo");
        sent = false;
    }
    // Reached after success, failure and a caught exception alike, so the hourglass does not stay
    // on.
    Screen()->SetCursor(crDefault);
    return sent;
}

void TfEdJobStage::acSaveExecute(TObject *Sender)
{
    // The editor being typed in hands its value to the record as the focus leaves it.
    if (Visible() && btnOk && btnOk->CanFocus()) {
        TWinControl *focused = ActiveControl();
        btnOk->SetFocus();
        // The focus goes back to the editor before the save, so the user carries on where they
        // were typing.
        if (focused && focused->CanFocus()) focused->SetFocus();
    }
    QString previous;
    bool reassigned = false;
    if (TField *assignee = cdsMaster->FindField(QStringLiteral("AssignedToResource_Id"))) {
        // Taken before the base class saves, while the record still holds both the old and the new
        // assignee. For a stage moved from resource 1 to 2, previous is "1" and reassigned becomes
        // true.
        previous = VarToStr(assignee->OldValue()).trimmed();
        // A new stage is in insert state and has nobody to be released, so it does not count.
        // Neither does a stage that had no assignee, or an id that differs only in case or
        // surrounding blanks.
        reassigned = (cdsMaster->State() == dsEdit) && !previous.isEmpty() &&
            previous.compare(assignee->AsString().trimmed(), Qt::CaseInsensitive) != 0;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
    // Notices only of a stage that was saved.
    if (!pblSuccessSave) return;
    // The stage is already stored here. An error while notifying is logged on its own and does not
    // turn the save into a failed one.
    try {
        notify(reassigned, previous);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdJobStage.acSaveExecute - Mail Notification");
    }
}

// Settles both questions first and sends afterwards, so the user is not interrupted by the contact
// question between two mails. The order of sending is previous assignee, current resources,
// contact, and a failed mail does not hold back the next.
void TfEdJobStage::notify(bool Reassigned, const QString &PreviousAssignee)
{
    Variant rows;
    DM->GetServerMethods()->RequestValue(
        0, QStringLiteral("C_JobSetup"),
        QStringLiteral("ResourceNotifyCondition,ResourceNotifyStatus,ContactNotifyCondition,ContactNotifyStatus"),
        FilterRows().Where(QStringLiteral("C_JobSetup.Id"), QStringLiteral("="), Variant(LocalData.CompanyID)), rows,
        true);
    // A company without a job setup sends nothing and is asked nothing.
    if (!rows.IsArray() || rows.Count() == 0) return;
    // Two setup rows could contradict each other, so none is picked. The exception ends up in the
    // log through acSaveExecute.
    if (rows.Count() > 1)
        throw Exception(
            text("err_JobSetupDataError", QStringLiteral("Настройката на проектите е записана двукратно.")));
    const Variant s = rows[rows.LowBound()];
    // A null setting becomes an empty text, which decide treats as "ask" for a condition.
    const auto value = [&](int i) { return s[s.LowBound() + i].IsNull() ? QString() : VarToStr(s[s.LowBound() + i]); };
    const QString waiting = fieldText(cdsMaster, "WaitingForResource_Id");
    const QString assigned = fieldText(cdsMaster, "AssignedToResource_Id");
    const QString contact = fieldText(cdsMaster, "Contact_Id");
    TField *statusField = cdsMaster->FieldByName(QStringLiteral("Status"));
    const QString status = statusField->AsString();
    const QString statusCaption = statusField->DisplayText();
    const QString stepNo = fieldText(cdsMaster, "StepNo"), comment = fieldText(cdsMaster, "Comment");
    // "1" notifies, "0" or none asks, anything else never does; only at the configured status.
    const auto decide = [&](const QString &condition, const QString &at, const char *question, const QString &q) {
        // Compared as text: a stage at 4 with the setup at "4" goes on to the condition, a stage
        // at 3 ends here without a question.
        if (status != at.trimmed()) return false;
        if (condition.trimmed() == QLatin1String("1")) return true;
        if (condition.trimmed().isEmpty() || condition.trimmed() == QLatin1String("0"))
            return MessageDlgEx(text(question, q), mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
        return false;
    };
    // The recipient test stands before decide, so the user is not asked about resources when the
    // stage names none. The contact below follows the same order.
    const bool resources = (!waiting.isEmpty() || !assigned.isEmpty()) &&
        decide(value(0), value(1), "que_NotifyResource", QStringLiteral("Да се уведомят ли ресурсите?"));
    const bool toContact = !contact.isEmpty() &&
        decide(value(2), value(3), "que_NotifyContact", QStringLiteral("Да се уведоми ли контактът?"));
    if (resources) {
        QStringList to;
        if (!waiting.isEmpty()) to << ResourceMails(waiting);
        // Someone who both waits for the stage and is assigned to it is listed once. With 1
        // waiting and 2 assigned, the accounts of both go into a single mail.
        if (!assigned.isEmpty() && assigned.compare(waiting, Qt::CaseInsensitive) != 0) to << ResourceMails(assigned);
        // The previous assignee's notice lies inside the resource decision, so a reassignment at
        // another status, or one answered with No, sends nothing to them either.
        if (Reassigned) {
            const QStringList old = ResourceMails(PreviousAssignee);
            // A previous assignee without any account leads to the same message as a failed mail,
            // so the user learns that this person was not told.
            if (old.isEmpty() ||
                !SendMailTo(old,
                            formatted(text("msg_NotifyJobResUnassignmentAbout", QStringLiteral("Етап %s (%s)")),
                                      {stepNo, comment}),
                            formatted(text("msg_NotifyJobResUnassignmentBody", QStringLiteral("Етап %s (%s)")),
                                      {stepNo, comment})))
                MessageDlgEx(text("err_MailToOldResourceWasNotSend", QStringLiteral("Известието не е изпратено.")),
                             mtError, MsgButtons({mbOK}), HelpContext());
        }
        if (to.isEmpty() ||
            !SendMailTo(
                to, formatted(text("msg_NotifyJobResAbount", QStringLiteral("Етап на проект: %s")), {statusCaption}),
                formatted(text("msg_NotiftJobResBody", QStringLiteral("Етап %s (%s)")), {stepNo, comment})))
            MessageDlgEx(text("inf_MailWasNotSend", QStringLiteral("Известието не е изпратено.")), mtError,
                         MsgButtons({mbOK}), HelpContext());
    }
    // A contact without an address is passed over silently, unlike the resources, where an empty
    // list brings up the message.
    const QString contactMail = fieldText(cdsMaster, "dv_CRMContacts_EMAIL");
    if (toContact && !contactMail.isEmpty() &&
        !SendMailTo({contactMail}, text("msg_NotifyJobContactAbout", QStringLiteral("Промяна по вашия проект")),
                    formatted(text("msg_NotifyJobContactBody", QStringLiteral("Етап %s (%s): %s")),
                              {stepNo, comment, statusCaption})))
        MessageDlgEx(text("inf_MailWasNotSend", QStringLiteral("Известието не е изпратено.")), mtError,
                     MsgButtons({mbOK}), HelpContext());
}
