/*
 * Edits a recipe held in three datasets: the recipe record, its component lines and its norm map
 * lines. AttachDynamicEvents ties field changes to rules that write derived values back into the
 * same record, and the insert handlers give a new line its business group and number. Two flags
 * keep the rules from setting each other off: pblInCalcField is set while a rule writes,
 * pblInFieldChange while a new line is filled. Line numbers rest on an aggregate made when a line
 * dataset opens, so opening must come before numbering. The process types loaded from the server
 * feed the drop-down of the norm map grid.
 */
#include "production/recipes/uEdRecipe.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsQuantities.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

CORVAN_SCREEN(TfBrRecipe, R"~(
set self Caption="Рецепти"
set btnCard Caption="Рецепта"
)~");

TfBrRecipe::~TfBrRecipe() = default;

// The norm map's events partly share the component lines' handlers: dsDetailStateChange,
// cdsDetailAfterEdit and cdsDetailAfterDelete are not declared in this class and come from its
// bases. The two handlers it adds for the norm map are listed after the text.
CORVAN_SCREEN(TfEdRecipe, R"~(
set self Caption="Рецепта"
set pDetailPanel Caption="Суровини"
tab pDetailHolder tsNormMap "Нормативна карта"
object cdsDetailNormMap: TIncClientDataSet
object dsDetailNormMap: TDataSource DataSet=cdsDetailNormMap
object dbgDetailNormMap: TwwDBGrid in tsNormMap Align=alClient DataSource=dsDetailNormMap
on dsDetailNormMap.OnStateChange dsDetailStateChange
on cdsDetailNormMap.AfterOpen cdsDetailNormMapAfterOpen
on cdsDetailNormMap.AfterInsert cdsDetailNormMapAfterInsert
on cdsDetailNormMap.AfterEdit cdsDetailAfterEdit
on cdsDetailNormMap.AfterDelete cdsDetailAfterDelete
dataset cdsMaster
tab pcMaster tsMainData "Основни"
section "Рецепта"
field Code "Код" edit
field Description "Описание" edit Width=320
field Item_Id "Артикул" selector
field N_Item_Description "" edit Beside=1 Width=260
field IsDefault "По подразбиране" check
section "Количество"
field Measure_Id "Мярка" edit
field Quantity "Количество" number
field QtyPerUnitOfMeasure "Количество в мярка" number
field Quantity_Base "Количество в основна мярка" number
field BusinessGroup_Id "Обект" edit
)~",
              {SCREEN_HANDLER(TfEdRecipe, cdsDetailNormMapAfterOpen),
               SCREEN_HANDLER(TfEdRecipe, cdsDetailNormMapAfterInsert)});

TfEdRecipe::~TfEdRecipe() = default;

