/*
 * Runs the editing screen of a production protocol, where produced lines each own component lines,
 * and also declares its posted counterpart, a list and a setup screen. Field change handlers keep
 * quantities in base units, fill components from a recipe and compare stock, while
 * pblInFieldChange, pblInCalcField and pScanning tell them when a value comes from code and not
 * from the user. The component dataset is filtered to the current produced line, and the loops
 * that delete, scale, search or cost components depend on that filter being set first. Saving
 * numbers the document and posting goes to the server. The side panel and the stock checks share
 * the figures last fetched for a component.
 */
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
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/BaseUtils.h"
#include "base/formbases/WeightLabel.h"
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
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Timer.h"
#include "base/formbases/uItemInfo.h"

// The text builds the controls and binds events by method name, and the table after it supplies
// this class's methods under those names. Renaming a handler means changing both the "on" line and
// its entry in the table.
CORVAN_SCREEN(TfEdProductionProtocol, R"~(
set self Caption="Протокол за производство" Width=900 Height=620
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
on cdsProdLineDetails.BeforeScroll cdsProdLineDetailsBeforeScroll
on cdsProdLineDetails.AfterScroll cdsProdLineDetailsAfterScroll
on cdsDetail.BeforeScroll cdsDetailBeforeScroll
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
               SCREEN_HANDLER(TfEdProductionProtocol, cdsProdLineDetailsAfterInsert),
               SCREEN_HANDLER(TfEdProductionProtocol, cdsProdLineDetailsBeforeScroll),
               SCREEN_HANDLER(TfEdProductionProtocol, cdsProdLineDetailsAfterScroll),
               SCREEN_HANDLER(TfEdProductionProtocol, cdsDetailBeforeScroll)});

TfEdProductionProtocol::~TfEdProductionProtocol() = default;

namespace {

// The hourglass while a rule runs, the arrow again after it, also after a failure.
struct THourGlass {
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(crDefault); }
};

// Used in two roles: the source form when a copy template is looked up, and the screen opened by
// the recipe link of the side panel.
constexpr int kRecipeCard = 3241;

// Tells whether the current row is open for writing. Callers use it to call Edit only when needed,
// and to know that a pending row must be posted or cancelled before they move on.
bool writing(TDataSet *DS)
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

// Reads a field by name and gives 0 when the dataset has no such field, so a product that includes
// an absent field comes out as 0 and does not fail.
double number(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

// Text counterpart of number(): an absent field reads as an empty string, which callers treat the
// same way as an empty value.
QString text(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsString() : QString();
}

// Sets a flag for one scope and puts back the value found, not simply false, so scopes nest.
// Example: a lookup has pblInFieldChange true, FieldCodeOnChange makes it false, its inner block
// true; leaving them gives false, then true again. The destructor also runs when an exception
// leaves the scope.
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

// Prepares what numberLine() reads, so it must run after the dataset opens and before the first
// insert. An aggregate already present under that name is kept, so opening again adds no second
// one. A dataset without Line_No, or one that is not a client dataset, is left alone.
void ensureLineAggregate(TDataSet *DS)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DS);
    if (!cds || !cds->FindField(QStringLiteral("Line_No"))) return;
    if (!cds->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(cds, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    // Switched on also when the aggregate existed before, since its value is needed either way.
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
    // A highest number of 7 gives 8. A null or empty aggregate, as in a dataset without lines,
    // gives 1, and so does a value that cannot be read as a number, because the fallback is 0.
    no->SetAsInteger(last.IsNull() || last.IsEmpty() ? 1 : int(SafeFloatDef(last, 0)) + 1);
}

// Throws when there is no connection, so callers use the result without testing it. Inside a try
// block the failure is handled like an error of the call itself; elsewhere it passes on to the
// caller.
TrdmCorvanClient *serverOf()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return server;
}

// Makes a filter literal: A'1 becomes 'A''1'. Without the doubling an apostrophe inside an id
// would end the literal early and break the filter expression.
QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

}   // namespace

// The base binds first, because assigning OnChange replaces the handler a field holds and this
// class's handlers have to be the ones that remain. The same method serves both datasets and
// chooses the set of handlers by comparing the pointer.
void TfEdProductionProtocol::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocumentPanel::AttachDynamicEvents(DS);
    // A field the dataset lacks is skipped, so a changed query loses just the rule of that field
    // and the remaining ones are still bound.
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

// Limits the components to those whose MasterLine_Id equals the Id of the current produced line.
// Code that walks, empties or searches cdsProdLineDetails calls this first and then treats every
// visible row as belonging to that line. Nothing happens while the components are closed.
void TfEdProductionProtocol::FilterComponents()
{
    if (!cdsProdLineDetails || !cdsProdLineDetails->Active()) return;
    const QString id = cdsDetail->Active() ? text(cdsDetail, "Id") : QString();
    // The filter is off while its text changes and on again afterwards, so the visible rows are
    // chosen by the new text.
    cdsProdLineDetails->SetFiltered(false);
    cdsProdLineDetails->SetFilter(QStringLiteral("MasterLine_Id = ") + quoted(id));
    cdsProdLineDetails->SetFiltered(true);
}

// Serves the components too, through cdsProdLineDetailsAfterOpen. Either dataset may open first:
// FilterComponents returns while the components are closed, and the later opening sets the filter.
void TfEdProductionProtocol::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterOpen(DataSet);
    ensureLineAggregate(DataSet);
    FilterComponents();
}

// Takes the common path so that component lines get the line number aggregate and the filter as
// well.
void TfEdProductionProtocol::cdsProdLineDetailsAfterOpen(TDataSet *DataSet)
{
    cdsDetailAfterOpen(DataSet);
}

// Moving to another produced line must change the visible components. The comparison keeps a call
// for a different dataset from setting the filter again.
void TfEdProductionProtocol::cdsDetailAfterScroll(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterScroll(DataSet);
    if (DataSet == cdsDetail) FilterComponents();
}

// Shared by produced lines and components. A failure in numbering is logged and the insert goes
// on; a produced line left with number 0 gets one in DoRecalcDocument.
void TfEdProductionProtocol::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsDetailAfterInsert(DataSet);
    // The number is written by code, so handlers that test pblInFieldChange stay quiet meanwhile.
    TFlag filling(pblInFieldChange);
    try {
        numberLine(DataSet);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.cdsDetailAfterInsert"));
    }
}

