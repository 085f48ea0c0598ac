/*
 * Declares the screen for editing one calendar event and keeps its dates, times and dependent
 * controls in step. A new StartDate carries EndDate along by the same number of days, and each of
 * the two date fields passes its day to StartDateTime or EndDateTime while the clock time stays.
 * FormShow records the start and end found at opening, and later shifts are measured from those,
 * not from the previous edit. The reminder and all-day flags enable or disable the controls that
 * depend on them.
 */
#include "base/forms/ScreenRegistration.h"
#include "base/office/uEdCalendar.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <cmath>

CORVAN_SCREEN(TfEdAddCalendarEvents, R"~(
set self Caption="Събитие" Width=620 Height=520
dataset cdsMaster
tab pcMaster tsMainData "Събитие"
section "Общи"
field Caption "Заглавие" edit Width=360
field Object_Type "Тип обект" combo
field Object_Name "Обект" edit Width=260
field Priority "Приоритет" combo
section "График"
field Remindme "Напомняне" check
field RemindTime "Време за напомняне" combo
field AllDay "Цял ден" check
field StartDate "Начална дата" date
field StartDateTime "Начален час" date
field EndDate "Дата на падеж" date
field EndDateTime "Час на падеж" date
section "Описание"
field Description "Описание" memo Width=420 Height=80
on edAllDay.OnClick dbcbAllDayClick
)~",
              {SCREEN_HANDLER(TfEdAddCalendarEvents, dbcbAllDayClick)});

TfEdAddCalendarEvents::~TfEdAddCalendarEvents() = default;

namespace {
// Raises a flag for the scope's lifetime, also when the scope is left by an exception.
struct TRaised {
    explicit TRaised(bool &f) : m_f(f) { f = true; }
    ~TRaised() { m_f = false; }
    bool &m_f;
};
// The whole part of a TDateTime counts days and the fraction is the time, so 45000.75 (18:00)
// gives 45000, its midnight.
double dayOf(double t)
{
    return std::floor(t);
}
void putInEdit(TDataSet *d)
{
    if (d->State() == dsBrowse) d->Edit();
}
void enable(TComponent *form, const char *name, bool on)
{
    if (auto *c = dynamic_cast<TControl *>(form->FindComponent(QString::fromLatin1(name)))) c->SetEnabled(on);
}
}   // namespace

void TfEdAddCalendarEvents::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    if (DS != cdsMaster) return;
    // The handlers hang on the fields, not on the edit controls, so a date written by code sets
    // them off too; DateFieldChange relies on this for EndDate.
    for (const char *name : {"StartDate", "EndDate"})
        if (TField *f = DS->FindField(QString::fromLatin1(name)))
            f->OnChange = TFieldNotifyEvent(this, &TfEdAddCalendarEvents::DateFieldChange);
    if (TField *f = DS->FindField(QStringLiteral("Remindme")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdAddCalendarEvents::RemindmeChange);
}

void TfEdAddCalendarEvents::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    TDataSet *m = cdsMaster;
    if (m && m->Active()) {
        TField *remind = m->FindField(QStringLiteral("Remindme"));
        FRemindTimeEditable = remind && !remind->IsNull() && remind->AsInteger() == 1;
        enable(this, "edRemindTime", FRemindTimeEditable);
        TField *caption = m->FindField(QStringLiteral("Caption"));
        SetCaption((prtFormCaption.isEmpty() ? Caption() : prtFormCaption) + QStringLiteral(" - ") +
                   (caption ? caption->AsString() : QString()));
        // These two stay fixed after this point: DateFieldChange adds whole-day offsets to them.
        StartDateOldValue = m->FieldByName(QStringLiteral("StartDateTime"))->AsDateTime();
        EndDateOldValue = m->FieldByName(QStringLiteral("EndDateTime"))->AsDateTime();
    }
    DateInChange = false;
}