namespace {

// The hourglass while a rule runs, the arrow again after it, also after a failure.
struct THourGlass {
    THourGlass() { Screen()->SetCursor(crHourGlass); }
    ~THourGlass() { Screen()->SetCursor(crDefault); }
};

// True when the current record already accepts values. The rules call Edit() only when this is
// False, so a line being inserted stays an insert.
bool writing(TDataSet *DS)
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

// A field the dataset lacks reads as 0 instead of raising, so a product built on it becomes 0.
double number(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

// Sets a flag of the screen while a rule runs and puts it back after it, also after a failure.
struct TFlag {
    // The earlier value is taken before the flag is set and put back at the end, so a nested TFlag
    // does not clear the flag of an outer one: with True on entry, it is still True after the
    // inner scope ends.
    explicit TFlag(bool &Flag) : flag(Flag), saved(Flag) { flag = true; }
    ~TFlag() { flag = saved; }
    // A reference to the screen's own flag, which must outlive this object.
    bool &flag;
    bool saved;
};

// Prepares the maximum that numberLine reads. A dataset that is not a client dataset or has no
// Line_No is left alone, and its new lines then get no number.
void ensureLineAggregate(TDataSet *DS)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DS);
    if (!cds || !cds->FindField(QStringLiteral("Line_No"))) return;
    // A dataset opened again already has the aggregate; looking it up first avoids adding a second
    // one of the same name.
    if (!cds->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(cds, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
    cds->SetAggregatesActive(true);
}

}   // namespace

// The base attaches its events first, because the assignments below replace whatever handler a
// field already has. A new rule belongs in the branch of its own dataset, as Quantity and
// Measure_Id exist in both the recipe and its components with different handlers.
void TfEdRecipe::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocument::AttachDynamicEvents(DS);
    auto bind = [DS](const char *Name, TFieldNotifyEvent Handler) {
        // Fields missing from the dataset are passed over without an error.
        if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->OnChange = Handler;
    };
    try {
        if (DS == cdsMaster) {
            bind("Quantity", TFieldNotifyEvent(this, &TfEdRecipe::QuantityMasterOnChange));
            bind("Measure_Id", TFieldNotifyEvent(this, &TfEdRecipe::MasterMeasureOnChange));
            bind("BusinessGroup_Id", TFieldNotifyEvent(this, &TfEdRecipe::BusinessGroupOnChange));
        } else if (DS == cdsDetail) {
            bind("Quantity", TFieldNotifyEvent(this, &TfEdRecipe::QuantityDetailOnChange));
            bind("Measure_Id", TFieldNotifyEvent(this, &TfEdRecipe::MeasureOnChange));
        } else if (DS == cdsDetailNormMap) {
            bind("ResourcesCount", TFieldNotifyEvent(this, &TfEdRecipe::ResourcesCountOnChange));
            bind("Payment", TFieldNotifyEvent(this, &TfEdRecipe::PaymentCountOnChange));
            bind("NormBy8Hours", TFieldNotifyEvent(this, &TfEdRecipe::NormBy8HoursCountOnChange));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdRecipe.AttachDynamicEvents"));
    }
}

// Quantity_Base := Quantity x QtyPerUnitOfMeasure on the record, a factor of 0 first made 1.
void TfEdRecipe::baseQuantity(TDataSet *DS)
{
    // Leaves the record as it is while another rule is writing or while a new line is being
    // filled.
    if (pblInCalcField || pblInFieldChange) return;
    TFlag calc(pblInCalcField);
    TField *factor = DS->FindField(QStringLiteral("QtyPerUnitOfMeasure"));
    TField *base = DS->FindField(QStringLiteral("Quantity_Base"));
    if (!base) return;
    if (!writing(DS)) DS->Edit();
    if (factor && factor->AsFloat() == 0) factor->SetAsFloat(1);
    // With Quantity 3 and a factor of 12 the base quantity is 36; with a factor of 0, just set to
    // 1 above, it is 3. A dataset without the factor field also counts as 1.
    base->SetAsFloat(number(DS, "Quantity") * (factor ? factor->AsFloat() : 1));
}

// A failure goes to TELException and is not passed on to the code that changed the field.
void TfEdRecipe::QuantityMasterOnChange(TField *)
{
    try {
        baseQuantity(cdsMaster);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdRecipe.QuantityMasterOnChange"));
    }
}

void TfEdRecipe::QuantityDetailOnChange(TField *)
{
    try {
        baseQuantity(cdsDetail);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdRecipe.QuantityDetailOnChange"));
    }
}

// A new measure goes through the shared CalcBaseQuantity with the Quantity field, not through
// baseQuantity, which would just multiply by the factor already on the record.
void TfEdRecipe::MasterMeasureOnChange(TField *)
{
    try {
        if (TField *q = cdsMaster->FindField(QStringLiteral("Quantity")))
            CalcBaseQuantity(q, pblInCalcField, QStringLiteral("Quantity_Base"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdRecipe.MasterMeasureOnChange"));
    }
}

void TfEdRecipe::MeasureOnChange(TField *)
{
    // Stops a measure written while a new line is being filled from starting the conversion.
    if (pblInFieldChange) return;
    try {
        if (TField *q = cdsDetail->FindField(QStringLiteral("Quantity")))
            CalcBaseQuantity(q, pblInCalcField, QStringLiteral("Quantity_Base"));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdRecipe.MeasureOnChange"));
    }
}

// The recipe's business group on every component line (not on the norm map's lines).
void TfEdRecipe::BusinessGroupOnChange(TField *)
{
    if (!cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    THourGlass wait;
    // Remembered by Id because the walk below moves the cursor to the end; Locate brings the user
    // back to this line.
    const Variant current = cdsDetail->FieldByName(QStringLiteral("Id"))->Value();
    const QString group = cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString();
    const TDataSetNotifyEvent scroll = cdsDetail->AfterScroll;
    // Detached so that the walk does not run the scroll handler for each line it passes; the
    // controls are disabled for the same stretch.
    cdsDetail->AfterScroll = nullptr;
    cdsDetail->DisableControls();
    try {
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            cdsDetail->Edit();
            cdsDetail->FieldByName(QStringLiteral("BusinessGroup_Id"))->SetAsString(group);
            cdsDetail->Post();
            cdsDetail->Next();
        }
        if (!current.IsNull()) cdsDetail->Locate(QStringLiteral("Id"), current, {});
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("fEdRecipe.BusinessGroupOnChange"));
    }
    // Placed after the catch, so the grid and the scroll handler come back also when a line fails.
    cdsDetail->EnableControls();
    cdsDetail->AfterScroll = scroll;
}

// Norm and Payment choose which totals are written, so a changed payment does not rewrite the norm
// total, while a changed resource count renews both. With 4 resources, a norm of 2.5 gives 10 and
// a payment of 30 gives 120.
void TfEdRecipe::normTotals(bool Norm, bool Payment)
{
    if (pblInCalcField || pblInFieldChange) return;
    // Set before the totals are written, so that change events raised by these writes find the
    // rules closed.
    TFlag calc(pblInCalcField);
    if (!writing(cdsDetailNormMap)) cdsDetailNormMap->Edit();
    const double resources = number(cdsDetailNormMap, "ResourcesCount");
    if (Norm)
        if (TField *f = cdsDetailNormMap->FindField(QStringLiteral("TotalNormBy8Hours")))
            f->SetAsFloat(number(cdsDetailNormMap, "NormBy8Hours") * resources);
    if (Payment)
        if (TField *f = cdsDetailNormMap->FindField(QStringLiteral("TotalPayment")))
            f->SetAsFloat(number(cdsDetailNormMap, "Payment") * resources);
}

void TfEdRecipe::ResourcesCountOnChange(TField *)
{
    try {
        normTotals(true, true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.ResourcesCountOnChange"));
    }
}

void TfEdRecipe::PaymentCountOnChange(TField *)
{
    try {
        normTotals(false, true);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.PaymentCountOnChange"));
    }
}

void TfEdRecipe::NormBy8HoursCountOnChange(TField *)
{
    try {
        normTotals(true, false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.NormBy8HoursCountOnChange"));
    }
}

// Line_No of a new line: the highest number of its dataset + 1, or 1 for the first.
void TfEdRecipe::numberLine(TDataSet *DS)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DS);
    TField *no = DS->FindField(QStringLiteral("Line_No"));
    if (!cds || !no) return;
    TAggregate *agg = cds->Aggregates().Find(QStringLiteral("Agg_Line_No"));
    // Without the aggregate the line keeps the number it has; ensureLineAggregate must have run on
    // this dataset before.
    if (!agg) return;
    const Variant last = agg->Value();
    // No lines give a null or empty maximum and so 1; a value that cannot be read as a number
    // counts as 0 and also gives 1.
    no->SetAsInteger(last.IsNull() || last.IsEmpty() ? 1 : int(SafeFloatDef(last, 0)) + 1);
}

// The aggregate is prepared at each opening, before a line can be inserted and ask for its number.
void TfEdRecipe::cdsDetailAfterOpen(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterOpen(DataSet);
    ensureLineAggregate(DataSet);
}

void TfEdRecipe::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    // Set only after the base's handler has run. From here the writes to the new line do not start
    // the quantity and measure rules.
    TFlag filling(pblInFieldChange);
    try {
        if (TField *bg = DataSet->FindField(QStringLiteral("BusinessGroup_Id")))
            bg->SetAsString(cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString());
        numberLine(DataSet);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.cdsDetailAfterInsert"));
    }
}

void TfEdRecipe::cdsDetailNormMapAfterOpen(TDataSet *DataSet)
{
    // The norm map borrows the base's handler for component lines, passing its own dataset.
    TfBaseEditDocument::cdsDetailAfterOpen(DataSet);
    ensureLineAggregate(DataSet);
}

// Fills a norm map line as a component line is filled, with the recipe's business group at that
// moment and the next number of the norm map's own sequence.
void TfEdRecipe::cdsDetailNormMapAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocument::cdsDetailAfterInsert(DataSet);
    // Keeps normTotals from running while the line is filled; the totals follow once the user
    // enters resources, a norm or a payment.
    TFlag filling(pblInFieldChange);
    try {
        if (TField *bg = DataSet->FindField(QStringLiteral("BusinessGroup_Id")))
            bg->SetAsString(cdsMaster->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString());
        numberLine(DataSet);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.cdsDetailNormMapAfterInsert"));
    }
}