// Numbers the component through the common handler and then ties it to the produced line that is
// current at this moment. The position in cdsDetail must therefore be right before a component is
// inserted.
void TfEdProductionProtocol::cdsProdLineDetailsAfterInsert(TDataSet *DataSet)
{
    cdsDetailAfterInsert(DataSet);
    TFlag filling(pblInFieldChange);
    try {
        // This link is what FilterComponents compares; a component without it would not appear
        // under its produced line.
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
    // While BarcodeCallBack has a produced item scanned, pScanning is set and this rule stays out,
    // so the scanned quantity is not replaced by 1.
    if (pblInCopyData || pScanning) return;
    const QString item = text(cdsDetail, "Item_Id");
    // The line's Id is part of the key, so the same item on another line is handled anew. The line
    // break keeps the two parts apart: "1" with "23" and "12" with "3" give different keys.
    const QString handled = text(cdsDetail, "Id") + QLatin1Char('\n') + item;
    if (handled == pCodeHandled) return;
    // Recorded before any field is written, so a repeated change event caused by the writes below
    // finds the pair handled and returns. Just the last pair is kept: going from item A to B and
    // back to A runs the rules each time.
    pCodeHandled = handled;
    TFlag rules(pblInFieldChange, false);
    try {
        // With the flag cleared this write lets FieldQuantityOnChange work out Quantity_Base,
        // which the recipe step further down uses for scaling. It therefore has to come before
        // Recipe_Id is set.
        if (!item.trimmed().isEmpty()) cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
        // The item's default recipe: its key takes the recipe (and its components), its code and name are shown.
        Variant answer;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("N_Recipe.Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                .And(QStringLiteral("N_Recipe.Item_id"), QStringLiteral("="), Variant(item))
                .And(QStringLiteral("N_Recipe.IsDefault"), QStringLiteral("="), Variant(1));
        // An empty item is not looked up. An item without a default recipe keeps the recipe
        // already in the line, and with it the components.
        if (item.trimmed().isEmpty() ||
            serverOf()->RequestValue(0, QStringLiteral("N_Recipe"), QStringLiteral("Id, Code, Description"), filter,
                                     answer, false) <= 0)
            return;
        Variant row = answer;
        // Goes down through nested arrays until a single row is left: [[id, code, name]] becomes
        // [id, code, name], and an answer that is already flat stays as it is.
        while (VarIsArray(row) && VarArrayHighBound(row, 1) >= VarArrayLowBound(row, 1) &&
               VarIsArray(Variant(row[VarArrayLowBound(row, 1)])))
            row = Variant(row[VarArrayLowBound(row, 1)]);
        // Three columns are needed, so the distance between the bounds must be at least 2: bounds
        // 0 to 2 pass, 0 to 1 return. The columns are read from the low bound and not from a fixed
        // 0.
        if (!VarIsArray(row) || VarArrayHighBound(row, 1) - VarArrayLowBound(row, 1) < 2) return;
        const int lo = VarArrayLowBound(row, 1);
        const QString id = VarToStr(row[lo]).trimmed();
        if (id.isEmpty()) return;
        {
            // The code and description are for display and are written with the flag set. The
            // block ends before Recipe_Id is written, so the rules that the recipe starts run with
            // it cleared.
            TFlag filling(pblInFieldChange);
            if (TField *f = cdsDetail->FindField(QStringLiteral("N_Recipe_Code")))
                f->SetAsString(VarToStr(row[lo + 1]));
            if (TField *f = cdsDetail->FindField(QStringLiteral("N_Recipe_Description")))
                f->SetAsString(VarToStr(row[lo + 2]));
        }
        // Written last because it starts FieldRecipeIdOnChange, which replaces the components and
        // scales them by the base quantity set above.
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
        // Clearing the recipe does not clear the components: the line keeps those it has.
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
        // Exactly one template is accepted. With none or with several templateId stays empty, and
        // both cases end in the same message below.
        if (found == 1 && VarIsArray(rows)) {
            Variant v = rows;
            // Unwraps to a plain value: [[id]] becomes [id], then id. An empty array stops the
            // loop while still an array, and the test after it leaves templateId empty.
            while (VarIsArray(v) && VarArrayHighBound(v, 1) >= VarArrayLowBound(v, 1))
                v = Variant(v[VarArrayLowBound(v, 1)]);
            if (!VarIsArray(v)) templateId = VarToStr(v).trimmed();
        }
        // Returning here comes before the deletion further down, so a missing or ambiguous
        // template costs the user no components.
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
            // Must come before the loop, which deletes until no visible row is left. Without the
            // filter it would remove the components of the other produced lines too.
            FilterComponents();
            while (!cdsProdLineDetails->IsEmpty()) {
                cdsProdLineDetails->Last();
                cdsProdLineDetails->Delete();
            }
        }
        // One condition row: field, operator, value and the word joining it to the next row, empty
        // for the last. It limits the copied details to this recipe; the copy receives its
        // address, so the variable has to live through the call.
        Variant detailFilter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("N_RecipeDetail.Master_Id")), Variant(QStringLiteral("=")),
                                    Variant(recipe), Variant(QString())})});
        ProcessCopyData(recipe, templateId, kRecipeCard, true, false, &detailFilter);
        // The copy has added rows, so the filter is set once more before the loop that scales what
        // is visible.
        FilterComponents();
        // The copied lines per base unit of the product: scaled to the line's base quantity.
        const double base = number(cdsDetail, "Quantity_Base");
        // With no base quantity there is nothing to scale by, and the copied quantities stay as
        // they came.
        if (base != 0) {
            TNoControls frozen(cdsProdLineDetails);
            cdsProdLineDetails->First();
            while (!cdsProdLineDetails->Eof()) {
                if (!writing(cdsProdLineDetails)) cdsProdLineDetails->Edit();
                // Each quantity is computed from BaseQuantity, which this step does not write, so
                // scaling again does not compound. With BaseQuantity 0.25 a base of 10 gives 2.5,
                // and a later base of 20 gives 5.
                setComponentQuantity(base * number(cdsProdLineDetails, "BaseQuantity"));
                cdsProdLineDetails->Post();
                cdsProdLineDetails->Next();
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldRecipeIdOnChange"));
    }
}

// Turns the entered quantity into base units: 3 with a factor of 12 gives 36. Quantity_Base has
// its own handler, so a change here can lead on to the question about rescaling components.
// Quantities written under pblInFieldChange or pblInCalcField are left to the code that set the
// flag.
void TfEdProductionProtocol::FieldQuantityOnChange(TField *)
{
    if (pblInCalcField || pblInFieldChange) return;
    try {
        TField *factor = cdsDetail->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
        // A factor of 0 would make every base quantity 0, so 1 is stored in the line itself and
        // later calculations find it there. A dataset without the field is treated as having
        // factor 1.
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
    // The filter comes before the test for emptiness, so the user is asked only when this very
    // line has components.
    FilterComponents();
    if (!cdsProdLineDetails->Active() || cdsProdLineDetails->IsEmpty()) return;
    // Any answer but yes leaves the components as they are, while the produced line keeps its new
    // quantity.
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
        // The same formula as after copying a recipe: with BaseQuantity 0.25, changing the base
        // from 10 to 4 takes the component from 2.5 to 1.
        setComponentQuantity(base * number(cdsProdLineDetails, "BaseQuantity"));
        cdsProdLineDetails->Post();
        cdsProdLineDetails->Next();
    }
}

// Recomputes the base quantity for a changed unit: 5 with a factor of 12 gives 60.
// QtyPerUnitOfMeasure must hold the new unit's factor by the time this event runs, since it is
// read from the line and not looked up.
void TfEdProductionProtocol::FieldDetailMeasureOnChange(TField *)
{
    if (pblInFieldChange) return;
    try {
        cdsDetail->FieldByName(QStringLiteral("Quantity_Base"))
            ->SetAsFloat(number(cdsDetail, "Quantity") * number(cdsDetail, "QtyPerUnitOfMeasure"));
        // The result is not used: a shortage is shown to the user, but the unit and the quantity
        // stay as entered.
        CheckDetailItemQty();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FieldDetailMeasureOnChange"));
    }
}

