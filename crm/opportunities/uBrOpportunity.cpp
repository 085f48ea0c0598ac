/*
 * Describes the opportunity list and card as declarative screen texts and adds the card's own
 * behaviour in code. Both screens offer the same two activity commands, which tie an activity to
 * an opportunity by kind 3 and the record's Id. AttachDynamicEvents hangs the range check on the
 * Probability field and keeps the handler it found there, so that both run when the value changes.
 * The remaining methods open the functions menu, place the information button and show the related
 * record.
 */
#include "crm/opportunities/uBrOpportunity.h"

#include "crm/activities/uEdActivitiesDetail.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// For the record OPP-1-0002 miActivity restricts the activities to RelatedToType 3,
// RelatedToType_Id OPP-1-0002 and the current company. The kind 3 in the restriction must equal
// the one in the defaults of miGenerateActivity, or a new activity would not appear in its
// opportunity's list.
CORVAN_SCREEN(TfBrOpportunity, R"~(
set self Caption="Възможности"
set btnCard Caption="Възможност"
dataset cdsMaster
command miActivity "Дейности" handler=miActivityClick form=2920 options=so_Normal in=pmFuncitons needs=record \
    restrict="D_CRMActivities.RelatedToType,=,3,&D_CRMActivities.RelatedToType_Id,=,<#Field(Id)#>," \
    "&D_CRMActivities.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command miGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=pmFuncitons needs=record filter="1,=,1," \
    defaults="RelatedToType=3;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(OpportunityName)#>"
)~");

// The two commands repeat those of the list, so a change to one screen belongs in the other too. A
// handler named after "on" has its SCREEN_HANDLER entry at the end. SpeedButton1 gets no position
// here because FormCreate places it.
CORVAN_SCREEN(TfEdOpportunity, R"~(
object btnFunction: TButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFuncitons: TPopupMenu
on btnFunction.OnClick btnFunctionClick
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field OpportunityName "Наименование" edit Width=360
field Type "Тип" combo
field SalesPerson_Id "Търговец" selector
field N_SalesPerson_Name "Търговец име" edit Width=240
field LeadSource "Източник" edit Width=240
field RelatedToType "Относно" combo
field RelatedToType_Name "Относно описание" edit Width=320
field Campaign_Id "Код на кампания" edit
field N_CRMCampaign_Name "Кампания" edit Width=320
field ExpectedCloseDate "Крайна дата" date
field SalesStage "Текущ етап" combo
field NextStep "Следваща стъпка" edit Width=320
field Amount "Сума" edit
field Currency_Id "Валута" edit
field Probability "Вероятност %" edit
field Description "Описание" memo Width=420 Height=100
command miActivity "Дейности" handler=miActivityClick form=2920 options=so_Normal in=pmFuncitons needs=record \
    restrict="D_CRMActivities.RelatedToType,=,3,&D_CRMActivities.RelatedToType_Id,=,<#Field(Id)#>," \
    "&D_CRMActivities.Comp_Id,=,<#(CURRENTCOMPANY)#>,"
command miGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=pmFuncitons needs=record filter="1,=,1," \
    defaults="RelatedToType=3;RelatedToType_Id=<#Field(Id)#>;RelatedToType_Name=<#Field(OpportunityName)#>"
object SpeedButton1: TButton in tsMainData Caption="i" Hint="Информация" Width=24 Height=24
on SpeedButton1.OnClick SpeedButton1Click
)~",
              {SCREEN_HANDLER(TfEdOpportunity, btnFunctionClick), SCREEN_HANDLER(TfEdOpportunity, SpeedButton1Click)});

TfBrOpportunity::~TfBrOpportunity() = default;
TfEdOpportunity::~TfEdOpportunity() = default;

// The base class goes first, so a handler it sets on Probability is saved and chained rather than
// lost. Attaching twice to the same field without a reset between would save this handler as its
// own predecessor, and it would call itself endlessly.
void TfEdOpportunity::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMaster::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        if (TField *p = DS->FindField(QStringLiteral("Probability"))) {
            m_probabilityChange = p->OnChange;
            p->OnChange = TFieldNotifyEvent(this, &TfEdOpportunity::ProbabilityOnChange);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdOpportunity.AttachDynamicEvents"));
    }
}

void TfEdOpportunity::ProbabilityOnChange(TField *Sender)
{
    // The earlier handler runs before the check, and again for the value put back, so it sees the
    // final value as well.
    if (m_probabilityChange) m_probabilityChange(Sender);
    if (m_reverting || Sender->IsNull()) return;
    const double value = Sender->AsFloat();
    if (value >= 0 && value <= 100) return;
    MessageDlgEx(
        MessageTextOr(QStringLiteral("err_ValueOutofRange"), QStringLiteral("Стойността е извън допустимите граници!")),
        mtError, MsgButtons({mbOK}), 0);
    const Variant old = Sender->OldValue();
    // SetValue raises OnChange again, and the flag keeps that nested call from checking. With a
    // stored 120 and a typed 150, the restored 120 would otherwise be refused in its turn, over
    // and over.
    m_reverting = true;
    Sender->SetValue(VarIsNull(old) ? Variant(0) : old);
    m_reverting = false;
}

void TfEdOpportunity::btnFunctionClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The menu opens at the button's lower left corner; a Sender that is no control gives the
    // screen's origin.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFuncitons->Popup(at.X, at.Y);
}

void TfEdOpportunity::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    if (auto *e = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edRelatedToType_Name")))) {
        // Left and Top count from the parent, so the button must share the edit's parent before it
        // takes its bounds. An edit at 100 with width 320 puts it at 424, leaving a gap of 4.
        SpeedButton1->SetParent(e->Parent());
        SpeedButton1->SetBounds(e->Left() + e->Width() + 4, e->Top(), 24, e->Height());
    }
}

// Without a related Id nothing opens. A dataset lacking RelatedToType counts as kind 0, which is
// passed on as 1, a contragent.
void TfEdOpportunity::SpeedButton1Click(TObject *)
{
    TField *id = cdsMaster->FindField(QStringLiteral("RelatedToType_Id"));
    TField *type = cdsMaster->FindField(QStringLiteral("RelatedToType"));
    if (!id || id->IsNull()) return;
    // An opportunity's kinds (0 contragent, 1 contact) are the activities' kinds less one.
    ShowCRMRelatedRecord(this, id->AsString(), QString::number((type ? type->AsInteger() : 0) + 1));
}
