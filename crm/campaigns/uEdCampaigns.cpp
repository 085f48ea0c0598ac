/*
 * Declares four CRM screens as text given to CORVAN_SCREEN, and adds code to the campaign card
 * alone. The card's save first asks NumberFromCRMSetup for a code and goes on to the base save
 * only when the record has one. Its button opens the popup menu that the description fills with a
 * command of its own and the attached files. The list and the card each carry the same command for
 * a new activity.
 */
#include "crm/campaigns/uEdCampaigns.h"

#include "crm/contacts/CRMSetup.h"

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

// The new activity is opened as form 2921, with Campaign_Id filled from the Id of the list's
// current row.
CORVAN_SCREEN(TfBrCampaigns, R"~(
set self Caption="Кампании"
set btnCard Caption="Кампания"
dataset cdsMaster
command miGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=pmFuncitons needs=record filter="1,=,1," defaults="Campaign_Id=<#Field(Id)#>"
)~");

// The spelling pmFuncitons ties together the menu object, the in= of the command, the parent of
// the two items and the member declared in the header, so it can only be changed in all of them at
// once.
CORVAN_SCREEN(TfEdCampaigns, R"~(
object btnFunction: TButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFuncitons: TPopupMenu
on btnFunction.OnClick btnFunctionClick
dataset cdsMaster
tab pcMaster tsMainData "Кампания"
field Id "Код" edit
field Name "Име" edit Width=360
field SalesPerson_Id "Търговец" selector
field SalesPerson_Name "Код търговец" edit Width=240
field Status "Статус" combo
field Type "Тип" combo
field StartDate "Начална дата" date
field EndDate "Крайна дата" date
field CreateDate "Дата на създаване" date
tab pcMaster tsDetails "Детайли"
field Objective "Цел" memo Width=420 Height=80
field Description "Описание" memo Width=420 Height=80
tab pcMaster tsAdditional "Допълнителни данни"
section "Финанси"
field Budget "Бюджет" edit
field ExpectedRevenue "Очакван приход" edit
field ActualCost "Действителен разход" edit
field ExpectedCost "Очакван разход" edit
command miGenerateActivity "Създай Дейност" handler=miGenerateActivityClick form=2921 options=so_NewRecord \
    in=pmFuncitons needs=record filter="1,=,1," defaults="Campaign_Id=<#Field(Id)#>"
object miFunctionsSeparator: TMenuItem in pmFuncitons Caption="-"
object miAttachFile: TMenuItem in pmFuncitons Action=acAttachFile Caption="Прикачени файлове"
)~",
              {SCREEN_HANDLER(TfEdCampaigns, btnFunctionClick)});

CORVAN_SCREEN(TfEdTeam, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Екип"
field Caption "Наименование" edit Width=320
field SalesPerson_Id "Търговец" selector
field SalesPerson_Name "Търговец име" edit Width=240
field Description "Описание" memo Width=420 Height=100
)~");

CORVAN_SCREEN(TfCRMSetup, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Настройка"
section "Числени серии"
field CampaignsSeries_Id "Серия за кампании" selector
field ContactsSeries_Id "Серия за контакти" selector
)~");

TfBrCampaigns::~TfBrCampaigns() = default;
TfEdCampaigns::~TfEdCampaigns() = default;
TfEdTeam::~TfEdTeam() = default;
TfCRMSetup::~TfCRMSetup() = default;

// Numbers the record before the base class stores it, so that the stored row already has its code.
void TfEdCampaigns::acSaveExecute(TObject *Sender)
{
    try {
        switch (NumberFromCRMSetup(cdsMaster, QStringLiteral("CampaignsSeries_Id"))) {
        case TCRMNumbering::NoSeries:
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CRMCampaignWithoutCode"),
                                       QStringLiteral("В настройката на CRM няма серия за кампании. Въведете код на "
                                                      "кампанията.")),
                         mtError, MsgButtons({mbOK}), 0);
            // Leaves without the base save, so the card keeps what was typed and the user can add
            // a code and press OK again.
            return;
        case TCRMNumbering::Failed:
            MessageDlgEx(MessageTextOr(QStringLiteral("err_CRMCampaignSeries"),
                                       QStringLiteral("Не може да се вземе следващ номер от серията за кампании.")),
                         mtError, MsgButtons({mbOK}), 0);
            // Thrown after the message is shown, so that the failure skips the base save.
            throw Exception(QStringLiteral("Ne moje da generira seria za CampaignsId"));
        // Kept and Numbered both come here: either way the Id is filled.
        default:
            break;
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdCampaigns.acSaveExecute"));
        return;
    }
    TfBaseEditMasterDetail::acSaveExecute(Sender);
}

// Drops the menu from the button's lower left corner: a button 25 high gives the client point (0,
// 25), turned into screen coordinates. A sender that is no control puts the menu at the screen's
// origin.
void TfEdCampaigns::btnFunctionClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFuncitons->Popup(at.X, at.Y);
}
