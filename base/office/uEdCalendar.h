// TfEdCalendar (unit uEdCalendar): the base of the resource calendars. A read-only scheduler over the screen's
// master dataset (one event a row), a check list of the resources beside it (checked: shown), grouping by
// resource or date, resources per page, the whole day or only the working hours of a business group, and the
// user's choices in the screen's settings node. It shows nothing by itself: a descendant says which resources exist
// (GetResourceList), which events the shown period needs (GenerateFilter), what a new event gets (AddRecord) and
// which card opens an event (OpenCard). Whenever the shown period changes the events are read again.
//
// TfEdAddCalendarEvents (unit uEdAddCalendarEvents): the card of one calendar event, whose date logic keeps the end
// following the start.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseEdit.h"
#include "base/forms/BaseEditMaster.h"
#include "platform/rtl/DateTime.h"

class TButton;
class TCheckListBox;
class TDateTimePicker;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TScheduler;
struct TSchedulerResource;

class STEMWERK_API TfEdCalendar : public TfBaseEdit {
public:
    using TfBaseEdit::TfBaseEdit;
    ~TfEdCalendar() override;

    CORVAN_DECLARED(TPanel, pResources);
    CORVAN_DECLARED(TCheckListBox, lstResource);
    CORVAN_DECLARED(TPanel, pNavigator);
    CORVAN_DECLARED(TDateTimePicker, dtpDate);
    CORVAN_DECLARED(TButton, btnResPrev);
    CORVAN_DECLARED(TButton, btnResNext);
    CORVAN_DECLARED(TScheduler, schMainCalendar);
    CORVAN_DECLARED(TPopupMenu, pmScheduler);
    CORVAN_DECLARED(TPopupMenu, pmResources);

    // The period the navigator shows; set before every load.
    TDateTime pblFirstDate;
    TDateTime pblLastDate;
    // 0 no grouping, 1 by resource, 2 by date.
    int iGroupingKind = 1;
    // The business group whose working hours are shown; empty: the session's.
    QString sWorkTimeBGId;
    QString vResourceFieldName;

    // The master's columns the scheduler reads; descendants change what differs.
    struct TFieldMap {
        QString Caption = QStringLiteral("Subject");
        QString Start = QStringLiteral("StartDateTime");
        QString Finish = QStringLiteral("EndDateTime");
        QString Id = QStringLiteral("Id");
        QString EventType = QStringLiteral("EventType");
        QString LabelColor = QStringLiteral("LabelColor");
        QString Location = QStringLiteral("MeetingLocation");
        QString Message = QStringLiteral("Description");
        QString Options = QStringLiteral("Options");
        QString Resource = QStringLiteral("User_Id");
        QString State = QStringLiteral("Priority");
        QString AllDay = QStringLiteral("AllDay");
    } FieldMap;

    // The hooks, in the order descendants fill them.
    virtual void SetCDSFilter();
    virtual void GenerateFilter(Variant &Filter) {}
    virtual void AddRecord(TDateTime Start, TDateTime Finish, const TSchedulerResource *Resource) {}
    virtual void GetResourceList(Variant &List) {}
    virtual void OpenCard(const QString &ID) {}

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void SaveFormSetings() override;
    void LoadResource(const QString &SelectedList);
    void CustomUpdateActionState() override;
    void acInsertRecordExecute(TObject *Sender) override;
    // A refresh (the main window's F5 and "Обновяване", a saved card's refresh of its caller) re-reads the events
    // and shows them.
    void acRefreshExecute(TObject *Sender) override;

    void SetGroupingKind(int Kind);
    void SetResourcesPerPage(int Count);
    void SetWorkTimeOnly(int WorkTime);
    // The events of the master dataset into the scheduler.
    void LoadEvents();

    // Handlers.
    void AfterConstruction() override;
    void FormCreate(TObject *Sender) override;
    virtual void cdsMasterAfterOpen(TDataSet *DataSet);
    virtual void miPerPageClick(TObject *Sender);
    virtual void miGroupingClick(TObject *Sender);
    virtual void miScheduleClick(TObject *Sender);
    virtual void miTodayClick(TObject *Sender);
    virtual void miCheckAllClick(TObject *Sender);
    virtual void miInvertClick(TObject *Sender);
    virtual void miUncheckAllClick(TObject *Sender);
    virtual void btnPeriodClick(TObject *Sender);
    virtual void btnResourcePageClick(TObject *Sender);
    void lstResourceClickCheck(TObject *Sender);
    void dtpDateChange(TObject *Sender);
    void schPeriodChanged(TObject *Sender);
    void schEventDblClick(TObject *Sender);
    void schInsertRequest(TObject *Sender);

private:
    void loadWorkHours();
    void checkMenu(TPopupMenu *Menu, const char *Group, int Tag);
    void syncResourceVisibility();
    void updateResourceNavigator();
};

class STEMWERK_API TfEdAddCalendarEvents : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
    ~TfEdAddCalendarEvents() override;

    // True while the date logic writes fields, and from creation until the card is shown.
    bool DateInChange = true;
    // Days by which the user moved the end date.
    int EndDayDisplace = 0;
    TDateTime StartDateOldValue;
    TDateTime EndDateOldValue;

    void FormShow(TObject *Sender) override;
    void AttachDynamicEvents(TDataSet *DS) override;
    // The change handler of StartDate and EndDate.
    virtual void DateFieldChange(TField *Sender);
    // The reminder box: the reminder time is editable exactly when it is checked.
    virtual void RemindmeChange(TField *Sender);
    // The all-day box: whole days, and the time editors off.
    virtual void dbcbAllDayClick(TObject *Sender);
    // Whether the start and end time editors and the reminder time are editable now.
    bool TimesEditable() const { return FTimesEditable; }
    bool RemindTimeEditable() const { return FRemindTimeEditable; }

private:
    void allDayChange(TField *Sender);
    bool FTimesEditable = true;
    bool FRemindTimeEditable = false;
};