void TfEdRecipe::GetActiveGrid(TwwDBGrid *&dbgAggregate)
{
    // The component grid is the answer whenever the norm map's page is not in front, also when
    // there is no page holder.
    dbgAggregate = (pDetailHolder && pDetailHolder->ActivePage() == tsNormMap) ? dbgDetailNormMap : dbgDetail;
}

void TfEdRecipe::DBG_ColEnter(TObject *Sender)
{
    try {
        auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
        TField *field = grid ? grid->SelectedField() : nullptr;
        // Anything but the ProcessType column of the norm map grid, compared without regard to
        // case, goes to the base.
        if (!grid || grid != dbgDetailNormMap.get() || !field ||
            field->FieldName().compare(QLatin1String("ProcessType"), Qt::CaseInsensitive) != 0) {
            TfBaseEditDocument::DBG_ColEnter(Sender);
            return;
        }
        // The editor is made on the first entry into the column and reused later; without this
        // check each entry would create another combo.
        if (dynamic_cast<TwwDBComboBox *>(grid->ColumnEditor(field->FieldName()))) return;
        auto *combo = new TwwDBComboBox(this);
        combo->SetName(QStringLiteral("DBGrcmbBox_") + CreateUniqueID());
        // This style lets the user type a value that is not in the list.
        combo->SetStyle(csDropDown);
        combo->SetDataSource(grid->DataSource());
        combo->SetDataField(field->FieldName());
        combo->SetVisible(false);
        // The items are a copy of ProcessTypes, so a later reload does not reach them by itself;
        // OnCustomComboDropDown copies the list again at each drop-down.
        combo->Items()->Assign(ProcessTypes);
        combo->OnDropDown = TNotifyEvent(this, &TfEdRecipe::OnCustomComboDropDown);
        grid->SetColumnEditor(field->FieldName(), combo);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.DBG_ColEnter"));
    }
}