// An item picked by the user starts with quantity 1, and writing it leads on to
// FieldSubDetailQuantityOnChange. Under pblInFieldChange nothing happens, and scanComponent relies
// on this when it stores the item before its own quantity.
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

// Has no test of pblInFieldChange, so the base quantity also follows a unit that a lookup writes
// into the line. It has no try block either, and an error passes to whoever changed the field.
void TfEdProductionProtocol::FieldSubDetailMeasureOnChange(TField *)
{
    cdsProdLineDetails->FieldByName(QStringLiteral("Quantity_Base"))
        ->SetAsFloat(number(cdsProdLineDetails, "Quantity") * number(cdsProdLineDetails, "QtyPerUnitOfMeasure"));
    CheckSubDetailItemQty();
}

// A component's quantity and its base quantity, a factor of 0 taken as 1, whatever the base is filling.
void TfEdProductionProtocol::setComponentQuantity(double Quantity)
{
    // FieldSubDetailQuantityOnChange does not test this flag; only pblInFieldChange keeps that
    // handler quiet.
    TFlag calc(pblInCalcField);
    TField *factor = cdsProdLineDetails->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
    if (factor && factor->AsFloat() == 0) factor->SetAsFloat(1);
    // This write can start the handler that fetches figures and checks stock. Quantity_Base is
    // written here as well, because that handler does nothing while pblInFieldChange is set.
    // Example: 4 with a factor of 6 stores 4 and 24.
    cdsProdLineDetails->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(Quantity);
    cdsProdLineDetails->FieldByName(QStringLiteral("Quantity_Base"))
        ->SetAsFloat(Quantity * (factor ? factor->AsFloat() : 1));
}

void TfEdProductionProtocol::FieldSubDetailQuantityOnChange(TField *)
{
    // A quantity written during a lookup's filling is left alone; setComponentQuantity writes the
    // base quantity itself for such cases.
    if (pblInFieldChange) return;
    TFlag calc(pblInCalcField);
    try {
        TField *factor = cdsProdLineDetails->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
        if (factor && factor->AsFloat() == 0) factor->SetAsFloat(1);
        cdsProdLineDetails->FieldByName(QStringLiteral("Quantity_Base"))
            ->SetAsFloat(number(cdsProdLineDetails, "Quantity") * (factor ? factor->AsFloat() : 1));
        // The figures of the component's item, for the check (the panel is not redrawn here).
        if (!cdsProdLineDetails->IsEmpty() || cdsProdLineDetails->State() == dsInsert) loadComponentFigures();
        // Runs after the figures are loaded, because the check reads the prt fields and not the
        // server's answer. Its result is ignored, so a shortage is reported without refusing the
        // quantity.
        CheckSubDetailItemQty();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()),
                     QStringLiteral("TfEdProductionProtocol.FieldSubDetailQuantityOnChange"));
    }
}

// Before each save: every produced line numbered and given UnitCost, the value of its components together (each
// component's Quantity_Base x its item's unit cost rounded up to 3 decimals, then added).
bool TfEdProductionProtocol::DoRecalcDocument()
{
    // With either dataset closed there is nothing to compute, and true lets the caller carry on.
    if (!cdsDetail->Active() || !cdsProdLineDetails->Active()) return true;
    THourGlass wait;
    // The scroll handler, the index and the current line are remembered here because the walk
    // below disturbs all three. They are restored on both the normal and the failed path, apart
    // from the position, which is found again only after success.
    const TDataSetNotifyEvent scroll = cdsDetail->AfterScroll;
    const QString index = cdsDetail->IndexFieldNames();
    const Variant current = cdsDetail->FindField(QStringLiteral("Id"))
        ? cdsDetail->FieldByName(QStringLiteral("Id"))->Value()
        : Variant::Null();
    // Without this each step of the walk would run the scroll handler. The loop calls
    // FilterComponents itself instead.
    cdsDetail->AfterScroll = nullptr;
    cdsDetail->DisableControls();
    bool ok = true;
    try {
        // The walk posts each line, and under an active index a posted line may move to another
        // place, so that others would be skipped or met twice.
        cdsDetail->SetIndexFieldNames(QString());
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            cdsDetail->Edit();
            // Only lines with number 0 get a number, so those already numbered keep theirs.
            if (cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger() == 0) numberLine(cdsDetail);
            // Needed on each turn because the scroll handler is detached; without it the inner
            // loop would add up the components of another line.
            FilterComponents();
            long double sum = 0;
            cdsProdLineDetails->First();
            while (!cdsProdLineDetails->Eof()) {
                // Rounding comes before adding, so the total matches the rounded parts. Example:
                // 1.5 x 2.0333 = 3.04995 counts as 3.050 and 0.25 x 0.335 = 0.08375 as 0.084,
                // together 3.134.
                sum += RoundUp((long double)number(cdsProdLineDetails, "Quantity_Base") *
                                   number(cdsProdLineDetails, "N_Item_UnitCost"),
                               3);
                cdsProdLineDetails->Next();
            }
            cdsDetail->FieldByName(QStringLiteral("UnitCost"))->SetAsFloat(RoundUp(sum, 3));
            cdsDetail->Post();
            cdsDetail->Next();
        }
        // Returns the user to the line left at the start. The filter is then set by hand, as the
        // scroll handler is still detached and the components of the last visited line are
        // showing.
        if (!current.IsNull()) cdsDetail->Locate(QStringLiteral("Id"), current, {});
        FilterComponents();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.DoRecalcDocument"));
        MessageDlgEx(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                   QStringLiteral("Грешка при преизчисляване на документа: %s"))
                         .replace(QStringLiteral("%s"), QString::fromUtf8(e.what())),
                     mtError, MsgButtons({mbOK}), 0);
        // Reported through the result and not by an exception, so the restoring steps below still
        // run.
        ok = false;
    }
    // An index is put back only if there was one. The scroll handler returns last, after the index
    // and the controls, so moves made while restoring do not start it.
    if (!index.trimmed().isEmpty()) cdsDetail->SetIndexFieldNames(index);
    cdsDetail->EnableControls();
    cdsDetail->AfterScroll = scroll;
    return ok;
}

// The base's answer has priority. Only when it is empty are the line's own series used, for the
// serial and part number fields, with the case of the field name ignored. Other names give an
// empty string.
QString TfEdProductionProtocol::GetSerieIdByFieldName(const QString &FieldName)
{
    QString series = TfBaseEditDocumentPanel::GetSerieIdByFieldName(FieldName);
    if (!series.isEmpty() || !cdsDetail->Active()) return series;
    if (FieldName.compare(QLatin1String("SerialNo"), Qt::CaseInsensitive) == 0)
        return text(cdsDetail, "SerialNoSerie_Id");
    if (FieldName.compare(QLatin1String("PartNo"), Qt::CaseInsensitive) == 0) return text(cdsDetail, "PartNoSerie_Id");
    return series;
}

