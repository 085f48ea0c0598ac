#include "production/protocol/uEdProductionProtocol.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

CORVAN_SCREEN(TfEdProductionProtocol, R"~(
set self Caption="Протокол за производство"
set pDetailPanel Caption="Артикули за производство"
object pmPost: TPopupMenu
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=100 PopupMenu=pmPost
object miPost: TMenuItem in pmPost Action=acPostDocument
object miPostPrint: TMenuItem in pmPost Action=acPostAndPrintDocument
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
object cdsProdLineDetails: TIncClientDataSet
object dsProdLineDetails: TDataSource DataSet=cdsProdLineDetails
object pProdLineDetails: TAdvPanel in pDetailPanel Align=alBottom Height=130 Caption="Съставки"
object splitterLines: TSplitter in pDetailPanel Align=alBottom
object dbgProdLineDetails: TwwDBGrid in pProdLineDetails Align=alClient DataSource=dsProdLineDetails
on dsProdLineDetails.OnStateChange dsDetailStateChange
on cdsProdLineDetails.AfterOpen cdsProdLineDetailsAfterOpen
on cdsProdLineDetails.AfterInsert cdsProdLineDetailsAfterInsert
on cdsProdLineDetails.AfterEdit cdsDetailAfterEdit
on cdsProdLineDetails.AfterDelete cdsDetailAfterDelete
dataset cdsMaster
tab pcMaster tsMainData "Документ"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field Description "Описание" edit Width=320
field PerfEmployee_Name "Изпълнител" edit Width=260
field QAEmployee_Name "Контрол на качеството" edit Width=260
tab pcMaster tsOtherData "Други данни"
section "Други данни"
field Businessgroup_Id "Обект" edit
field C_Datetime "Последна промяна" edit
field User_Id "Потребител" edit
field Comment "Коментар" memo Width=320
)~",
              {SCREEN_HANDLER(TfEdProductionProtocol, acPostDocumentExecute),
               SCREEN_HANDLER(TfEdProductionProtocol, acPostAndPrintDocumentExecute),
               SCREEN_HANDLER(TfEdProductionProtocol, cdsProdLineDetailsAfterOpen),
               SCREEN_HANDLER(TfEdProductionProtocol, cdsProdLineDetailsAfterInsert)});

TfEdProductionProtocol::~TfEdProductionProtocol() = default;

namespace {

// The hourglass while a rule runs, the arrow again after it, also after a failure.
struct THourGlass {
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(crDefault); }
};

constexpr int kRecipeCard = 3241;

bool writing(TDataSet *DS)
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

double number(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

QString text(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsString() : QString();
}

struct TFlag {
    explicit TFlag(bool &Flag, bool Value = true) : flag(Flag), saved(Flag) { flag = Value; }
    ~TFlag() { flag = saved; }
    bool &flag;
    bool saved;
};

// Controls of a dataset disabled while a rule walks it, enabled again after it, also after a failure.
struct TNoControls {
    explicit TNoControls(TDataSet *DS) : ds(DS) { ds->DisableControls(); }
    ~TNoControls() { ds->EnableControls(); }
    TDataSet *ds;
};

void ensureLineAggregate(TDataSet *DS)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DS);
    if (!cds || !cds->FindField(QStringLiteral("Line_No"))) return;
    if (!cds->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(cds, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    cds->SetAggregatesActive(true);
}

// Line_No := the dataset's highest line number + 1 (1 for the first); nothing without the aggregate.
void numberLine(TDataSet *DS)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DS);
    TField *no = DS->FindField(QStringLiteral("Line_No"));
    if (!cds || !no) return;
    TAggregate *agg = cds->Aggregates().Find(QStringLiteral("Agg_Line_No"));
    if (!agg) return;
    const Variant last = agg->Value();
    no->SetAsInteger(last.IsNull() || last.IsEmpty() ? 1 : int(SafeFloatDef(last, 0)) + 1);
}