// The list as the last load found it (a type typed for the first time is offered after the save).
void TfEdRecipe::OnCustomComboDropDown(TObject *Sender)
{
    try {
        if (auto *combo = dynamic_cast<TCustomComboBox *>(Sender)) combo->Items()->Assign(ProcessTypes);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.OnCustomComboDropDown"));
    }
}

// Every component line still numbered 0 takes the next number before the recipe is sent.
bool TfEdRecipe::DoRecalcDocument()
{
    // With the components closed there is nothing to number, and the result is still True.
    if (!cdsDetail->Active()) return true;
    THourGlass wait;
    const TDataSetNotifyEvent scroll = cdsDetail->AfterScroll;
    const QString index = cdsDetail->IndexFieldNames();
    TField *id = cdsDetail->FindField(QStringLiteral("Id"));
    // Null when the dataset has no Id field; the walk then ends without going back to the starting
    // line.
    const Variant current = id ? id->Value() : Variant::Null();
    cdsDetail->AfterScroll = nullptr;
    cdsDetail->DisableControls();
    bool ok = true;
    try {
        // The walk goes without the sort index: with an index on Line_No, posting a new number
        // would move the line and the loop could skip lines or meet them twice.
        cdsDetail->SetIndexFieldNames(QString());
        cdsDetail->First();
        while (!cdsDetail->Eof()) {
            // Each line is edited and posted, numbered or not. Posting before the next step lets
            // the maximum include the number just given: with a highest number of 4, three lines
            // at 0 become 5, 6 and 7.
            cdsDetail->Edit();
            if (cdsDetail->FieldByName(QStringLiteral("Line_No"))->AsInteger() == 0) numberLine(cdsDetail);
            cdsDetail->Post();
            cdsDetail->Next();
        }
        if (!current.IsNull()) cdsDetail->Locate(QStringLiteral("Id"), current, {});
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.acReCalcDocumentExecute"));
        MessageDlgEx(MessageTextOr(QStringLiteral("err_RecalcDocument"),
                                   QStringLiteral("Грешка при преизчисляване на документа: %s"))
                         .replace(QStringLiteral("%s"), QString::fromUtf8(e.what())),
                     mtError, MsgButtons({mbOK}), 0);
        // The user has seen the message by now; False tells the caller that the recalculation
        // failed.
        ok = false;
    }
    // The sort order returns before the controls are enabled, also after a failure, so the grid
    // does not show the unsorted lines.
    if (!index.trimmed().isEmpty()) cdsDetail->SetIndexFieldNames(index);
    cdsDetail->EnableControls();
    cdsDetail->AfterScroll = scroll;
    return ok;
}

