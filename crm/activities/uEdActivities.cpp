/*
 * Edits one activity and keeps its dates, times and reminder controls consistent. StartDate and
 * EndDate hold days, while StartDateTime and EndDateTime hold the full moments behind the time
 * pickers; field change handlers carry a new day from the first pair to the second. DateInChange
 * is the shared guard: it is true from creation until FormShow has taken the opening dates, and
 * again while a handler moves a date itself, so such writes are not taken for the user's. From the
 * saved values the card can also ask the server for a reminder activity or prefill a job journal
 * line.
 */
#include "crm/activities/uEdActivities.h"
#include "crm/activities/uEdActivitiesDetail.h"
#include "crm/activities/uEdCreatNewActivities.h"

#include "controls/datetimepicker/DBDateTimePicker.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>

// The date editors bind to StartDate and EndDate, the time pickers to StartDateTime and
// EndDateTime. A handler named in an "on" line must also stand in the SCREEN_HANDLER list below.
CORVAN_SCREEN(TfEdActivities, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
dataset cdsMaster
tab pcMaster tsMainData "Общи"
section "Дейност"
field Subject "Тема" edit Width=360
field ActivityType "Тип" combo
field Status "Статус" combo
field Priority "Приоритет" combo
field User_Id "Потребител" edit
field RelatedToType "Относно" combo
field RelatedToType_Name "Относно описание" edit Width=320
field MeetingLocation "Място на срещата" edit Width=320
field DurationHours "Времетраене (часове)" edit
field DurationMinutes "Времетраене (минути)" edit
field Campaign_Id "Код на кампания" edit
field ChargeClient "За сметка на клиента" check
section "График"
field StartDate "Начална дата" date
field EndDate "Дата на падеж" date
field AllDay "Цял ден" check
field Remind "Напомняне" check
field RemindTime "Напомни преди" combo
field ShowInCalendar "Показва се в календара" check
field Description "Описание" memo Width=420 Height=100
tab pcMaster tsOtherData "Други данни"
field Solution "Решение" memo Width=420 Height=160
object lblStartTime: TLabel in tsMainData Caption="Начален час"
object dtpStartTime: TDBDateTimePicker in tsMainData DataSource=dsMaster DataField=StartDateTime Kind=dtkTime \
    Format="HH:mm" Width=90
object lblEndTime: TLabel in tsMainData Caption="Час на падеж"
object dtpEndTime: TDBDateTimePicker in tsMainData DataSource=dsMaster DataField=EndDateTime Kind=dtkTime \
    Format="HH:mm" Width=90
object btnCreatAc: TButton in tsMainData Caption="Създай напомняне" Width=140 Height=24
on btnCreatAc.OnClick btnCreatAcClick
object SpeedButton1: TButton in tsMainData Caption="i" Hint="Информация" Width=24 Height=24
on SpeedButton1.OnClick SpeedButton1Click
object acGenerateProjectJournal: TAction in AcListBase Caption="Генериране на журнал към проект"
on acGenerateProjectJournal.OnExecute acGenerateProjectJournalExecute
object btnDocument: TButton in pMainHolder Caption="Документ" Align=alLeft Width=110
object pmDocument: TPopupMenu
on btnDocument.OnClick btnDocumentClick
object miAttachFile: TMenuItem in pmDocument Action=acAttachFile Caption="Прикачени файлове"
object miGenerateProjectJournal: TMenuItem in pmDocument Action=acGenerateProjectJournal
)~",
              {SCREEN_HANDLER(TfEdActivities, cdsMasterAfterInsert), SCREEN_HANDLER(TfEdActivities, btnCreatAcClick),
               SCREEN_HANDLER(TfEdActivities, btnDocumentClick), SCREEN_HANDLER(TfEdActivities, SpeedButton1Click),
               SCREEN_HANDLER(TfEdActivities, acGenerateProjectJournalExecute)});

TfEdActivities::~TfEdActivities() = default;

