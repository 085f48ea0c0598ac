/*
 * Builds a modal dialog in code, control by control, and turns its pickers into the two date and
 * time texts its caller needs. The constructor creates the controls, using small helpers that keep
 * the rows aligned, and then hooks the show and key handlers. The opener works directly on the
 * public control fields and reads StartText and EndText once the dialog has closed; nothing here
 * talks to the server or checks the input. The dialog ends through its modal result, which either
 * button or the Enter key sets.
 */
#include "crm/activities/uEdCreatNewActivities.h"

#include "base/connection/MultiLangCaptions.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {
// Owner takes the new control, and nothing here deletes it. Name is read as Latin-1, so it suits
// plain identifiers; Cyrillic captions are set separately.
template <class T> T *make(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    auto *c = new T(Owner);
    c->SetName(QString::fromLatin1(Name));
    c->SetParent(Parent);
    return c;
}

// The label sits 4 below the row's Top to line up with the 23-high field beside it: the row at 42
// has its label at 46 and its picker at 42. It ends at 126 (16 + 110), just short of the fields at
// 130.
TLabel *label(TComponent *Owner, TWinControl *Parent, const char *Name, const QString &Caption, int Top)
{
    auto *l = make<TLabel>(Owner, Parent, Name);
    l->SetCaption(Caption);
    l->SetBounds(16, Top + 4, 110, 18);
    return l;
}

TDateTimePicker *timePicker(TComponent *Owner, TWinControl *Parent, const char *Name, int Top)
{
    auto *p = make<TDateTimePicker>(Owner, Parent, Name);
    p->SetKind(dtkTime);
    // Seconds are not shown, yet StartText and EndText write the seconds the picker's time holds,
    // so a time set from code should have none.
    p->SetFormat(QStringLiteral("HH:mm"));
    p->SetBounds(130, Top, 90, 23);
    return p;
}

TComboBox *choice(TComponent *Owner, TWinControl *Parent, const char *Name, int Top)
{
    auto *c = make<TComboBox>(Owner, Parent, Name);
    // The user can pick an entry but not type one. The list starts empty, so the opener has to add
    // the entries.
    c->SetStyle(csDropDownList);
    c->SetBounds(130, Top, 200, 23);
    return c;
}
}   // namespace

TfEdCreatNewActivities::TfEdCreatNewActivities(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("fEdCreatNewActivities"));
    SetCaption(QStringLiteral("Създаване на нова дейност"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // The form sees keys before the focused control does; without this FormKeyDown would miss an
    // Enter pressed inside MemoText.
    SetKeyPreview(true);
    SetWidth(380);
    SetHeight(360);

    pMain = make<TAdvPanel>(this, this, "pMain");
    pMain->SetAlign(alClient);
    pMain->SetCaptionVisible(false);
    auto *buttons = make<TPanel>(this, pMain, "pButtons");
    buttons->SetAlign(alBottom);
    buttons->SetHeight(36);
    buttons->SetCaption(QString());
    btnCancel = make<TAdvGlowButton>(this, buttons, "btnCancel");
    btnCancel->SetCaption(QStringLiteral("&Cancel"));
    btnCancel->SetAlign(alRight);
    btnCancel->SetWidth(90);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnOK = make<TAdvGlowButton>(this, buttons, "btnOK");
    btnOK->SetCaption(QStringLiteral("&Ok"));
    btnOK->SetAlign(alRight);
    btnOK->SetWidth(90);
    btnOK->SetDefault(true);
    btnOK->SetModalResult(mrOk);

    pcMain = make<TAdvOfficePager>(this, pMain, "pcMain");
    pcMain->SetAlign(alClient);
    // The page is attached through SetPageControl instead of a parent, so it does not go through
    // make.
    tsMainData = new TTabSheet(this);
    tsMainData->SetName(QStringLiteral("tsMainData"));
    tsMainData->SetCaption(QStringLiteral("Общи данни"));
    tsMainData->SetPageControl(pcMain);
    pcMain->SetActivePage(tsMainData);

    label(this, tsMainData, "lblStartDate", QStringLiteral("Начална дата"), 12);
    eStartDate = make<TDateTimePicker>(this, tsMainData, "eStartDate");
    eStartDate->SetBounds(130, 12, 120, 23);
    eEndDate = make<TDateTimePicker>(this, tsMainData, "eEndDate");
    eEndDate->SetBounds(260, 12, 100, 23);
    eEndDate->SetVisible(false);
    label(this, tsMainData, "lblSTime", QStringLiteral("Начален час"), 42);
    dbeSTime = timePicker(this, tsMainData, "dbeSTime", 42);
    label(this, tsMainData, "lblETime", QStringLiteral("Краен час"), 72);
    dbeETime = timePicker(this, tsMainData, "dbeETime", 72);
    label(this, tsMainData, "lblRemind", QStringLiteral("Подсещане"), 102);
    cbxRemind = choice(this, tsMainData, "cbxRemind", 102);
    label(this, tsMainData, "lblActivityType", QStringLiteral("Тип"), 132);
    cbActivityType = choice(this, tsMainData, "cbActivityType", 132);
    MemoText = make<TMemo>(this, tsMainData, "MemoText");
    MemoText->SetBounds(16, 164, 340, 90);
    MemoText->SetWantReturns(false);

    OnShow = TNotifyEvent(this, &TfEdCreatNewActivities::FormShow);
    OnKeyDown = TKeyEvent(this, &TfEdCreatNewActivities::FormKeyDown);
}

void TfEdCreatNewActivities::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    SetActiveControl(eStartDate);
}

void TfEdCreatNewActivities::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    // Enter confirms, in the text as well (Ctrl+Enter breaks its line).
    if (Key == VK_RETURN && !(Shift & ssCtrl)) SetModalResult(mrOk);
}

// The day comes from the date picker and the time from the time picker; "nn" is the minutes, as
// "mm" is the month. 12 March 2024 with 09:30 gives "20240312 09:30:00".
QString TfEdCreatNewActivities::StartText() const
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), eStartDate->Date()) + QLatin1Char(' ') +
        FormatDateTime(QStringLiteral("hh:nn:ss"), dbeSTime->Time());
}

// Takes its day from eStartDate too, so a date set in eEndDate does not change the result.
QString TfEdCreatNewActivities::EndText() const
{
    return FormatDateTime(QStringLiteral("yyyymmdd"), eStartDate->Date()) + QLatin1Char(' ') +
        FormatDateTime(QStringLiteral("hh:nn:ss"), dbeETime->Time());
}

static void Initialization()
{
    RegisterFormClass<TfEdCreatNewActivities>(
        QStringLiteral("the reminder dialog the activity card's \"Създай напомняне\" creates by class"));
}
// Constructing this static object hands Initialization over at load time; no other code here calls
// it.
static const TUnitSection unit("uEdCreatNewActivities", Initialization);
