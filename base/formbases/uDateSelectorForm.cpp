/*
 * Draws a month as a grid of days and wraps it in a drop-down window that hands the chosen date to
 * a control. The calendar's m_date is the one source for the heading, the day numbers and the
 * selected cell: SetDate changes it and refills the grid, while a click on a day changes it in
 * place. The window turns keys into date changes and sends Enter and double clicks to choose,
 * which writes the date, raises OnDateChosen and closes, in that order.
 */
#include "base/formbases/uDateSelectorForm.h"

#include "base/connection/MultiLangCaptions.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDate>

namespace {
const char *const kMonths[] = {"Януари", "Февруари", "Март",      "Април",    "Май",     "Юни",
                               "Юли",    "Август",   "Септември", "Октомври", "Ноември", "Декември"};
const char *const kWeekDays[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Нд"};
constexpr int kCellWidth = 30;
constexpr int kCellHeight = 22;

QDate toQDate(TDateTime d)
{
    int y = 0, m = 0, day = 0;
    DecodeDate(d, y, m, day);
    return QDate(y, m, day);
}

TDateTime fromQDate(const QDate &d)
{
    return EncodeDate(d.year(), d.month(), d.day());
}

// The column (Monday 0) of the month's first day.
int firstColumn(const QDate &d)
{
    // Qt counts Monday as 1, so a month that begins on a Wednesday gives 3 - 1 = column 2.
    return QDate(d.year(), d.month(), 1).dayOfWeek() - 1;
}
}   // namespace

TMonthCalendar::TMonthCalendar(TComponent *AOwner) : TPanel(AOwner)
{
    SetBevelOuter(bvNone);
    const int width = 7 * kCellWidth + 10;
    btnPrevMonth = new TButton(this);
    btnPrevMonth->SetName(QStringLiteral("btnPrevMonth"));
    btnPrevMonth->SetParent(this);
    btnPrevMonth->SetCaption(QStringLiteral("<"));
    btnPrevMonth->SetTabStop(false);
    btnPrevMonth->SetBounds(2, 2, 28, 20);
    btnPrevMonth->OnClick = TNotifyEvent(this, &TMonthCalendar::btnPrevMonthClick);
    lblMonth = new TLabel(this);
    lblMonth->SetName(QStringLiteral("lblMonth"));
    lblMonth->SetParent(this);
    lblMonth->SetAlignment(taCenter);
    lblMonth->SetBounds(32, 4, width - 64, 18);
    btnNextMonth = new TButton(this);
    btnNextMonth->SetName(QStringLiteral("btnNextMonth"));
    btnNextMonth->SetParent(this);
    btnNextMonth->SetCaption(QStringLiteral(">"));
    btnNextMonth->SetTabStop(false);
    btnNextMonth->SetBounds(width - 30, 2, 28, 20);
    btnNextMonth->OnClick = TNotifyEvent(this, &TMonthCalendar::btnNextMonthClick);
    sgDays = new TStringGrid(this);
    sgDays->SetName(QStringLiteral("sgDays"));
    sgDays->SetParent(this);
    sgDays->SetColCount(7);
    // One row of weekday names and six of weeks: a 31-day month that begins on a Sunday needs 6 +
    // 31 = 37 cells, more than five weeks hold.
    sgDays->SetRowCount(7);
    sgDays->SetFixedCols(0);
    sgDays->SetFixedRows(1);
    sgDays->SetDefaultColWidth(kCellWidth);
    sgDays->SetDefaultRowHeight(kCellHeight);
    for (int c = 0; c < 7; ++c) {
        sgDays->SetColWidths(c, kCellWidth);
        sgDays->SetCells(c, 0, QString::fromUtf8(kWeekDays[c]));
    }
    for (int r = 0; r < 7; ++r) sgDays->SetRowHeights(r, kCellHeight);
    // The weekday row sits in the heading: the days begin below it.
    sgDays->SetBounds(2, kHeadingHeight - kCellHeight, width - 4, 7 * kCellHeight + 4);
    sgDays->OnSelectCell = TSelectCellEvent(this, &TMonthCalendar::sgDaysSelectCell);
    sgDays->OnDblClick = TNotifyEvent(this, &TMonthCalendar::sgDaysDblClick);
    // The grid starts at 46 - 22 = 24, so its weekday row ends at 46, and the six weeks below take
    // 132 more.
    SetBounds(0, 0, width, kHeadingHeight + 6 * kCellHeight + 6);
    // This comes last because filling the month needs the label and the grid made above.
    SetDate(::Date());
}

void TMonthCalendar::SetDate(TDateTime Value)
{
    m_date = DateOf(Value);
    fillMonth();
    if (OnChange) OnChange(this);
}

void TMonthCalendar::ShiftMonth(int Months)
{
    // The day is cut to the length of the new month: 31 January goes to the last day of February,
    // and going back from there gives 28 or 29 January, not the 31st.
    SetDate(fromQDate(toQDate(m_date).addMonths(Months)));
}

int TMonthCalendar::DayAt(int ACol, int ARow) const
{
    if (ARow < 1 || ACol < 0 || ACol > 6) return 0;
    const QDate d = toQDate(m_date);
    // With the 1st in column 2, the cell at column 2 of row 1 gives 0 + 2 - 2 + 1 = 1, and column
    // 0 of row 2 gives 7 + 0 - 2 + 1 = 6. Cells before the 1st come out at 0 or less, those after
    // the month's end above its length; both become 0.
    const int day = (ARow - 1) * 7 + ACol - firstColumn(d) + 1;
    return day >= 1 && day <= d.daysInMonth() ? day : 0;
}

void TMonthCalendar::CellOfDay(int Day, int &ACol, int &ARow) const
{
    // The reverse of DayAt: with the 1st in column 2, day 6 has index 2 + 6 - 1 = 7, which is
    // column 0 of row 2. The day isn't checked against the month.
    const int index = firstColumn(toQDate(m_date)) + Day - 1;
    ACol = index % 7;
    ARow = index / 7 + 1;
}

void TMonthCalendar::fillMonth()
{
    // While this is set, sgDaysSelectCell returns at once, so selecting the cell below can neither
    // change m_date nor raise OnChange a second time.
    m_filling = true;
    const QDate d = toQDate(m_date);
    lblMonth->SetCaption(QString::fromUtf8(kMonths[d.month() - 1]) + QLatin1Char(' ') + QString::number(d.year()));
    for (int r = 1; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            const int day = DayAt(c, r);
            // Cells outside the month are blanked, which also clears the numbers left from the
            // month shown before.
            sgDays->SetCells(c, r, day ? QString::number(day) : QString());
        }
    int col = 0, row = 1;
    CellOfDay(d.day(), col, row);
    sgDays->SelectCell(col, row);
    m_filling = false;
}

void TMonthCalendar::btnPrevMonthClick(TObject *)
{
    ShiftMonth(-1);
}

void TMonthCalendar::btnNextMonthClick(TObject *)
{
    ShiftMonth(1);
}

void TMonthCalendar::sgDaysSelectCell(TObject *, int ACol, int ARow, bool &CanSelect)
{
    if (m_filling) return;
    const int day = DayAt(ACol, ARow);
    // Refusing the blank cells keeps the selection on a real day, in step with m_date.
    CanSelect = day > 0;
    if (!CanSelect) return;
    const QDate d = toQDate(m_date);
    // The month stays the same here, so m_date is set directly and the grid needn't be filled
    // again.
    m_date = fromQDate(QDate(d.year(), d.month(), day));
    if (OnChange) OnChange(this);
}

void TMonthCalendar::sgDaysDblClick(TObject *)
{
    if (DayAt(sgDays->Col(), sgDays->Row()) > 0 && OnDayDblClick) OnDayDblClick(this);
}

// ---------------------------------------------------------------------------------------------------------------

TfDateSelectorForm::TfDateSelectorForm(TComponent *AOwner, TControl *Control, bool ReadOnly) : TForm(AOwner)
{
    SetName(QStringLiteral("fDateSelectorForm"));
    SetBorderStyle(bsNone);
    SetDropDown(true);
    SetAlphaBlend(true);
    SetAlphaBlendValue(254);
    // The form gets the keys before the focused grid; FormKeyDown clears those it handles, so the
    // grid doesn't move its selection as well.
    SetKeyPreview(true);
    SetPosition(poDesigned);
    Calendar = new TMonthCalendar(this);
    Calendar->SetName(QStringLiteral("Calendar"));
    Calendar->SetParent(this);
    Calendar->SetAlign(alLeft);
    Calendar->OnDayDblClick = TNotifyEvent(this, &TfDateSelectorForm::CalendarDblClick);
    SetWidth(Calendar->Width());
    SetHeight(Calendar->Height());
    OnShow = TNotifyEvent(this, &TfDateSelectorForm::FormShow);
    OnClose = TCloseEvent(this, &TfDateSelectorForm::FormClose);
    OnDeactivate = TNotifyEvent(this, &TfDateSelectorForm::FormDeactivate);
    OnKeyDown = TKeyEvent(this, &TfDateSelectorForm::FormKeyDown);
    isReadOnly = ReadOnly;
    // Null when no control was given or its owner is not a control; the window is then not placed
    // here and CopyDateToControl writes nothing.
    OwnerControl = Control ? dynamic_cast<TControl *>(Control->Owner()) : nullptr;
    // Under the control that receives the date, moved left when it would pass the screen's right edge.
    if (OwnerControl && OwnerControl->Parent()) {
        const TPoint corner = OwnerControl->ClientToScreen(TPoint{0, 0});
        SetLeft(corner.X);
        SetTop(corner.Y + OwnerControl->Height());
        // On a screen 1920 wide, a window 220 wide that would start at 1800 is moved to 1700.
        if (Screen()->Width() - Width() < Left()) SetLeft(Screen()->Width() - Width());
    }
}

void TfDateSelectorForm::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    while (Width() <= Calendar->Width()) SetWidth(Width() + 1);
    if (Left() + Width() > Screen()->WorkAreaWidth()) SetLeft(Screen()->WorkAreaWidth() - Width());
    SetActiveControl(Calendar->sgDays);
}