// Gives an unnumbered document its number and then always hands over to the base save, also after
// a failure here, which is only logged. The number has to be in the dataset before the base call
// in order to be saved with the document.
void TfEdProductionProtocol::acSaveExecute(TObject *Sender)
{
    try {
        TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo"));
        // Only an empty number is filled. A document that got its number in an attempt that did
        // not save therefore does not draw another from the series while the field still holds it.
        if (no && cdsMaster->Active() && !cdsMaster->IsEmpty() && no->AsString().trimmed().isEmpty()) {
            Variant series;
            serverOf()->RequestValue(0, QStringLiteral("C_ProductionSetup"), QStringLiteral("ProductionSerie_Id"),
                                     FilterRows().Where(QStringLiteral("C_ProductionSetup.Id"), QStringLiteral("="),
                                                        Variant(LocalData.CompanyID)),
                                     series, false);
            // Unwraps nested arrays to the first value, as with the template id; an empty array
            // gives an empty series id and no number is requested.
            while (VarIsArray(series) && VarArrayHighBound(series, 1) >= VarArrayLowBound(series, 1))
                series = Variant(series[VarArrayLowBound(series, 1)]);
            const QString id = VarIsArray(series) ? QString() : VarToStr(series).trimmed();
            QString next;
            // GetNextSerieNo reports success as 0, unlike RequestValue, whose result is used here
            // as a count of rows. Both that 0 and a non-empty number are required before the
            // document is touched.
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
    // The stored layout is loaded after the base has shown the form; FormClose saves it again.
    if (dbgProdLineDetails) DoLoadGridView(dbgProdLineDetails);
}

void TfEdProductionProtocol::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Saved before the base handles the closing, while the grid is certain to be there.
    if (dbgProdLineDetails) DoSaveGridView(dbgProdLineDetails);
    TfBaseEditDocumentPanel::FormClose(Sender, Action);
}

// Posting: the server's answer above 0 is posted: the screen and its caller are refreshed (and the posted protocol
// printed); a refusal comes as an error and is shown with its reason.
void TfEdProductionProtocol::post(bool Print)
{
    try {
        // Declared inside the try block so that, after an error, the arrow is back before the
        // message below opens.
        THourGlass wait;
        // Cleared first, so ids from an earlier posting cannot be taken for the result of this
        // one.
        LastCreatedDocs = Variant::Null();
        const int result =
            serverOf()->PostProduction(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), LastCreatedDocs);
        if (result <= 0) return;
        // Prints the first of the created documents. Both tests are needed: the value may be no
        // array, and an empty array has no element at its low bound.
        if (Print && VarIsArray(LastCreatedDocs) &&
            VarArrayHighBound(LastCreatedDocs, 1) >= VarArrayLowBound(LastCreatedDocs, 1))
            PrintPostedDocument(Variant(LastCreatedDocs[VarArrayLowBound(LastCreatedDocs, 1)]), QString());
        acRefresh->Execute();
        // The screen that opened this one is refreshed only if it offers IBaseIntf; with another
        // kind of caller, or none, the cast gives null.
        if (auto *caller = dynamic_cast<IBaseIntf *>(GetFormCaller())) caller->Refresh();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.acPostDocumentExecute"));
        MessageDlgEx(QStringLiteral("Error ") + QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
    }
}

void TfEdProductionProtocol::GetPrintDocument(Variant &Doc)
{
    // Null is the answer for "no default print form", and it also remains when the request fails.
    Doc = Variant::Null();
    try {
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), Variant(11422))
                .And(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                .And(QStringLiteral("S_AppPrintForms.DefaultPF"), QStringLiteral("="), Variant(1));
        // [print form, the screen it prints for, copies, report form, a posted document]
        if (serverOf()->RequestValue(0, QStringLiteral("S_AppPrintForms"),
                                     QStringLiteral("PrintForm_Id, 11423, 1, PF_Type, 2"), filter, rows, true) > 0)
            Doc = rows;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.GetPrintDocument"));
    }
}

void TfEdProductionProtocol::acPostDocumentExecute(TObject *Sender)
{
    // The base step goes first; an exception from it leaves the document unposted.
    TfBaseEditDocumentPanel::acPostDocumentExecute(Sender);
    post(false);
}

void TfEdProductionProtocol::acPostAndPrintDocumentExecute(TObject *Sender)
{
    TfBaseEditDocumentPanel::acPostAndPrintDocumentExecute(Sender);
    post(true);
}