TrdmCorvanClient *serverOf()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return server;
}

QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

}   // namespace

void TfEdProductionProtocol::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocumentPanel::AttachDynamicEvents(DS);
    auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
        if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
    };
    try {
        if (DS == cdsDetail) {
            bind("Recipe_Id", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldRecipeIdOnChange));
            bind("Measure_Id", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldDetailMeasureOnChange));
            bind("Quantity", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldQuantityOnChange));
            bind("Quantity_Base", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldQuantity_BaseOnChange));
            bind("Item_Id", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldCodeOnChange));
        } else if (DS == cdsProdLineDetails) {
            bind("Measure_Id", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldSubDetailMeasureOnChange));
            bind("Quantity", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldSubDetailQuantityOnChange));
            bind("Item_Id", TFieldNotifyEvent(this, &TfEdProductionProtocol::FieldSubDetailCodeOnChange));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.AttachDynamicEvents"));
    }
}

void TfEdProductionProtocol::FilterComponents()
{
    if (!cdsProdLineDetails || !cdsProdLineDetails->Active()) return;
    const QString id = cdsDetail->Active() ? text(cdsDetail, "Id") : QString();
    cdsProdLineDetails->SetFiltered(false);
    cdsProdLineDetails->SetFilter(QStringLiteral("MasterLine_Id = ") + quoted(id));
    cdsProdLineDetails->SetFiltered(true);
}

void TfEdProductionProtocol::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterOpen(DataSet);
    ensureLineAggregate(DataSet);
    FilterComponents();
}

void TfEdProductionProtocol::cdsProdLineDetailsAfterOpen(TDataSet *DataSet)
{
    cdsDetailAfterOpen(DataSet);
}

void TfEdProductionProtocol::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterScroll(DataSet);
    if (DataSet == cdsDetail) FilterComponents();
}

void TfEdProductionProtocol::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterInsert(DataSet);
    TFlag filling(pblInFieldChange);
    try {
        numberLine(DataSet);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.cdsDetailAfterInsert"));
    }
}