void TfEdAddCalendarEvents::DateFieldChange(TField *Sender)
{
    TDataSet *m = Sender->DataSet();
    const bool start = Sender->FieldName().compare(QLatin1String("StartDate"), Qt::CaseInsensitive) == 0;
    const bool end = Sender->FieldName().compare(QLatin1String("EndDate"), Qt::CaseInsensitive) == 0;
    if (Sender->IsNull()) return;
    const double value = Sender->AsDateTime();
    if (!DateInChange) {
        // Writing EndDate below re-enters this handler. The raised flag makes the inner call skip
        // this block, so it only carries the new day into EndDateTime and does not count the shift
        // as a change of the end by hand.
        TRaised writing(DateInChange);
        if (start) {
            const double oldDay = dayOf(StartDateOldValue);
            const int d = int(std::floor(std::fabs(value - oldDay)));
            // Opened as day 10 to day 12, with the end then moved by hand to day 15,
            // EndDayDisplace is 3. Moving the start to 11 gives d = 1 and an end of 12 + 3 + 1 =
            // 16; moving it to 8 gives 12 + 3 - 2 = 13.
            const double newEnd = value < double(StartDateOldValue) ? double(EndDateOldValue) + EndDayDisplace - d
                                                                    : double(EndDateOldValue) + EndDayDisplace + d;
            m->FieldByName(QStringLiteral("EndDate"))->SetAsDateTime(TDateTime(dayOf(newEnd)));
        } else if (end) {
            const double oldDay = dayOf(EndDateOldValue);
            const int e = int(std::floor(std::fabs(value - oldDay)));
            EndDayDisplace = value < double(EndDateOldValue) ? -e : e;
        }
    }
    // The time of the day stays; the date follows the changed date field.
    const char *target = start ? "StartDateTime" : end ? "EndDateTime" : nullptr;
    if (!target) return;
    TField *dt = m->FieldByName(QString::fromLatin1(target));
    // 45000.375 moved to day 45001 becomes 45001.375, still 09:00. An empty time field starts at
    // midnight.
    const double time = dt->IsNull() ? 0.0 : double(dt->AsDateTime()) - dayOf(dt->AsDateTime());
    dt->SetAsDateTime(TDateTime(dayOf(value) + time));
}

void TfEdAddCalendarEvents::RemindmeChange(TField *Sender)
{
    FRemindTimeEditable = !Sender->IsNull() && Sender->AsInteger() == 1;
    enable(this, "edRemindTime", FRemindTimeEditable);
}

void TfEdAddCalendarEvents::dbcbAllDayClick(TObject *)
{
    try {
        TDataSet *m = cdsMaster;
        TField *allDay = m->FieldByName(QStringLiteral("AllDay"));
        const bool on = !allDay->IsNull() && allDay->AsInteger() == 1;
        FTimesEditable = !on;
        enable(this, "edStartDateTime", FTimesEditable);
        enable(this, "edEndDateTime", FTimesEditable);
        // Switching the flag off only frees the two time controls; the times themselves remain.
        if (!on) return;
        TField *start = m->FieldByName(QStringLiteral("StartDateTime"));
        TField *finish = m->FieldByName(QStringLiteral("EndDateTime"));
        const double s = dayOf(start->AsDateTime());
        // 23:59 is 1439/1440 of a day; adding a full 1.0 would already fall on the next date.
        const double f = dayOf(finish->AsDateTime()) + (23 * 60 + 59) / 1440.0;
        // Times already at these bounds, within the rounding of doubles, leave the record as it
        // is, so the click does not put it in edit state for nothing.
        if (std::fabs(double(start->AsDateTime()) - s) < 1e-9 && std::fabs(double(finish->AsDateTime()) - f) < 1e-6)
            return;
        putInEdit(m);
        start->SetAsDateTime(TDateTime(s));
        finish->SetAsDateTime(TDateTime(f));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdAddCalendarEvents.dbcbAllDayClick");
    }
}