// Decides by keyboard focus where a scan goes. The component grid, a control directly inside it or
// a combo box bound to the component data source sends it to the components; anything else sends
// it to the produced lines through the base.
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
    // A component needs a produced line to belong to, so without one the scan is dropped before
    // any server request.
    if (!cdsDetail->Active() || cdsDetail->IsEmpty() || !cdsProdLineDetails->Active()) return;
    TField *itemField = cdsProdLineDetails->FindField(QStringLiteral("Item_Id"));
    if (!itemField || Code.isEmpty()) return;
    // A weight label (WeightLabel.h) is looked up by its item code.
    const QString prefix = DM ? DM->gl_BarcodeMeasureSymbol : QString();
    TWeightLabel label = WeightLabelCode(Code, prefix);
    TSelector *selector = nullptr;
    const int index = GetCdsOptPos(cdsProdLineDetails);
    // Finds the selector attached to the component's item field. It is used in two ways below:
    // opened for a choice among several items, or asked to fill the line for a single one. Without
    // it the scan ends here.
    if (index >= 0)
        for (const TChangeFields &c : pblUsedCDS[index].ChangeFields)
            if (c.Field == itemField) {
                selector = c.ExecuteSelector;
                break;
            }
    if (!selector) return;
    // Builds one condition row for the requests below; the last row of a filter has an empty join
    // word.
    auto row = [](const QString &Field, const Variant &Value, const QString &Join) {
        return VarArrayOf({Variant(Field), Variant(QStringLiteral("=")), Value, Variant(Join)});
    };
    // Collects the first column of every row. Rows may be arrays or plain values, so [[A], [B]]
    // and [A, B] both give A and B; an answer that is no array gives an empty list.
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
    rows << row(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), Variant(QuotedStr(label.ItemCode)), QString());
    Variant found;
    const int crossCount = serverOf()->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"),
                                                    VarArrayOf(rows), found, true);
    QStringList items = ids(found);
    // The item's own code is tried only when no cross-reference matches, so a cross-reference wins
    // where both exist.
    if (crossCount <= 0) {
        found = Variant::Null();
        const int own = serverOf()->RequestValue(
            0, QStringLiteral("N_Item"), QStringLiteral("Id"),
            VarArrayOf(
                {row(QStringLiteral("N_Item.Comp_id"), Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
                 row(QStringLiteral("N_Item.Id"), Variant(QuotedStr(label.ItemCode)), QString())}),
            found, true);
        // Exactly one item has to match. This return comes before the component dataset is
        // touched, so a line being edited stays as it was.
        if (own != 1) {
            MessageDlgEx(MessageTextOr(QStringLiteral("msg_BrcodeItemNoFound"),
                                       QStringLiteral("Не е намерен артикул с този баркод!")),
                         mtInformation, MsgButtons({mbOK}), 0);
            return;
        }
        items = ids(found);
        // An item's own code is never a weight label.
        label.IsLabel = false;
    }
    // Set before the search and the insert, so both concern the current produced line.
    FilterComponents();
    if (items.size() > 1) {
        QString limit;
        // Ids 10 and 11 give "N_Item.Id,=,10,|,N_Item.Id,=,11,|,". Cutting two characters removes
        // the last "|," and leaves a closing comma, which stands for an empty join word.
        for (const QString &id : items) limit += QStringLiteral("N_Item.Id,=,") + id + QStringLiteral(",|,");
        limit.chop(2);
        // The new row must exist before the lookup opens, because the chosen item is written into
        // the current component.
        cdsProdLineDetails->Append();
        selector->Execute(this, limit);
        return;
    }
    const QString item = items.value(0);
    // The weight and part number are read before any line is touched: a bad label changes nothing.
    if (label.IsLabel) {
        Variant templ;
        // Uses the same conditions that found the item, so the template is taken from the matching
        // cross-reference. Without one, the label is read with an empty template.
        serverOf()->RequestValue(0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("BarCodeTemplate"),
                                 VarArrayOf(rows), templ, false);
        while (VarIsArray(templ) && VarArrayHighBound(templ, 1) >= VarArrayLowBound(templ, 1))
            templ = Variant(templ[VarArrayLowBound(templ, 1)]);
        ReadWeightLabel(label, Code, prefix, VarIsArray(templ) ? QString() : VarToStr(templ),
                        QStringLiteral("партидата"));
    }
    // The weight on a label replaces the quantity passed in: a label with weight 1.25 scanned once
    // adds 1.25, not 1.
    const double amount = label.IsLabel ? label.Weight : Quantity;
    TField *partNo = cdsProdLineDetails->FindField(QStringLiteral("PartNo"));
    // All three are needed: a label, a part number on it and a field to keep it in. Otherwise the
    // part number plays no role in the search or in the line.
    const bool withPart = label.IsLabel && label.HasPartNo && partNo;
    Variant sum;
    serverOf()->RequestValue(
        0, QStringLiteral("C_CompanySetup"), QStringLiteral("SumQtyWhenUseBarcode"),
        VarArrayOf({row(QStringLiteral("C_CompanySetup.Id"), Variant(QuotedStr(LocalData.CompanyID)), QString())}), sum,
        false);
    while (VarIsArray(sum) && sum.Count() > 0) sum = Variant(sum[sum.LowBound()]);
    const bool summing = VarToStr(sum).trimmed() == QLatin1String("1");
    // A row still open is settled before the search or the insert moves away from it. A new row
    // without an item is thrown away, and anything else is kept by posting it.
    if (writing(cdsProdLineDetails)) {
        if (cdsProdLineDetails->State() == dsInsert && itemField->AsString().isEmpty())
            cdsProdLineDetails->Cancel();
        else
            cdsProdLineDetails->Post();
    }
    // The component grid holds the current produced line's components only: the search stays among them.
    const bool located = summing &&
        (withPart ? cdsProdLineDetails->Locate(QStringLiteral("Item_Id;PartNo"),
                                               VarArrayOf({Variant(item), Variant(label.PartNo)}), loCaseInsensitive)
                  : cdsProdLineDetails->Locate(QStringLiteral("Item_Id"), Variant(item), loCaseInsensitive));
    // With a part number both item and part had to match, so the same item from another part
    // becomes a line of its own. When found, the amount is added: 3 in the line and 2 scanned give
    // 5.
    if (located) {
        cdsProdLineDetails->Edit();
        setComponentQuantity(number(cdsProdLineDetails, "Quantity") + amount);
        if (withPart) partNo->SetAsString(label.PartNo);
        cdsProdLineDetails->Post();
        return;
    }
    cdsProdLineDetails->Append();
    {
        // Keeps FieldSubDetailCodeOnChange from writing quantity 1 and checking stock for it
        // before the real amount is known.
        TFlag quiet(pblInFieldChange);
        itemField->SetAsString(item);
    }
    // Comes before the quantity, so that a unit factor brought in by the lookup is already in the
    // line when setComponentQuantity multiplies by it.
    selector->Fill(itemField, true);
    setComponentQuantity(amount);
    if (withPart) partNo->SetAsString(label.PartNo);
    if (writing(cdsProdLineDetails)) cdsProdLineDetails->Post();
}

// ---- the side panel: stock figures and item links ------------------------------------------------------------------

namespace {

// These are positions in the inspector bar, so they must match the order in which FormCreate adds
// the two panels.
enum { ProducedPanel = 0, ComponentPanel = 1 };

// One row of the side panel. Items marked as links open something and show no figure; the others
// start with a number and are updated by position.
struct TPanelItem {
    const char *caption;
    int tag;
    bool link;
};
// The tag of each item equals its place in the list. Figures are written by place and clicks are
// decided by tag, so inserting an item means adjusting showItem calls, tags and click actions
// together.
const TPanelItem kProducedItems[] = {{"Рецепта(карта)", 0, true},
                                     {"Артикул(карта)", 1, true},
                                     {"История", 2, true},
                                     {"Наличност по обекти", 3, false},
                                     {"Свободно количество", 4, false}};
// Places 2, 3 and 4 hold the figures that ClearPanelLineDetails resets and GetPanelLineDetails
// writes.
const TPanelItem kComponentItems[] = {{"Карта", 0, true},
                                      {"История", 1, true},
                                      {"Наличност по обекти", 2, false},
                                      {"Заменими артикули", 3, false},
                                      {"Свободно количество", 4, false}};

// Counts from the array's low bound and gives null past its end, so a shorter answer from the
// server reads as missing values and raises no range error.
Variant figureAt(const Variant &Figures, int i)
{
    if (!VarIsArray(Figures)) return Variant::Null();
    const int low = VarArrayLowBound(Figures, 1);
    return low + i <= VarArrayHighBound(Figures, 1) ? Variant(Figures[low + i]) : Variant::Null();
}

// Null, empty, absent and unreadable values all become 0, so the sums built on these figures need
// no tests of their own.
double figure(const Variant &Figures, int i)
{
    const Variant v = figureAt(Figures, i);
    if (v.IsNull() || v.IsEmpty()) return 0;
    return v.IsNumeric() ? v.ToDouble() : StrToFloatDef(VarToStr(v).trimmed(), 0);
}

// A missing bar, panel or item is ignored, so figures can be cleared or written even when
// FormCreate did not build the panels.
void showItem(TInspectorBar *Bar, int Panel, int Item, const QString &Text)
{
    if (!Bar || Panel >= Bar->PanelCount()) return;
    if (TInspectorItem *item = Bar->Panels(Panel)->Items(Item)) item->SetTextValue(Text);
}

Variant filterRow(const char *Field, const Variant &Value, const char *Join)
{
    return VarArrayOf(
        {Variant(QString::fromLatin1(Field)), Variant(QStringLiteral("=")), Value, Variant(QString::fromLatin1(Join))});
}

// Gives null for a closed dataset, an absent field or an empty value, so a request can tell "not
// given" from 0 or an empty text.
Variant nullOr(TDataSet *DS, const char *Name)
{
    TField *f = DS && DS->Active() ? DS->FindField(QString::fromLatin1(Name)) : nullptr;
    return f && !f->IsNull() ? f->Value() : Variant::Null();
}

}   // namespace