void TfDateSelectorForm::FormClose(TObject *, TCloseAction &Action)
{
    // The window is freed after closing, so whoever opened it must not keep a plain pointer to it.
    Action = caFree;
}

void TfDateSelectorForm::FormDeactivate(TObject *)
{
    Close();
}

void TfDateSelectorForm::choose()
{
    // Set before the event, so that DateChosen() is already true inside an OnDateChosen handler.
    m_chosen = true;
    CopyDateToControl();
    // The handler may free the window or cause it to close, so it is checked before Close.
    TWeak<TCustomForm> self(this);
    if (OnDateChosen) OnDateChosen(this);
    if (self) Close();
}

void TfDateSelectorForm::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    // Combinations with Alt or Ctrl are left alone; Shift makes no difference to the keys below.
    if (Shift & (ssAlt | ssCtrl)) return;
    int days = 0;
    switch (Key) {
    case VK_ESCAPE:
        Key = 0;
        Close();
        return;
    case VK_RETURN:
        Key = 0;
        choose();
        return;
    case VK_LEFT:
        days = -1;
        break;
    case VK_UP:
        days = -7;
        break;
    case VK_RIGHT:
        days = 1;
        break;
    case VK_DOWN:
        days = 7;
        break;
    default:
        return;
    }
    Key = 0;
    // A date counts whole days, so the step may cross into another month: 31 January plus 1 is 1
    // February, and SetDate then shows February.
    Calendar->SetDate(Calendar->Date() + days);
}