void TfEdProductionProtocol::cdsProdLineDetailsAfterInsert(TDataSet *DataSet)
{
    cdsDetailAfterInsert(DataSet);
    TFlag filling(pblInFieldChange);
    try {
        DataSet->FieldByName(QStringLiteral("MasterLine_Id"))->SetAsString(text(cdsDetail, "Id"));
        if (TField *bg = DataSet->FindField(QStringLiteral("BusinessGroup_Id")))
            bg->SetAsString(text(cdsDetail, "BusinessGroup_Id"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdProductionProtocol.cdsProdLineDetailsAfterInsert"));
    }
}

// The produced item: quantity 1 and the item's default recipe (its code; the code's selector fills the recipe).
// The item's lookup fills the line with the base's field-filling flag set: the rules this choice starts (the quantity,
// the recipe's lookup) run with it cleared. A line handled for its item already is left alone when the lookup writes
// the item again.
void TfEdProductionProtocol::FieldCodeOnChange(TField *)
{
    if (pblInCopyData || pScanning) return;
    const QString item = text(cdsDetail, "Item_Id");
    const QString handled = text(cdsDetail, "Id") + QLatin1Char('\n') + item;
    if (handled == pCodeHandled) return;
    pCodeHandled = handled;
    TFlag rules(pblInFieldChange, false);
    try {
        if (!item.trimmed().isEmpty()) cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        // The item's default recipe: its key takes the recipe (and its components), its code and name are shown.
        Variant answer;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("N_Recipe.Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                .And(QStringLiteral("N_Recipe.Item_id"), QStringLiteral("="), Variant(item))
                .And(QStringLiteral("N_Recipe.IsDefault"), QStringLiteral("="), Variant(1));
        if (item.trimmed().isEmpty() ||
            serverOf()->RequestValue(0, QStringLiteral("N_Recipe"), QStringLiteral("Id, Code, Description"), filter,
                                     answer, false) <= 0)
            return;
        Variant row = answer;
        while (VarIsArray(row) && VarArrayHighBound(row, 1) >= VarArrayLowBound(row, 1) &&
               VarIsArray(Variant(row[VarArrayLowBound(row, 1)])))
            row = Variant(row[VarArrayLowBound(row, 1)]);
        if (!VarIsArray(row) || VarArrayHighBound(row, 1) - VarArrayLowBound(row, 1) < 2) return;
        const int lo = VarArrayLowBound(row, 1);
        const QString id = VarToStr(row[lo]).trimmed();
        if (id.isEmpty()) return;
        {
            TFlag filling(pblInFieldChange);
            if (TField *f = cdsDetail->FindField(QStringLiteral("N_Recipe_Code")))
                f->SetAsString(VarToStr(row[lo + 1]));
            if (TField *f = cdsDetail->FindField(QStringLiteral("N_Recipe_Description")))
                f->SetAsString(VarToStr(row[lo + 2]));
        }
        cdsDetail->FieldByName(QStringLiteral("Recipe_Id"))->SetAsString(id);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldCodeOnChange"));
    }
}

// The recipe: the line's components replaced by the recipe's lines through the copy template from the recipe card.
void TfEdProductionProtocol::FieldRecipeIdOnChange(TField *)
{
    try {
        const QString recipe = text(cdsDetail, "Recipe_Id");
        if (recipe.trimmed().isEmpty()) return;
        // The company's template first: a recipe without one keeps the components as they are.
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("S_CopyDocTemplateHeader.SrcForm_Id"), QStringLiteral("="), Variant(kRecipeCard))
                .And(QStringLiteral("S_CopyDocTemplateHeader.TrgForm_Id"), QStringLiteral("="), Variant(pblForm_Id))
                .And(QStringLiteral("S_CopyDocTemplateHeader.Comp_Id"), QStringLiteral("="),
                     Variant(LocalData.CompanyID));
        const int found = serverOf()->RequestValue(0, QStringLiteral("S_CopyDocTemplateHeader"), QStringLiteral("Id"),
                                                   filter, rows, true);
        QString templateId;
        if (found == 1 && VarIsArray(rows)) {
            Variant v = rows;
            while (VarIsArray(v) && VarArrayHighBound(v, 1) >= VarArrayLowBound(v, 1))
                v = Variant(v[VarArrayLowBound(v, 1)]);
            if (!VarIsArray(v)) templateId = VarToStr(v).trimmed();
        }
        if (templateId.isEmpty()) {
            const QString msg = MessageTextOr(QStringLiteral("err_NotFountCopyTemplate"),
                                              QStringLiteral("Не е намерен шаблон за копиране.")) +
                QLatin1Char('\n') +
                MessageTextOr(QStringLiteral("err_NoUniqueRecord"), QStringLiteral("Записът не е еднозначен.")) +
                QLatin1Char('\n') +
                MessageTextOr(QStringLiteral("inf_CallSystemAdministrator"),
                              QStringLiteral("Моля, обърнете се към системния администратор."));
            TELException(msg, QStringLiteral("TfEdProductionProtocol.FieldRecipeIdOnChange"));
            MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
            return;
        }
        THourGlass wait;
        {
            TNoControls frozen(cdsProdLineDetails);
            FilterComponents();
            while (!cdsProdLineDetails->IsEmpty()) {
                cdsProdLineDetails->Last();
                cdsProdLineDetails->Delete();
            }
        }
        Variant detailFilter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_RecipeDetail.Master_Id")), Variant(QStringLiteral("=")),
                                    Variant(recipe), Variant(QString())})});
        ProcessCopyData(recipe, templateId, kRecipeCard, true, false, &detailFilter);
        FilterComponents();
        // The copied lines per base unit of the product: scaled to the line's base quantity.
        const double base = number(cdsDetail, "Quantity_Base");
        if (base != 0) {
            TNoControls frozen(cdsProdLineDetails);
            cdsProdLineDetails->First();
            while (!cdsProdLineDetails->Eof()) {
                if (!writing(cdsProdLineDetails)) cdsProdLineDetails->Edit();
                setComponentQuantity(base * number(cdsProdLineDetails, "BaseQuantity"));
                cdsProdLineDetails->Post();
                cdsProdLineDetails->Next();
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldRecipeIdOnChange"));
    }
}