namespace {
// Platform exceptions carry their text as a QString in Message; other standard exceptions are read
// from what() as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
// Whole days from a's date to b's date, negative when b is earlier.
int daysFrom(TDateTime a, TDateTime b)
{
    // Both sides are cut to midnight first, so the time of day does not count: 23:00 to 01:00 on
    // the next day is 1, not 0.
    return int(std::lround(std::floor(double(b)) - std::floor(double(a))));
}
// Joins the day of one value to the time of day of the other: day 45000 with 45010.375 gives
// 45000.375, which is 09:00 on day 45000.
TDateTime withDateOf(TDateTime date, TDateTime time)
{
    return TDateTime(std::floor(double(date)) + (double(time) - std::floor(double(time))));
}
// Places the time picker right of the editor of the field.
void besides(TControl *picker, TComponent *owner, const char *editor)
{
    if (auto *e = dynamic_cast<TControl *>(owner->FindComponent(QString::fromLatin1(editor)))) {
        // The parent is changed before the bounds are set, because the editor's Left and Top are
        // relative to its own parent. If the editor is not found, the picker stays where the
        // screen description put it.
        picker->SetParent(e->Parent());
        picker->SetBounds(e->Left() + e->Width() + 8, e->Top(), 90, e->Height());
    }
}
}   // namespace

// The base call comes first because the later steps look up the field editors by name and place
// the extra controls beside them. A missing editor only skips its placement.
void TfEdActivities::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    prvAttachDocumentType = kCRMActivityAttachmentType;
    // Held until the end of FormShow, so dates filled in while the card opens do not shift the due
    // date.
    DateInChange = true;
    besides(dtpStartTime, this, "edStartDate");
    besides(dtpEndTime, this, "edEndDate");
    if (auto *e = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edRelatedToType_Name")))) {
        SpeedButton1->SetParent(e->Parent());
        SpeedButton1->SetBounds(e->Left() + e->Width() + 4, e->Top(), 24, e->Height());
    }
    if (auto *e = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edRemindTime")))) {
        btnCreatAc->SetParent(e->Parent());
        btnCreatAc->SetBounds(e->Left() + e->Width() + 8, e->Top(), 140, e->Height());
    }
    // The pickers now stand directly beside their date editors, so their separate captions are
    // hidden.
    for (const char *label : {"lblStartTime", "lblEndTime"})
        if (auto *l = dynamic_cast<TControl *>(FindComponent(QString::fromLatin1(label)))) l->SetVisible(false);
}

void TfEdActivities::btnDocumentClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The menu opens at the button's lower left corner, converted to screen coordinates; a sender
    // that is not a control gives the screen's origin.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmDocument->Popup(at.X, at.Y);
}

void TfEdActivities::cdsMasterAfterInsert(TDataSet *DataSet)
{
    auto fill = [DataSet](const char *name, const Variant &value) {
        // Only null fields are written, so values already given to the new row stay. A field the
        // dataset lacks is skipped.
        if (TField *f = DataSet->FindField(QString::fromLatin1(name)); f && f->IsNull()) f->SetValue(value);
    };
    const double now = double(Now());
    // Rounds up to a full hour in units of a day: 10:20 gives 11:00, and 23:40 gives 00:00 of the
    // next day.
    const TDateTime start = TDateTime(std::ceil(now * 24.0) / 24.0);
    const bool before = DateInChange;
    // The fills below fire the date handlers; with the guard up, setting StartDate does not move
    // EndDate. The former value is put back at the end, since an insert can happen before or after
    // the card is shown.
    DateInChange = true;
    fill("User_Id", Variant(LocalData.UserId));
    fill("StartDateTime", Variant(start));
    // A day has 1440 minutes, so this adds half an hour: a start of 11:00 gives 11:30.
    fill("EndDateTime", Variant(TDateTime(double(start) + 30.0 / 1440.0)));
    // Both days are read back from the date and time fields, not from the local start, so they
    // agree with a moment that was already there and with a start that rounded into the next day.
    fill("StartDate",
         Variant(TDateTime(std::floor(double(DataSet->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime())))));
    fill("EndDate",
         Variant(TDateTime(std::floor(double(DataSet->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime())))));
    DateInChange = before;
}

// Takes the opening dates as the base for later moves and brings the controls in line with the
// record. The guard is released last, so applyAllDay only enables or disables the pickers here and
// showing a card does not change its times.
void TfEdActivities::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    EndDayDisplace = 0;
    if (TField *start = cdsMaster->FindField(QStringLiteral("StartDateTime"))) StartDateOldValue = start->AsDateTime();
    if (TField *end = cdsMaster->FindField(QStringLiteral("EndDateTime"))) EndDateOldValue = end->AsDateTime();
    // No change event has to fire for the opening value, so the handler is called directly to set
    // the lead time box.
    if (TField *remind = cdsMaster->FindField(QStringLiteral("Remind"))) RemindOnChange(remind);
    applyAllDay();
    DateInChange = false;
}