void TfDateSelectorForm::CalendarDblClick(TObject *)
{
    // The heading (month and weekday names) only turns the month.
    const int y = Calendar->sgDays->ClientToScreen(TPoint{0, 0}).Y - ClientToScreen(TPoint{0, 0}).Y;
    if (y + Calendar->sgDays->RowHeights(0) >= TMonthCalendar::kHeadingHeight - 2) choose();
}

void TfDateSelectorForm::CopyDateToControl()
{
    if (isReadOnly || !OwnerControl) return;
    try {
        const TDateTime date = Calendar->Date();
        if (auto *edit = dynamic_cast<TDBEdit *>(OwnerControl)) {
            TField *field = edit->Field();
            if (!field || !field->DataSet()) return;
            TDataSet *ds = field->DataSet();
            // A record being inserted or edited stays in its state; Edit is called only from
            // another state.
            if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
            field->SetAsDateTime(date);
        } else if (auto *combo = dynamic_cast<TCustomComboBox *>(OwnerControl)) {
            combo->SetText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), date));
        }
    } catch (const std::exception &e) {
        // The failure is logged and not passed on, so choose still raises OnDateChosen and closes
        // the window.
        TELException(QString::fromUtf8(e.what()), "TfDateSelectorForm.CopyDateToControl");
    }
}
