/*
 * Edits one service and fills in two values the user may leave out. Inserting a record raises
 * cdsMasterAfterInsert, which asks the server for the company's template at once, so the user sees
 * it before saving. The code is drawn later, in acSaveExecute, so a card that is opened and
 * cancelled uses up no number. That method then makes the focused editor write its text and hands
 * over to the base class for the save itself. The menu entries work on the current record of
 * cdsMaster.
 */
#include "nomenclatures/services/uEdService.h"

#include "nomenclatures/services/ServiceCommands.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The AfterInsert line is what brings the template into a new record; without it
// cdsMasterAfterInsert would not be bound here. Each name in an event line that refers to a method
// of this class needs its entry in the SCREEN_HANDLER list.
CORVAN_SCREEN(TfEdService, R"~(
on cdsMaster.AfterInsert cdsMasterAfterInsert
object pnlServiceButtons: TPanel in pMainHolder Align=alLeft Width=130
object pService: TPopupMenu
object btnService: TButton in pnlServiceButtons Caption="Услуга" Left=8 Top=4 Width=110 Height=24
on btnService.OnClick btnServiceClick
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Услуга"
field Id "Код" edit
field ServiceTemplate_Id "Шаблон за услуга" edit
field Description "Описание" edit Width=360
field Description2 "Описание 2" edit Width=360
field Fisc_print_name "Наименование за фискален бон" edit
field Measure_Id "Мярка" edit
field Norm "Норма" edit
field ServiceGroup_Id "Група услуги" selector
field ServiceGroup_Description "Група" edit Width=260
field Blocked "Блокиран" check
tab pcMaster tsInvoicing "Фактуриране"
field UnitCost "Разходи за единица" edit
field UnitPrice "Ед. цена" edit
field PriceIncludesVAT "Цената вкл. ДДС" check
field AllowInvoiceDisc "Разрешава отст. ф-ра" check
field GenProdPostGroup_Id "Осчет. група продукт" edit
field VATProdPostGroup_Id "ДДС група продукт" edit
field VATBusPostGroup_Id "ДДС група бизнес" edit
tab pcMaster tsAdditional "Допълнителни данни"
field ExpandDescription "Разширено описание" memo Width=420 Height=160
command acServiceRecords "Записи" handler=miRecordsClick form=2190 in=pService options=so_Normal \
    restrict="Service_Id,=,<#Field(Id)#>,"
command acMaterialNorms "Разх. норми на материали" handler=miMaterialNormsClick form=3130 in=pService \
    options=so_Normal restrict="Service_Id,=,<#Field(Id)#>," defaults="Service_Id=<#Field(Id)#>"
object miServiceSeparator: TMenuItem in pService Caption="-"
command acSalePrices "Цени - продажби" handler=miSalePricesClick form=2250 in=pService options=so_Normal \
    filter="Item_Id,=,<#Field(Id)#>," defaults="Item_Id=<#Field(Id)#>;ItemType=1"
object acDiscounts: TAction in AcListBase Caption="Отстъпки - продажби"
object miDiscounts: TMenuItem in pService Action=acDiscounts
on acDiscounts.OnExecute miDiscountsClick
object acNormHours: TAction in AcListBase Caption="Нормовремена"
object miNormHours: TMenuItem in pService Action=acNormHours
on acNormHours.OnExecute miNormHoursClick
)~",
              {SCREEN_HANDLER(TfEdService, cdsMasterAfterInsert), SCREEN_HANDLER(TfEdService, btnServiceClick),
               SCREEN_HANDLER(TfEdService, miDiscountsClick), SCREEN_HANDLER(TfEdService, miNormHoursClick)});

TfEdService::~TfEdService() = default;

void TfEdService::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        Variant v;
        // RequestValue must return exactly 1 here, whereas GetNextSerieNo below reports success
        // with 0. With no connection, another result or an empty template the field is left
        // untouched and the insert goes on.
        if (DM && DM->GetServerMethods() &&
            DM->GetServerMethods()->RequestValue(0, QStringLiteral("C_CompanySetup"), QStringLiteral("SrvTemplate_Id"),
                                                 FilterRows().Where(QStringLiteral("C_CompanySetup.Id"),
                                                                    QStringLiteral("="), Variant(LocalData.CompanyID)),
                                                 v, false) == 1 &&
            !VarToStr(v).isEmpty())
            DataSet->FieldByName(QStringLiteral("ServiceTemplate_Id"))->SetValue(v);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdService.cdsMasterAfterInsert");
    }
}

void TfEdService::acSaveExecute(TObject *Sender)
{
    TField *id = cdsMaster->FindField(QStringLiteral("Id"));
    // A code of blanks counts as empty, and a code already present is kept. If the record has no
    // Series_Id field, an empty series is passed. With an empty Id and a returned number S-0012
    // the record is saved as S-0012; if no number is given, Id stays empty and the save still goes
    // to the base class.
    if (id && id->AsString().trimmed().isEmpty() && DM && DM->GetServerMethods()) {
        QString no;
        TField *series = cdsMaster->FindField(QStringLiteral("Series_Id"));
        if (DM->GetServerMethods()->GetNextSerieNo(series ? series->AsString() : QString(), LocalData.BGId, no) == 0) {
            // A field can be set only while the data set is in edit or insert state; a new record
            // is in insert state already.
            if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
            id->SetAsString(no);
        }
    }
    // The focused editor writes what it holds into the record as the focus leaves it and comes back.
    if (!pblIsImport && Visible()) {
        // Skipped during import and on a hidden form, where focus cannot be moved. If btnOk
        // already has the focus, the editor was left earlier and has written its text.
        TWinControl *focused = ActiveControl();
        if (focused && focused != static_cast<TWinControl *>(btnOk) && btnOk && btnOk->CanFocus()) {
            btnOk->SetFocus();
            // Checked again because leaving the editor may run handlers that disable or hide it.
            if (focused->CanFocus()) focused->SetFocus();
        }
    }
    // The base save comes last, so that it finds both the drawn code and the editor's text in the
    // record.
    TfBaseEditMaster::acSaveExecute(Sender);
}

void TfEdService::btnServiceClick(TObject *Sender)
{
    // The point is the button's lower left corner: with the height 24 from the screen text, client
    // point (0, 24) is turned into screen coordinates. A sender that is not a control opens the
    // menu at the screen's corner (0, 0).
    auto *button = dynamic_cast<TControl *>(Sender);
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pService->Popup(at.X, at.Y);
}

void TfEdService::miDiscountsClick(TObject *)
{
    ServiceCommands::OpenDiscounts(this, cdsMaster);
}

void TfEdService::miNormHoursClick(TObject *)
{
    ServiceCommands::OpenNormHours(this, cdsMaster);
}