// Puts the card's handlers on four master fields. Other datasets get only the base treatment, and
// an error is reported instead of stopping the opening of the card.
void TfEdActivities::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMaster::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        auto bind = [&](const char *name, void (TfEdActivities::*handler)(TField *)) {
            TField *f = DS->FindField(QString::fromLatin1(name));
            if (!f) return;
            // The handler already on the field is kept before being replaced; each of the card's
            // handlers calls it first, so behaviour attached earlier still runs.
            m_chained.insert(f, f->OnChange);
            f->OnChange = TFieldNotifyEvent(this, handler);
        };
        bind("StartDate", &TfEdActivities::StartDateOnChange);
        bind("EndDate", &TfEdActivities::StartDateOnChange);
        bind("Remind", &TfEdActivities::RemindOnChange);
        bind("AllDay", &TfEdActivities::AllDayOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdActivities.AttachDynamicEvents"));
    }
}

void TfEdActivities::StartDateOnChange(TField *Sender)
{
    if (const auto before = m_chained.value(Sender)) before(Sender);
    const bool isStart = Sender->FieldName().compare(QLatin1String("StartDate"), Qt::CaseInsensitive) == 0;
    // Setting EndDate below fires this same handler again. With the guard up that inner call skips
    // the day arithmetic and only carries the new day into EndDateTime.
    if (!DateInChange && !Sender->IsNull()) {
        DateInChange = true;
        try {
            if (isStart) {
                // Counted from the opening start, not from the previous change. Opened with start
                // 10 and due 12, a due moved to 14 stores a displacement of 2; moving the start to
                // 13 then gives 12 + 2 + 3 = 17.
                const int d = daysFrom(StartDateOldValue, Sender->AsDateTime());
                cdsMaster->FieldByName(QStringLiteral("EndDate"))
                    ->SetAsDateTime(TDateTime(std::floor(double(EndDateOldValue)) + EndDayDisplace + d));
            } else {
                // Remembers how far the user moved the due day from its opening value, for use by
                // a later start move.
                EndDayDisplace = daysFrom(EndDateOldValue, Sender->AsDateTime());
            }
        } catch (...) {
            // The guard is lowered before the error goes on, otherwise later date moves would be
            // ignored.
            DateInChange = false;
            throw;
        }
        DateInChange = false;
    }
    // A cleared date has no day to carry over, so the date and time field keeps its value.
    if (Sender->IsNull()) return;
    // The date-and-time field keeps its time of day on the new date.
    TField *withTime = cdsMaster->FindField(isStart ? QStringLiteral("StartDateTime") : QStringLiteral("EndDateTime"));
    if (withTime) withTime->SetAsDateTime(withDateOf(Sender->AsDateTime(), withTime->AsDateTime()));
}