// Takes the outgoing figures from the stock at place 2. Place 14 counts only when negative, so it
// can lower the result but not raise it. Example: places 2, 9, 12, 1, 14 and 15 holding 100, 20,
// 5, 10, -3 and 2 give 60; with +3 at place 14 the result is 63.
double TfEdProductionProtocol::FreeQuantity(const Variant &Figures)
{
    const double exported = figure(Figures, 14);
    return figure(Figures, 2) - figure(Figures, 9) - figure(Figures, 12) - figure(Figures, 1) +
        (exported < 0 ? exported : 0) - figure(Figures, 15);
}

void TfEdProductionProtocol::FormCreate(TObject *Sender)
{
    TfBaseEditDocumentPanel::FormCreate(Sender);
    try {
        // The timer is created once and has the form as its owner, so it is not deleted by hand.
        if (!tmrGetPanelLineDetailsDelay) {
            tmrGetPanelLineDetailsDelay = new TTimer(this);
            tmrGetPanelLineDetailsDelay->SetName(QStringLiteral("tmrGetPanelLineDetailsDelay"));
            tmrGetPanelLineDetailsDelay->SetInterval(1000);
            tmrGetPanelLineDetailsDelay->OnTimer =
                TNotifyEvent(this, &TfEdProductionProtocol::tmrGetPanelLineDetailsDelayTimer);
            // Running from the start, it fetches the first component's figures one second later
            // even if nobody scrolls. GetPanelLineDetails switches it off, so each start gives one
            // fetch.
            tmrGetPanelLineDetailsDelay->SetEnabled(true);
        }
        if (!ibFloat) return;
        // Panels already in the bar are removed, because the code addresses panels by index and
        // needs its own two at 0 and 1.
        ibFloat->ClearPanels();
        const auto fill = [](TInspectorPanel *panel, const auto &items) {
            for (const TPanelItem &i : items) {
                TInspectorItem *item = panel->AddItem(QString::fromUtf8(i.caption), ptText);
                item->SetTag(i.tag);
                item->SetReadOnly(true);
                if (!i.link) item->SetTextValue(QStringLiteral("0.0"));
            }
        };
        fill(ibFloat->AddPanel(QStringLiteral("Произв. артикул")), kProducedItems);
        fill(ibFloat->AddPanel(QStringLiteral("Артикул")), kComponentItems);
        ibFloat->OnItemClick = TInspectorItemEvent(this, &TfEdProductionProtocol::ibFloatItemClick);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.FormCreate"));
    }
}

void TfEdProductionProtocol::ClearPanelLine()
{
    showItem(ibFloat, ProducedPanel, 3, QStringLiteral("0"));
    showItem(ibFloat, ProducedPanel, 4, QStringLiteral("0"));
}

void TfEdProductionProtocol::ClearPanelLineDetails()
{
    for (int i : {2, 3, 4}) showItem(ibFloat, ComponentPanel, i, QStringLiteral("0"));
}

// Clearing before the move keeps the figures of the line being left from standing beside the next
// one.
void TfEdProductionProtocol::cdsDetailBeforeScroll(TDataSet *)
{
    ClearPanelLine();
}

// The component figures come with a delay after a move, so until then the panel shows 0 and not
// the previous component's stock.
void TfEdProductionProtocol::cdsProdLineDetailsBeforeScroll(TDataSet *)
{
    ClearPanelLineDetails();
}

void TfEdProductionProtocol::cdsProdLineDetailsAfterScroll(TDataSet *)
{
    if (!tmrGetPanelLineDetailsDelay) return;
    // Off and on restarts the one second wait. Scrolling quickly through ten components therefore
    // asks the server once, after the last move, and not ten times.
    tmrGetPanelLineDetailsDelay->SetEnabled(false);
    tmrGetPanelLineDetailsDelay->SetEnabled(true);
}

void TfEdProductionProtocol::tmrGetPanelDetailsDelayTimer(TObject *)
{
    GetPanelDetailsDetail();
}

void TfEdProductionProtocol::tmrGetPanelLineDetailsDelayTimer(TObject *)
{
    GetPanelLineDetails();
}

// The produced line's item: its free quantity under "Наличност по обекти" and the company's stock under "Свободно
// количество" (the two are shown so, swapped); the held figures stay the component's.
void TfEdProductionProtocol::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
    ClearPanelLine();
    try {
        // An empty dataset still counts while a first row is being inserted, since that row may
        // already have an item. Otherwise the cleared figures stay.
        if (!cdsDetail || !cdsDetail->Active() || (cdsDetail->IsEmpty() && cdsDetail->State() != dsInsert)) return;
        const TDateTime now = Now();
        // The request is a list read by position, so the nulls and zeros are needed to keep the
        // places. The ninth and eleventh are 0 here, where loadComponentFigures sends the
        // component's Quantity and BaseQuantity; the business group is added as the fifteenth.
        const Variant request =
            VarArrayOf({Variant(2), nullOr(cdsDetail, "Item_Id"), Variant::Null(), nullOr(cdsDetail, "Measure_Id"),
                        Variant::Null(), Variant::Null(), Variant(0), Variant(now), Variant(0), Variant(now),
                        Variant(0), nullOr(cdsDetail, "N_Item_VATProdPostGroup_Id"), Variant(0), Variant::Null(),
                        nullOr(cdsDetail, "BusinessGroup_Id")});
        Variant answer;
        if (serverOf()->GetItemParams(request, answer) <= 0) return;
        showItem(ibFloat, ProducedPanel, 3, FloatToStr(FreeQuantity(answer)));
        showItem(ibFloat, ProducedPanel, 4, FloatToStr(figure(answer, 0)));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.GetPanelDetailsDetail"));
    }
}

// Fetches the figures for the current component and keeps them in the prt fields, which the stock
// checks read later. Without an answer it returns null and leaves those fields as they were.
// Errors are not caught here; both callers do that.
Variant TfEdProductionProtocol::loadComponentFigures()
{
    const TDateTime now = Now();
    const Variant request = VarArrayOf(
        {Variant(2), nullOr(cdsProdLineDetails, "Item_Id"), Variant::Null(), nullOr(cdsProdLineDetails, "Measure_Id"),
         Variant::Null(), Variant::Null(), Variant(0), Variant(now), Variant(number(cdsProdLineDetails, "Quantity")),
         Variant(now), Variant(number(cdsProdLineDetails, "BaseQuantity")),
         nullOr(cdsProdLineDetails, "N_Item_VATProdPostGroup_Id"), Variant(0), Variant::Null()});
    Variant answer;
    if (serverOf()->GetItemParams(request, answer) <= 0) return Variant::Null();
    prtQTYCompanyStore = figure(answer, 0);
    prtQTYFactured = figure(answer, 1);
    prtQTYBGStore = figure(answer, 2);
    prtReusableAtr = int(figure(answer, 3));
    prtQTYOrdered = figure(answer, 9);
    prtQTYInvoiced = figure(answer, 11);
    prtQTYServiceUsed = figure(answer, 12);
    prtExported = figure(answer, 14);
    return answer;
}