void TfEdProductionProtocol::FieldQuantityOnChange(TField *)
{
    if (pblInCalcField || pblInFieldChange) return;
    try {
        TField *factor = cdsDetail->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
        if (factor && factor->AsFloat() == 0) factor->SetAsFloat(1);
        cdsDetail->FieldByName(QStringLiteral("Quantity_Base"))
            ->SetAsFloat(number(cdsDetail, "Quantity") * (factor ? factor->AsFloat() : 1));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldQuantityOnChange"));
    }
}

// A new produced quantity rescales the line's components, after the user agrees.
void TfEdProductionProtocol::FieldQuantity_BaseOnChange(TField *)
{
    const double base = number(cdsDetail, "Quantity_Base");
    if (qint64(base) == 0 || text(cdsDetail, "Item_Id").trimmed().isEmpty()) return;
    FilterComponents();
    if (!cdsProdLineDetails->Active() || cdsProdLineDetails->IsEmpty()) return;
    if (MessageDlgEx(MessageTextOr(QStringLiteral("que_RecalcRecipeQty"),
                                   QStringLiteral("Количеството на съставните артикули ще бъде преизчислено !\n"
                                                  "Желаете ли да продължите ? ")),
                     mtConfirmation, MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    THourGlass wait;
    TNoControls frozen(cdsProdLineDetails);
    cdsProdLineDetails->First();
    while (!cdsProdLineDetails->Eof()) {
        if (!writing(cdsProdLineDetails)) cdsProdLineDetails->Edit();
        setComponentQuantity(base * number(cdsProdLineDetails, "BaseQuantity"));
        cdsProdLineDetails->Post();
        cdsProdLineDetails->Next();
    }
}

void TfEdProductionProtocol::FieldDetailMeasureOnChange(TField *)
{
    if (pblInFieldChange) return;
    try {
        cdsDetail->FieldByName(QStringLiteral("Quantity_Base"))
            ->SetAsFloat(number(cdsDetail, "Quantity") * number(cdsDetail, "QtyPerUnitOfMeasure"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldDetailMeasureOnChange"));
    }
}

void TfEdProductionProtocol::FieldSubDetailCodeOnChange(TField *)
{
    if (pblInFieldChange) return;
    try {
        if (!text(cdsProdLineDetails, "Item_Id").trimmed().isEmpty())
            cdsProdLineDetails->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldSubDetailCodeOnChange"));
    }
}

void TfEdProductionProtocol::FieldSubDetailMeasureOnChange(TField *)
{
    cdsProdLineDetails->FieldByName(QStringLiteral("Quantity_Base"))
        ->SetAsFloat(number(cdsProdLineDetails, "Quantity") * number(cdsProdLineDetails, "QtyPerUnitOfMeasure"));
}

// A component's quantity and its base quantity, a factor of 0 taken as 1, whatever the base is filling.
void TfEdProductionProtocol::setComponentQuantity(double Quantity)
{
    TFlag calc(pblInCalcField);
    TField *factor = cdsProdLineDetails->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
    if (factor && factor->AsFloat() == 0) factor->SetAsFloat(1);
    cdsProdLineDetails->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(Quantity);
    cdsProdLineDetails->FieldByName(QStringLiteral("Quantity_Base"))
        ->SetAsFloat(Quantity * (factor ? factor->AsFloat() : 1));
}

void TfEdProductionProtocol::FieldSubDetailQuantityOnChange(TField *)
{
    if (pblInFieldChange) return;
    TFlag calc(pblInCalcField);
    try {
        TField *factor = cdsProdLineDetails->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
        if (factor && factor->AsFloat() == 0) factor->SetAsFloat(1);
        cdsProdLineDetails->FieldByName(QStringLiteral("Quantity_Base"))
            ->SetAsFloat(number(cdsProdLineDetails, "Quantity") * (factor ? factor->AsFloat() : 1));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdProductionProtocol.FieldSubDetailQuantityOnChange"));
    }
}

// Before each save: every produced line numbered and given UnitCost, the value of its components together (each
// component's Quantity_Base x its item's unit cost rounded up to 3 decimals, then added).
bool TfEdProductionProtocol::DoRecalcDocument()
{
    if (!cdsDetail->Active() || !cdsProdLineDetails->Active()) return true;
    THourGlass wait;
    const TDataSetNotifyEvent scroll = cdsDetail->AfterScroll;
    const QString index = cdsDetail->IndexFieldNames();
    const Variant current = cdsDetail->FindField(QStringLiteral("Id"))
        ? cdsDetail->FieldByName(QStringLiteral("Id"))->Value()
        : Variant::Null();
    cdsDetail->AfterScroll = nullptr;
    cdsDetail->DisableControls();
    bool ok = true;
    try {
        cdsDetail->SetIndexFieldNames(QString());
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            cdsDetail->Edit();
            if (cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger() == 0) numberLine(cdsDetail);
            FilterComponents();
            long double sum = 0;
            cdsProdLineDetails->First();
            while (!cdsProdLineDetails->Eof()) {
                sum += RoundUp((long double)number(cdsProdLineDetails, "Quantity_Base") *
                                   number(cdsProdLineDetails, "N_Item_UnitCost"),
                               3);
                cdsProdLineDetails->Next();
            }
            cdsDetail->FieldByName(QStringLiteral("UnitCost"))->SetAsFloat(RoundUp(sum, 3));
            cdsDetail->Post();
            cdsDetail->Next();
        }
        if (!current.IsNull()) cdsDetail->Locate(QStringLiteral("Id"), current, {});
        FilterComponents();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.DoRecalcDocument"));
        MessageDlgEx(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                   QStringLiteral("Грешка при преизчисляване на документа: %s"))
                         .replace(QStringLiteral("%s"), QString::fromUtf8(e.what())),
                     mtError, MsgButtons({mbOK}), 0);
        ok = false;
    }
    if (!index.trimmed().isEmpty()) cdsDetail->SetIndexFieldNames(index);
    cdsDetail->EnableControls();
    cdsDetail->AfterScroll = scroll;
    return ok;
}

QString TfEdProductionProtocol::GetSerieIdByFieldName(const QString &FieldName)
{
    QString series = TfBaseEditDocumentPanel::GetSerieIdByFieldName(FieldName);
    if (!series.isEmpty() || !cdsDetail->Active()) return series;
    if (FieldName.compare(QLatin1String("SerialNo"), Qt::CaseInsensitive) == 0)
        return text(cdsDetail, "SerialNoSerie_Id");
    if (FieldName.compare(QLatin1String("PartNo"), Qt::CaseInsensitive) == 0) return text(cdsDetail, "PartNoSerie_Id");
    return series;
}

void TfEdProductionProtocol::acSaveExecute(TObject *Sender)
{
    try {
        TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo"));
        if (no && cdsMaster->Active() && !cdsMaster->IsEmpty() && no->AsString().trimmed().isEmpty()) {
            Variant series;
            serverOf()->RequestValue(0, QStringLiteral("C_ProductionSetup"), QStringLiteral("ProductionSerie_Id"),
                                     FilterRows().Where(QStringLiteral("C_ProductionSetup.Id"), QStringLiteral("="),
                                                        Variant(LocalData.CompanyID)),
                                     series, false);
            while (VarIsArray(series) && VarArrayHighBound(series, 1) >= VarArrayLowBound(series, 1))
                series = Variant(series[VarArrayLowBound(series, 1)]);
            const QString id = VarIsArray(series) ? QString() : VarToStr(series).trimmed();
            QString next;
            if (!id.isEmpty() && serverOf()->GetNextSerieNo(id, LocalData.BGId, next) == 0 && !next.isEmpty()) {
                if (!writing(cdsMaster)) cdsMaster->Edit();
                no->SetAsString(next);
                if (TField *s = cdsMaster->FindField(QStringLiteral("Series_Id"))) s->SetAsString(id);
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.acSaveExecute"));
    }
    TfBaseEditDocumentPanel::acSaveExecute(Sender);
}

void TfEdProductionProtocol::FormShow(TObject *Sender)
{
    // The produced lines' item field takes the document's scans.
    sBarcodeItemFieldName = QStringLiteral("Item_Id");
    TfBaseEditDocumentPanel::FormShow(Sender);
    if (dbgProdLineDetails) DoLoadGridView(dbgProdLineDetails);
}

void TfEdProductionProtocol::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (dbgProdLineDetails) DoSaveGridView(dbgProdLineDetails);
    TfBaseEditDocumentPanel::FormClose(Sender, Action);
}

// Posting: the server's answer above 0 is posted: the screen and its caller are refreshed (and the posted protocol
// printed); a refusal comes as an error and is shown with its reason.
void TfEdProductionProtocol::post(bool Print)
{
    try {
        THourGlass wait;
        LastCreatedDocs = Variant::Null();
        const int result =
            serverOf()->PostProduction(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), LastCreatedDocs);
        if (result <= 0) return;
        if (Print && VarIsArray(LastCreatedDocs) &&
            VarArrayHighBound(LastCreatedDocs, 1) >= VarArrayLowBound(LastCreatedDocs, 1))
            PrintPostedDocument(Variant(LastCreatedDocs[VarArrayLowBound(LastCreatedDocs, 1)]), QString());
        acRefresh->Execute();
        if (auto *caller = dynamic_cast<IBaseIntf *>(GetFormCaller())) caller->Refresh();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.acPostDocumentExecute"));
        MessageDlgEx(QStringLiteral("Error ") + QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
    }
}

void TfEdProductionProtocol::acPostDocumentExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acPostDocumentExecute(Sender);
    post(false);
}

void TfEdProductionProtocol::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acPostAndPrintDocumentExecute(Sender);
    post(true);
}

void TfEdProductionProtocol::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    TWinControl *active = ActiveControl();
    TWinControl *grid = dbgProdLineDetails.get();
    auto *combo = dynamic_cast<TwwDBComboBox *>(active);
    const bool toComponents = grid && active &&
        (active == grid || active->Parent() == grid || (combo && combo->DataSource() == dsProdLineDetails.get()));
    if (!toComponents) {
        // A scanned produced item keeps the item rules (quantity 1, default recipe) out.
        TFlag scanning(pScanning);
        TfBaseEditDocumentPanel::BarcodeCallBack(Barcode, Quantity, CodeType);
        return;
    }
    scanComponent(Barcode.trimmed(), Quantity, CodeType);
}