void TfEdActivities::RemindOnChange(TField *Sender)
{
    if (const auto before = m_chained.value(Sender)) before(Sender);
    // The box is looked up at each call, and a null or zero Remind disables it.
    if (auto *box = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edRemindTime"))))
        box->SetEnabled(Sender->AsInteger() == 1);
}

// Errors are caught here, so a failure to set the times is reported and does not break the field
// change that caused it.
void TfEdActivities::AllDayOnChange(TField *Sender)
{
    if (const auto before = m_chained.value(Sender)) before(Sender);
    try {
        applyAllDay();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdActivities.dbcbAllDayClick"));
    }
}

// Shared by FormShow and the AllDay handler. The pickers follow the flag in both cases; the times
// are rewritten only for a whole day and only while the guard is down. Clearing the flag enables
// the pickers but does not bring the former times back.
void TfEdActivities::applyAllDay()
{
    TField *allDay = cdsMaster->FindField(QStringLiteral("AllDay"));
    TField *start = cdsMaster->FindField(QStringLiteral("StartDateTime"));
    TField *end = cdsMaster->FindField(QStringLiteral("EndDateTime"));
    if (!allDay || !start || !end) return;
    const bool whole = allDay->AsInteger() == 1;
    dtpStartTime->SetEnabled(!whole);
    dtpEndTime->SetEnabled(!whole);
    if (!whole || DateInChange) return;
    const TDateTime s = TDateTime(std::floor(double(start->AsDateTime())));
    // The last minute of the due day: 1439 of 1440 minutes, so day 45000 becomes about 45000.9993.
    const TDateTime e = TDateTime(std::floor(double(end->AsDateTime())) + (23 * 60 + 59) / 1440.0);
    // Leaves before Edit when the times already fit, so the record is not marked as changed for
    // nothing. The due side allows a tiny difference because its day fraction is not exact in a
    // double.
    if (double(start->AsDateTime()) == double(s) && std::fabs(double(end->AsDateTime()) - double(e)) < 1e-9) return;
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
    start->SetAsDateTime(s);
    end->SetAsDateTime(e);
}

// Adjusts the due time before the base save, so the stored row already holds it: 10:00 to 10:00 is
// saved as 10:00 to 10:01.
void TfEdActivities::acSaveExecute(TObject *Sender)
{
    TField *start = cdsMaster->FindField(QStringLiteral("StartDateTime"));
    TField *end = cdsMaster->FindField(QStringLiteral("EndDateTime"));
    // A due equal to the start (to the second) ends a minute later.
    if (start && end && !start->IsNull() && !end->IsNull() &&
        std::llround(double(start->AsDateTime()) * 86400.0) == std::llround(double(end->AsDateTime()) * 86400.0)) {
        if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) cdsMaster->Edit();
        end->SetAsDateTime(IncMinute(end->AsDateTime(), 1));
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

namespace {
// The option captions of a field of a screen's first dataset, in the session's language, in their order.
QStringList optionCaptions(int Form, const char *Field)
{
    QStringList out;
    Variant rows;
    // The language goes inside a quoted SQL literal, so its apostrophes are removed. The last two
    // values are given in one arg call, so text from one is not searched for the other's
    // placeholder.
    const QString table =
        QStringLiteral("fn_GetFieldOptCaption(%1, 0, '%2','%3')")
            .arg(Form)
            .arg(QString::fromLatin1(Field), QString(LocalData.LanguageID).replace(QLatin1Char('\''), QString()));
    // A failed request, no rows or a result that is not an array gives an empty list, which
    // fillChoice shows as a box without a selection.
    if (DM->GetServerMethods()->RequestValue(0, table, QStringLiteral("OptionCaption"), Variant::Null(), rows, true) <
            1 ||
        !VarIsArray(rows))
        return out;
    for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
        const Variant row = rows[i];
        // A row may be an array, whose first column is the caption, or the bare value.
        out << (VarIsArray(row) ? VarToStr(row[VarArrayLowBound(row)]) : VarToStr(row));
    }
    return out;
}

void fillChoice(TComboBox *Box, const QStringList &Items, TField *Chosen)
{
    Box->Items()->Clear();
    for (const QString &item : Items) Box->Items()->Add(item);
    const int index = Chosen && !Chosen->IsNull() ? Chosen->AsInteger() : 0;
    // The field's number is used as a position in the list. Null or out of range falls back to the
    // first item: with 5 captions, 7 selects 0; with none the index is -1.
    Box->SetItemIndex(index >= 0 && index < Items.size() ? index : (Items.isEmpty() ? -1 : 0));
}
}   // namespace

TfEdCreatNewActivities *TfEdActivities::NewReminderDialog()
{
    auto *dialog = new TfEdCreatNewActivities(this);
    const TDateTime start = cdsMaster->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime();
    const TDateTime end = cdsMaster->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime();
    dialog->eStartDate->SetDate(TDateTime(std::floor(double(start))));
    dialog->dbeSTime->SetTime(TDateTime(double(start) - std::floor(double(start))));
    dialog->eEndDate->SetDate(TDateTime(std::floor(double(end))));
    dialog->dbeETime->SetTime(TDateTime(double(end) - std::floor(double(end))));
    // The lead times are read for the form number this card runs under, or 2921 when that is zero.
    fillChoice(dialog->cbxRemind, optionCaptions(pblForm_Id ? pblForm_Id : 2921, "RemindTime"),
               cdsMaster->FindField(QStringLiteral("RemindTime")));
    fillChoice(dialog->cbActivityType, optionCaptions(2921, "ActivityType"),
               cdsMaster->FindField(QStringLiteral("ActivityType")));
    dialog->MemoText->Lines()->Clear();
    return dialog;
}

int TfEdActivities::CreateReminder(TfEdCreatNewActivities *Dialog)
{
    int answer = -1;
    try {
        const Variant args =
            VarArrayOf({Variant(LocalData.CompanyID), Variant(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                        Variant(Dialog->StartText()), Variant(Dialog->EndText()), Variant(Dialog->MemoText->Text()),
                        Variant(Dialog->cbxRemind->ItemIndex()), Variant(Dialog->cbActivityType->ItemIndex())});
        answer = DM->GetServerMethods()->ExecuteStoredProcedure(QStringLiteral("usp_CreateNewActivities"), args);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdActivities.btnCreatAcClick"));
        answer = -1;
    }
    // An answer other than 0 is a failure, including the -1 left by an exception, so the user gets
    // a message in either case.
    if (answer != 0)
        MessageDlgEx(MessageTextOr(QStringLiteral("err_CreateNewActivities"),
                                   QStringLiteral("Грешка при създаване на нова дейност!")),
                     mtError, MsgButtons({mbOK}), 0);
    else
        MessageDlgEx(MessageTextOr(QStringLiteral("msg_CreateNewActivities"),
                                   QStringLiteral("Новата дейност е създадена успешно.")),
                     mtInformation, MsgButtons({mbOK}), 0);
    return answer;
}

void TfEdActivities::btnCreatAcClick(TObject *)
{
    // Declared outside the try so that the delete below also runs after an error in ShowModal;
    // deleting null does nothing.
    TfEdCreatNewActivities *dialog = nullptr;
    try {
        dialog = NewReminderDialog();
        if (dialog->ShowModal() == mrOk) CreateReminder(dialog);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdActivities.btnCreatAcClick"));
    }
    delete dialog;
}

void TfEdActivities::SpeedButton1Click(TObject *)
{
    TField *id = cdsMaster->FindField(QStringLiteral("RelatedToType_Id"));
    TField *type = cdsMaster->FindField(QStringLiteral("RelatedToType"));
    if (!id || id->IsNull()) return;
    ShowCRMRelatedRecord(this, id->AsString(), type ? type->AsString() : QString());
}

// Collects the default values first, then requests the journal with this card as caller, then
// finds the opened screen and gives it the values.
void TfEdActivities::acGenerateProjectJournalExecute(TObject *)
{
    try {
        TDefaultValues values;
        auto add = [&values](const char *field, const Variant &value) {
            TDefaultValue v;
            v.FieldName = QString::fromLatin1(field);
            v.Value = value;
            values.append(v);
        };
        auto value = [this](const char *field) {
            TField *f = cdsMaster->FindField(QString::fromLatin1(field));
            return f ? f->Value() : Variant::Null();
        };
        TField *type = cdsMaster->FindField(QStringLiteral("RelatedToType"));
        // Only kind 4 is a job; for another kind the related id would not be a job's, so Job_Id is
        // left out.
        if (type && !type->IsNull() && type->AsInteger() == 4) add("Job_Id", value("RelatedToType_Id"));
        add("StartTime", value("StartDateTime"));
        add("FinishTime", value("EndDateTime"));
        add("DetailDescription", value("Description"));
        add("DocumentDate", value("EndDate"));
        add("PostingDate", value("EndDate"));
        RequestForm(kJobJournalForm, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, {}, this,
                    this);
        // The journal: the first screen whose caller is this card.
        for (int i = 0; i < Screen()->FormCount(); ++i) {
            // RequestForm's result is not used here, so the journal is recognised among the open
            // screens by its caller. Forms without IBaseIntf are passed over.
            auto *journal = dynamic_cast<IBaseIntf *>(Screen()->Forms(i));
            if (!journal || journal->GetFormCaller() != this) continue;
            journal->SetCdsValues(values, true, true, false);
            // The link is cut after the values are handed over, so the next run does not pick this
            // journal again and overwrite its line.
            journal->SetFormCaller(nullptr);
            Screen()->Forms(i)->BringToFront();
            break;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdActivities.acGenerateProjectJournalExecute"));
    }
}