void TfEdProductionProtocol::GetPanelLineDetails()
{
    ClearPanelLineDetails();
    // Switched off before the request, so the timer does not fire again for the same row.
    // Elsewhere a running timer means that the figures of the current component are still to be
    // fetched.
    if (tmrGetPanelLineDetailsDelay) tmrGetPanelLineDetailsDelay->SetEnabled(false);
    try {
        if (!cdsProdLineDetails || !cdsProdLineDetails->Active() ||
            (cdsProdLineDetails->IsEmpty() && cdsProdLineDetails->State() != dsInsert))
            return;
        const Variant answer = loadComponentFigures();
        // Without an answer the panel keeps the zeros set at the start.
        if (answer.IsNull()) return;
        showItem(ibFloat, ComponentPanel, 4, FloatToStr(FreeQuantity(answer)));
        showItem(ibFloat, ComponentPanel, 3, FloatToStr(figure(answer, 3)));
        showItem(ibFloat, ComponentPanel, 2, FloatToStr(figure(answer, 0)));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.GetPanelLineDetails"));
    }
}

// Compares the component's need with the stock held in the prt fields. True means enough, no item
// or a failed check; false means the shortage has been shown.
bool TfEdProductionProtocol::CheckSubDetailItemQty()
{
    try {
        // A timer still running means the user has just moved here and the held figures may be
        // another component's, so they are fetched now.
        if (tmrGetPanelLineDetailsDelay && tmrGetPanelLineDetailsDelay->Enabled()) GetPanelLineDetails();
        if (!cdsProdLineDetails->Active() || nullOr(cdsProdLineDetails, "Item_Id").IsNull()) return true;
        const double qty = number(cdsProdLineDetails, "Quantity"),
                     perUnit = number(cdsProdLineDetails, "QtyPerUnitOfMeasure");
        const double exported = prtExported < 0 ? prtExported : 0;
        const double need = RoundUp((long double)qty * perUnit, 3);
        // Example: stock 50, ordered 10, factured 5, nothing used in service, and 4 units with a
        // factor of 10 leave 50 - 10 - 5 - 40 = -5, so the figures are shown. Exactly 0 is still
        // enough.
        const double free = RoundUp(
            (long double)prtQTYBGStore - prtQTYOrdered - prtQTYServiceUsed - prtQTYFactured - need + exported, 3);
        if (free >= 0) return true;
        TfItemInfo::TFigures f;
        f.Item = text(cdsProdLineDetails, "Item_Id");
        f.Description = text(cdsProdLineDetails, "N_Item_Description");
        f.BGroup = text(cdsProdLineDetails, "BusinessGroup_Id");
        f.Store = prtQTYBGStore;
        f.Blocked = prtQTYOrdered;
        f.Sale = prtQTYInvoiced + prtQTYServiceUsed - prtQTYOrdered;
        f.Current = number(cdsProdLineDetails, "BaseQuantity");
        f.Free = prtQTYBGStore - prtQTYOrdered - prtQTYServiceUsed - prtQTYFactured - qty * perUnit + exported;
        f.Reusable = prtReusableAtr > 0;
        TfItemInfo::ShowFigures(this, f);
        return false;
    } catch (const EAbort &) {
        // An abort has to reach whoever can stop the operation; the handler below would log it and
        // turn it into true.
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.CheckSubDetailItemQty"));
        // A check that fails for technical reasons is logged and does not hold up the user's
        // entry.
        return true;
    }
}

// The check for a produced line. It differs from the component check in what it subtracts:
// prtQTYInvoiced in place of prtQTYOrdered and prtQTYFactured. It also fills the window's controls
// one by one.
bool TfEdProductionProtocol::CheckDetailItemQty()
{
    try {
        if (!cdsDetail->Active()) return true;
        const bool noItem = nullOr(cdsDetail, "Item_Id").IsNull(), noRecipe = nullOr(cdsDetail, "Recipe_Id").IsNull();
        // Either an item or a recipe is enough for the check; a line with neither has nothing to
        // compare.
        if (noItem && noRecipe) return true;
        const double qty = number(cdsDetail, "Quantity"), perUnit = number(cdsDetail, "QtyPerUnitOfMeasure");
        const double exported = prtExported < 0 ? prtExported : 0;
        const double need = RoundUp((long double)qty * perUnit, 3);
        const double free =
            RoundUp((long double)prtQTYBGStore - prtQTYInvoiced - prtQTYServiceUsed - need + exported, 3);
        if (free >= 0) return true;
        auto *info = New<TfItemInfo>(this);
        try {
            // A line with a recipe is shown under the recipe's id and description; one without is
            // shown under its item's.
            info->dbeItem->SetText(noRecipe ? text(cdsDetail, "Item_Id") : text(cdsDetail, "Recipe_Id"));
            info->dbeDescription->SetText(noRecipe ? text(cdsDetail, "N_Item_Description")
                                                   : text(cdsDetail, "N_Recipe_Description"));
            info->dbeBGroup->SetText(text(cdsDetail, "BusinessGroup_Id"));
            TfItemInfo::SetFloatValue(info->dbeBlocked, prtQTYOrdered);
            TfItemInfo::SetFloatValue(info->edtSale, prtQTYInvoiced + prtQTYServiceUsed - prtQTYOrdered);
            TfItemInfo::SetFloatValue(info->dbeCurrent, qty * perUnit);
            TfItemInfo::SetFloatValue(info->dbeDivide,
                                      prtQTYBGStore - prtQTYInvoiced - prtQTYServiceUsed - qty * perUnit + exported);
            TfItemInfo::SetFloatValue(info->dbeStore, prtQTYBGStore);
            info->cbxReuseble->SetChecked(prtReusableAtr > 0);
            info->ShowModal();
        } catch (...) {
            // The window is freed on this path as well as after a normal close, and the exception
            // then goes on to the handlers below.
            info->Free();
            throw;
        }
        info->Free();
        return false;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionProtocol.CheckDetailItemQty"));
        return true;
    }
}