// The scanned code: a cross-reference of its type (of the header's partner for a type other than 1) of the session's
// company, else the item's own code. No item: said so, nothing changes. Several: the item lookup opens limited to
// them and the choice fills a new component. One: a new component of it with the scanned quantity, or, where the
// company sums repeated scans, the current line's component of that item grows by it.
void TfEdProductionProtocol::scanComponent(const QString &Code, double Quantity, int CodeType)
{
    if (!cdsDetail->Active() || cdsDetail->IsEmpty() || !cdsProdLineDetails->Active()) return;
    TField *itemField = cdsProdLineDetails->FindField(QStringLiteral("Item_Id"));
    if (!itemField || Code.isEmpty()) return;
    TSelector *selector = nullptr;
    const int index = GetCdsOptPos(cdsProdLineDetails);
    if (index >= 0)
        for (const TChangeFields &c : pblUsedCDS[index].ChangeFields)
            if (c.Field == itemField) {
                selector = c.ExecuteSelector;
                break;
            }
    if (!selector) return;
    auto row = [](const QString &Field, const Variant &Value, const QString &Join) {
        return VarArrayOf({Variant(Field), Variant(QStringLiteral("=")), Value, Variant(Join)});
    };
    auto ids = [](const Variant &Result) {
        QStringList out;
        if (!Result.IsArray()) return out;
        for (int i = 0; i < Result.Count(); ++i) {
            const Variant &r = Result[Result.LowBound() + i];
            out << VarToStr(r.IsArray() && r.Count() > 0 ? r[r.LowBound()] : r);
        }
        return out;
    };
    TVariantArray rows;
    rows << row(QStringLiteral("N_ItemCrossRef.Comp_Id"), Variant(QuotedStr(LocalData.CompanyID)),
                QStringLiteral("AND"));
    rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), Variant(CodeType), QStringLiteral("AND"));
    if (CodeType != 1)
        rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_TypeNo"),
                    Variant(QuotedStr(text(cdsMaster, "N_Contragent_Code"))), QStringLiteral("AND"));
    rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), Variant(QuotedStr(Code)), QString());
    Variant found;
    const int crossCount = serverOf()->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"),
                                                    VarArrayOf(rows), found, true);
    QStringList items = ids(found);
    if (crossCount <= 0) {
        found = Variant::Null();
        const int own = serverOf()->RequestValue(
            0, QStringLiteral("N_Item"), QStringLiteral("Id"),
            VarArrayOf(
                {row(QStringLiteral("N_Item.Comp_id"), Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
                 row(QStringLiteral("N_Item.Id"), Variant(QuotedStr(Code)), QString())}),
            found, true);
        if (own != 1) {
            MessageDlgEx(MessageTextOr(QStringLiteral("msg_BrcodeItemNoFound"),
                                       QStringLiteral("Не е намерен артикул с този баркод!")),
                         mtInformation, MsgButtons({mbOK}), 0);
            return;
        }
        items = ids(found);
    }
    FilterComponents();
    if (items.size() > 1) {
        QString limit;
        for (const QString &id : items) limit += QStringLiteral("N_Item.Id,=,") + id + QStringLiteral(",|,");
        limit.chop(2);
        cdsProdLineDetails->Append();
        selector->Execute(this, limit);
        return;
    }
    const QString item = items.value(0);
    Variant sum;
    serverOf()->RequestValue(
        0, QStringLiteral("C_CompanySetup"), QStringLiteral("SumQtyWhenUseBarcode"),
        VarArrayOf({row(QStringLiteral("C_CompanySetup.Id"), Variant(QuotedStr(LocalData.CompanyID)), QString())}), sum,
        false);
    while (VarIsArray(sum) && sum.Count() > 0) sum = Variant(sum[sum.LowBound()]);
    const bool summing = VarToStr(sum).trimmed() == QLatin1String("1");
    if (writing(cdsProdLineDetails)) {
        if (cdsProdLineDetails->State() == dsInsert && itemField->AsString().isEmpty())
            cdsProdLineDetails->Cancel();
        else
            cdsProdLineDetails->Post();
    }
    if (summing && cdsProdLineDetails->Locate(QStringLiteral("Item_Id"), Variant(item), loCaseInsensitive)) {
        cdsProdLineDetails->Edit();
        setComponentQuantity(number(cdsProdLineDetails, "Quantity") + Quantity);
        cdsProdLineDetails->Post();
        return;
    }
    cdsProdLineDetails->Append();
    {
        TFlag quiet(pblInFieldChange);
        itemField->SetAsString(item);
    }
    selector->Fill(itemField, true);
    setComponentQuantity(Quantity);
    if (writing(cdsProdLineDetails)) cdsProdLineDetails->Post();
}

