// The CRM activity card (FormID 2921): a call, meeting, task or other action of a user with its subject, type,
// status, priority, the record it is about, its schedule (start and due date, each with a time picker, a whole day
// or not, a reminder) and its description and solution. The due date follows a moved start by the same number of
// days and keeps the days the user moved it by; a whole day runs from 00:00 of the start to 23:59 of the due date;
// a due equal to the start is saved one minute later.
#pragma once

#include "base/forms/BaseEditMaster.h"
#include "crm/ClientelaExport.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Events.h"

#include <QtCore/QHash>

class TDBDateTimePicker;
class TField;
class TButton;
class TPopupMenu;
class TfEdCreatNewActivities;

// The job journal, where "Генериране на журнал към проект" puts a line of the activity.
inline constexpr int kJobJournalForm = 2581;
// The kind of record (DocumentType) of an activity's attached files.
inline constexpr int kCRMActivityAttachmentType = 18;

class CLIENTELA_API TfEdActivities : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdActivities() override;

    CORVAN_DECLARED(TDBDateTimePicker, dtpStartTime);
    CORVAN_DECLARED(TDBDateTimePicker, dtpEndTime);
    CORVAN_DECLARED(TButton, btnCreatAc);
    CORVAN_DECLARED(TButton, SpeedButton1);
    CORVAN_DECLARED(TButton, btnDocument);
    CORVAN_DECLARED(TPopupMenu, pmDocument);

    void FormCreate(TObject *Sender) override;
    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    void acSaveExecute(TObject *Sender) override;
    // A new activity is the user's own, today, from the next full hour for half an hour, unless its opener
    // (the calendar, another card) gave those values.
    virtual void cdsMasterAfterInsert(TDataSet *DataSet);
    // The date rules, bound to StartDate and EndDate.
    virtual void StartDateOnChange(TField *Sender);
    // The reminder's lead time is chosen only while the reminder is on.
    virtual void RemindOnChange(TField *Sender);
    // The all-day rule, bound to AllDay.
    virtual void AllDayOnChange(TField *Sender);
    // "Създай напомняне": the reminder dialog, and on OK the reminder activity the server makes from this one.
    virtual void btnCreatAcClick(TObject *Sender);
    // "Информация": the record the activity is about (2922); nothing for an activity about none.
    virtual void SpeedButton1Click(TObject *Sender);
    // "Генериране на журнал към проект": the job journal (2581) with a new line of the activity: its job when it is
    // about one (4), its start and end as the times, its description, its due date as the line's dates.
    virtual void acGenerateProjectJournalExecute(TObject *Sender);
    // "Документ" drops down its menu: the attached files and the job journal line.
    virtual void btnDocumentClick(TObject *Sender);
    // The reminder dialog owned by the card, filled from the activity: its start day and time, its due time, the
    // reminder's lead times and the activity types with the card's own chosen (else the first), an empty text.
    TfEdCreatNewActivities *NewReminderDialog();
    // Has the server make the reminder the dialog describes and says how it went; the server's answer (0: made).
    int CreateReminder(TfEdCreatNewActivities *Dialog);

protected:
    bool DateInChange = true;
    int EndDayDisplace = 0;
    TDateTime StartDateOldValue, EndDateOldValue;

private:
    void applyAllDay();
    QHash<TField *, TFieldNotifyEvent> m_chained;
};