// The replaceable items of the component: the items of its item's reusable group, chosen through the item field's
// selector into the component line; an item without a group is said so.
void TfEdProductionProtocol::acReplaceableItems()
{
    const QString item = text(cdsProdLineDetails, "Item_Id");
    Variant group;
    const int found =
        serverOf()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("ReusableGroup_Id"),
                                 VarArrayOf({filterRow("N_Item.Id", Variant(item), " AND"),
                                             filterRow("N_Item.Comp_Id", Variant(LocalData.CompanyID), "")}),
                                 group, false);
    while (VarIsArray(group) && VarArrayHighBound(group, 1) >= VarArrayLowBound(group, 1))
        group = Variant(group[VarArrayLowBound(group, 1)]);
    // No row, an empty array and a blank group all give an empty text here, so one test covers
    // them.
    const QString reusable = found < 1 || VarIsArray(group) ? QString() : VarToStr(group).trimmed();
    if (reusable.isEmpty()) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoReusableItemsToThisItem"),
                                   QStringLiteral("Артикула няма заменими артикули")),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    Variant description;
    if (TField *itemField = cdsProdLineDetails->FindField(QStringLiteral("Item_Id")))
        GetFieldDescription(itemField, 16, description);
    // The field's description is a text with parts separated by semicolons, of which 1, 2, 3 and 5
    // are used. A missing part reads as empty, so a missing or unreadable screen number becomes
    // -1.
    const QStringList parts = VarToStr(description).split(QLatin1Char(';'));
    const int formId = StrToIntDef(parts.value(1).trimmed(), -1);
    // The same notation as the item limit in scanComponent: field, operator, value, and a closing
    // comma for the empty join word.
    const Variant filter =
        BuildFilterFromStr(QStringLiteral("N_Item.ReusableGroup_Id,=,") + reusable + QLatin1Char(','));
    const Variant restrict = BuildSelectorFilter(parts.value(5), cdsProdLineDetails, this, this);
    GetSelector(formId, parts.value(2), parts.value(3), cdsProdLineDetails, filter, restrict, false, pblInFieldChange,
                true, TShowOption{so_SelectSingle, so_SelectMulty}, TDefaultValues(), this, QStringLiteral("Item_Id"));
}

// The conditions travel in one of two argument places depending on Restricting, and the other is
// null, so they are not applied in both ways at once.
void TfEdProductionProtocol::openItemScreen(int FormId, const QString &, bool Restricting, const Variant &Rows)
{
    TSelectionList selected;
    RequestForm(FormId, TShowOption{so_Normal}, Restricting ? Variant::Null() : Rows,
                Restricting ? Rows : Variant::Null(), Variant::Null(), &selected, {}, this, this);
}

// Turns a click on the side panel into a screen. The conditions are built from the line the panel
// belongs to, and an item that matches no case does nothing.
void TfEdProductionProtocol::ibFloatItemClick(TObject *, TInspectorPanel *Panel, TInspectorItem *Item)
{
    if (!Panel || !Item) return;
    const bool produced = Panel->Index() == ProducedPanel;
    if (!produced && Panel->Index() != ComponentPanel) return;
    TDataSet *line = produced ? static_cast<TDataSet *>(cdsDetail) : static_cast<TDataSet *>(cdsProdLineDetails.get());
    // With the line's dataset closed the item is an empty text, and the filters below are built
    // with it.
    const Variant item(line && line->Active() ? text(line, "Item_Id") : QString());
    const Variant history = VarArrayOf({filterRow("dv_ItemEntry.Item_Id", item, "AND"),
                                        filterRow("dv_ItemEntry.Comp_Id", Variant(LocalData.CompanyID), "AND"),
                                        filterRow("dv_ItemEntry.BusinessGroup_Id", Variant(LocalData.BGId), "")});
    const Variant byStore = VarArrayOf({filterRow("G_LItemEntry_0.SLevel", Variant(3), "AND"),
                                        filterRow("G_LItemEntry_0.fComp_Id", Variant(LocalData.CompanyID), "AND"),
                                        filterRow("G_LItemEntry_0.fItem_Id", item, "")});
    const Variant card = VarArrayOf({filterRow("N_Item.Id", item, "")});
    const Variant blocked = VarArrayOf({filterRow("dv_BlockedQty.Code", item, "")});
    // The component panel has no recipe link: its items stand one position earlier than the produced item's.
    const int action = produced ? int(Item->Tag()) : int(Item->Tag()) + 1;
    switch (action) {
    case 0:
        // Reached from the produced panel only, since component actions begin at 1; that is why
        // the recipe is read from cdsDetail directly.
        openItemScreen(kRecipeCard, QString(), false,
                       VarArrayOf({filterRow("N_Recipe.Id", Variant(text(cdsDetail, "Recipe_Id")), "")}));
        break;
    case 1:
        openItemScreen(401, QString(), false, card);
        break;
    case 2:
        openItemScreen(390, QString(), true, history);
        break;
    case 3:
        openItemScreen(880, QString(), true, byStore);
        break;
    case 4:
        // Action 4 is shared: for the produced item it is the free quantity and opens the blocked
        // quantities, for a component it is the replaceable items. The component's free quantity
        // arrives as action 5.
        if (produced) {
            openItemScreen(10800, QString(), true, blocked);
            break;
        }
        acReplaceableItems();
        break;
    case 5:
        openItemScreen(10800, QString(), true, blocked);
        break;
    default:
        break;
    }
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

// Limits the components to the current produced line. If they are not open yet nothing can be
// filtered, and FormShow calls this method again for that case.
void TfEdPostProductionProt::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditPostedDocument::cdsDetailAfterOpen(DataSet);
    if (DataSet != cdsDetail || !cdsProdLineDetails->Active()) return;
    cdsProdLineDetails->SetFiltered(false);
    cdsProdLineDetails->SetFilter(QStringLiteral("MasterLine_Id = ") + quoted(text(cdsDetail, "Id")));
    cdsProdLineDetails->SetFiltered(true);
}

// Keeps the components in step when the user moves to another produced line; the base handles the
// move first.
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
    // The screen opens on this page whichever page comes first in the description.
    if (pcMaster && tsOtherData) pcMaster->SetActivePage(tsOtherData);
    // The details open before the components: filter them now both are there.
    if (cdsDetail->Active()) cdsDetailAfterOpen(cdsDetail);
}

// Only the caption is set here; the rest of the list's behaviour comes from its base class.
CORVAN_SCREEN(TfBrPostProductionProt, R"~(
set self Caption="Осчетоводени протоколи за производство"
)~");

TfBrPostProductionProt::~TfBrPostProductionProt() = default;

void TfEdPostProductionProt::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The grid's layout is saved before the base handles the closing, and FormShow loads it the
    // next time.
    if (dbgProdLineDetails) DoSaveGridView(dbgProdLineDetails);
    TfBaseEditPostedDocument::FormClose(Sender, Action);
}

// Edits the number series of production. ProductionSerie_Id is the field that acSaveExecute of the
// protocol reads for the company; while it is empty, new protocols are saved without a number from
// a series.
CORVAN_SCREEN(TfEdProductionSetup, R"~(
set self Caption="Настройки на производството"
dataset cdsMaster
tab pcMaster tsMainData "Номериране"
section "Числени серии"
field ProductionSerie_Id "Серия протоколи за производство" selector
field PostProductionSerie_Id "Серия осчетоводени протоколи" selector
field SerialNoSerie_Id "Серия серийни номера" selector
field PartNoSerie_Id "Серия партидни номера" selector
field RecipeProductionSerie_Id "Серия протоколи от план" selector
section "Други"
field GenBusPostingGroup_Id "Обща бизнес група" selector
)~");

TfEdProductionSetup::~TfEdProductionSetup() = default;