// ---- the posted protocol, its list and the setup ------------------------------------------------------------------

CORVAN_SCREEN(TfEdPostProductionProt, R"~(
set self Caption="Осчетоводен протокол за производство"
set pDetailPanel Caption="Произведени артикули"
object cdsProdLineDetails: TIncClientDataSet
object dsProdLineDetails: TDataSource DataSet=cdsProdLineDetails
object pProdLineDetails: TAdvPanel in pDetailPanel Align=alBottom Height=130 Caption="Съставки"
object dbgProdLineDetails: TwwDBGrid in pProdLineDetails Align=alClient DataSource=dsProdLineDetails
dataset cdsMaster
tab pcMaster tsOtherData "Други данни"
field Businessgroup_Id "Обект" edit
field C_Datetime "Last Change" edit
field User_Id "Осчетоводил" edit
field Comment "Коментар" memo Width=320
tab pcMaster tsMainData "Документ"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата на осчетоводяване" date
field Description "Описание" edit Width=320
field PerfEmployee_Name "Изпълнител" edit Width=260
field QAEmployee_Name "Контрол на качеството" edit Width=260
field TotalCost "Себестойност" number
)~");

TfEdPostProductionProt::~TfEdPostProductionProt() = default;

void TfEdPostProductionProt::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditPostedDocument::cdsDetailAfterOpen(DataSet);
    if (DataSet != cdsDetail || !cdsProdLineDetails->Active()) return;
    cdsProdLineDetails->SetFiltered(false);
    cdsProdLineDetails->SetFilter(QStringLiteral("MasterLine_Id = ") + quoted(text(cdsDetail, "Id")));
    cdsProdLineDetails->SetFiltered(true);
}