void TfEdRecipe::FormShow(TObject *Sender)
{
    TfBaseEditDocument::FormShow(Sender);
    if (dbgDetailNormMap) DoLoadGridView(dbgDetailNormMap);
    LoadCustomComboStringList();
}

void TfEdRecipe::FormClose(TObject *Sender, TCloseAction &Action)
{
    // The norm map grid's layout is saved before the base closes the screen.
    if (dbgDetailNormMap) DoSaveGridView(dbgDetailNormMap);
    TfBaseEditDocument::FormClose(Sender, Action);
    ProcessTypes.clear();
}

void TfEdRecipe::acSaveExecute(TObject *Sender)
{
    // The save comes first, so that process types just stored by it are found by the reload.
    TfBaseEditDocument::acSaveExecute(Sender);
    LoadCustomComboStringList();
}

// The distinct process types of the norm map of the session's company and business group.
void TfEdRecipe::LoadCustomComboStringList()
{
    // Cleared before the request, so a missing server, a refused request or an exception leaves an
    // empty list and not an old one; types can still be typed by hand.
    ProcessTypes.clear();
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        Variant rows;
        const Variant filter = FilterRows()
                                   .Where(QStringLiteral("N_RecipeNormMapDetail.Comp_id"), QStringLiteral("="),
                                          Variant(LocalData.CompanyID))
                                   .Where(QStringLiteral("N_RecipeNormMapDetail.BusinessGroup_Id"), QStringLiteral("="),
                                          Variant(LocalData.BGId));
        // A negative result means the request failed.
        if (server->RequestValue(0, QStringLiteral("N_RecipeNormMapDetail"), QStringLiteral("DISTINCT(ProcessType)"),
                                 filter, rows, true) < 0)
            return;
        if (!VarIsArray(rows)) return;
        for (int i = VarArrayLowBound(rows, 1); i <= VarArrayHighBound(rows, 1); ++i) {
            Variant v = rows[i];
            // A row may arrive as an array of its columns; the single requested column is then its
            // first element.
            if (VarIsArray(v)) v = Variant(v[VarArrayLowBound(v, 1)]);
            const QString text = VarToStr(v).trimmed();
            // DISTINCT on the server does not cover the trimming done here: "Cut" and "Cut "
            // become one entry. Case still counts, so "cut" and "Cut" both stay.
            if (!text.isEmpty() && !ProcessTypes.contains(text)) ProcessTypes << text;
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdRecipe.LoadCustomComboStringList"));
    }
}
