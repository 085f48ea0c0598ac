// The drop-down calendar of date controls: a borderless window with a month calendar, placed under the control
// it serves. Escape closes it; Enter, or a double click on a day, writes the calendar's date into the control
// and closes it; the arrow keys move the date by a day (left, right) or a week (up, down). It closes as soon as
// it loses the focus and frees itself when closed.
//
// The control that receives the date is the owner of the control given to the constructor (the "▼" button of
// a date field belongs to its edit): a data-aware edit gets its field set to the date (the dataset put into
// edit), a data-aware combo box gets the text "dd/mm/yyyy". A read-only picker writes nothing. A caller that
// wants the date for itself (a criteria grid) reads it in OnDateChosen, which runs on Enter or a double click,
// after the date has been written and before the window closes.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/Forms.h"

class TButton;
class TLabel;
class TStringGrid;

// A month calendar: a heading with the previous and next month buttons and the month's name, and a grid of the
// month's days by week, Monday first (row 0 the weekday names). Only the cells of the month's days can be chosen.
class STEMWERK_API TMonthCalendar : public TPanel {
public:
    explicit TMonthCalendar(TComponent *AOwner);

    // The chosen date, without a time of day.
    TDateTime Date() const { return m_date; }
    // Shows the date's month with the date chosen (the time of day dropped); OnChange.
    void SetDate(TDateTime Value);
    // The same day (or the month's last) Months months on.
    void ShiftMonth(int Months);
    // The day of the month in a cell of the day grid; 0 for a cell outside the month (and for row 0).
    int DayAt(int ACol, int ARow) const;
    // The cell of a day of the shown month.
    void CellOfDay(int Day, int &ACol, int &ARow) const;
    // The height of the heading above the day grid: a double click there never chooses a day.
    static constexpr int kHeadingHeight = 46;

    TButton *btnPrevMonth = nullptr;
    TButton *btnNextMonth = nullptr;
    TLabel *lblMonth = nullptr;
    TStringGrid *sgDays = nullptr;
    TNotifyEvent OnChange;
    // A double click on a day of the grid.
    TNotifyEvent OnDayDblClick;

    void btnPrevMonthClick(TObject *Sender);
    void btnNextMonthClick(TObject *Sender);
    void sgDaysSelectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    void sgDaysDblClick(TObject *Sender);

private:
    void fillMonth();
    TDateTime m_date = 0;
    bool m_filling = false;
};

class STEMWERK_API TfDateSelectorForm : public TForm {
public:
    // Control: the drop-down button (or, for a grid, the grid); its owner receives the date.
    TfDateSelectorForm(TComponent *AOwner, TControl *Control, bool ReadOnly);

    TMonthCalendar *Calendar = nullptr;
    TControl *OwnerControl = nullptr;
    bool isReadOnly = false;
    // Enter or a double click on a day: the date is chosen (CopyDateToControl has run); the window closes after.
    TNotifyEvent OnDateChosen;
    bool DateChosen() const { return m_chosen; }

    // Writes the calendar's date into OwnerControl (nothing when read-only or for another kind of control).
    void CopyDateToControl();

    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormDeactivate(TObject *Sender);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void CalendarDblClick(TObject *Sender);

private:
    void choose();
    bool m_chosen = false;
};