void TfEdPostProductionProt::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditPostedDocument::cdsDetailAfterScroll(DataSet);
    if (DataSet != cdsDetail || !cdsProdLineDetails->Active()) return;
    cdsProdLineDetails->SetFiltered(false);
    cdsProdLineDetails->SetFilter(QStringLiteral("MasterLine_Id = ") + quoted(text(cdsDetail, "Id")));
    cdsProdLineDetails->SetFiltered(true);
}

void TfEdPostProductionProt::FormShow(TObject *Sender)
{
    TfBaseEditPostedDocument::FormShow(Sender);
    if (dbgProdLineDetails) DoLoadGridView(dbgProdLineDetails);
    if (pcMaster && tsOtherData) pcMaster->SetActivePage(tsOtherData);
    // The details open before the components: filter them now both are there.
    if (cdsDetail->Active()) cdsDetailAfterOpen(cdsDetail);
}

CORVAN_SCREEN(TfBrPostProductionProt, R"~(
set self Caption="Осчетоводени протоколи за производство"
)~");

TfBrPostProductionProt::~TfBrPostProductionProt() = default;

void TfEdPostProductionProt::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (dbgProdLineDetails) DoSaveGridView(dbgProdLineDetails);
    TfBaseEditPostedDocument::FormClose(Sender, Action);
}

CORVAN_SCREEN(TfEdProductionSetup, R"~(
set self Caption="Настройки на производството"
dataset cdsMaster
tab pcMaster tsNumbering "Номериране"
section "Числени серии"
field ProductionSerie_Id "Серия протоколи за производство" selector
field PostProductionSerie_Id "Серия осчетоводени протоколи" selector
field SerialNoSerie_Id "Серия серийни номера" selector
field PartNoSerie_Id "Серия партидни номера" selector
field RecipeProductionSerie_Id "Серия протоколи от план" selector
section "Други"
field GenBusPostingGroup_Id "Обща бизнес група" edit
)~");

TfEdProductionSetup::~TfEdProductionSetup() = default;
