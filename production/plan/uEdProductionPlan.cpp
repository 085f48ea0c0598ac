/*
 * Edits production plan lines one folder at a time and starts the documents made from a line. The
 * folder's key in m_batch is the state the rest follows: showBatch copies it to the combo,
 * BuildTabFilter turns it into the restriction on the lines, cdsMasterAfterInsert stamps it on new
 * lines and FormClose stores it. GetFormSettings picks the first folder, and needs loadBatches to
 * have filled BatchIds before it can. The "Функции" commands work on the current record of
 * cdsMaster and open other screens by FormID.
 */
#include "production/plan/uEdProductionPlan.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The handler names in the "on" lines are plain text to the compiler, so renaming a handler means
// changing its SCREEN_HANDLER entry and this text together. Each menu item takes its action, and
// the button's own PopupMenu is the menu btnFunctionsClick opens.
CORVAN_SCREEN(TfEdProductionPlan, R"~(
set self Caption="Производствен план" Width=900 Height=560
object pmFunctions: TPopupMenu
object pBatch: TPanel in TabSheet1 Align=alClient
object lBatch: TLabel in pBatch Caption="Папки планове" Left=8 Top=10 Width=100 Height=20
object dbcbBatchName: TComboBox in pBatch Left=112 Top=6 Width=260 Height=24
object btnFunctions: TButton in pBatch Caption="Функции" Left=380 Top=6 Width=100 Height=24 PopupMenu=pmFunctions
object acGenProductionProtocol: TAction in AcListBase Caption="Генериране на протокол за производство"
object miGenProductionProtocol: TMenuItem in pmFunctions Action=acGenProductionProtocol
object acGenTransfer: TAction in AcListBase Caption="Генериране на трансфер"
object miGenTransfer: TMenuItem in pmFunctions Action=acGenTransfer
on acGenProductionProtocol.OnExecute acGenProductionProtocolExecute
on acGenTransfer.OnExecute acGenTransferExecute
on btnFunctions.OnClick btnFunctionsClick
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdProductionPlan, FormCreate), SCREEN_HANDLER(TfEdProductionPlan, FormClose),
               SCREEN_HANDLER(TfEdProductionPlan, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfEdProductionPlan, acGenProductionProtocolExecute),
               SCREEN_HANDLER(TfEdProductionPlan, acGenTransferExecute),
               SCREEN_HANDLER(TfEdProductionPlan, btnFunctionsClick)});

TfEdProductionPlan::~TfEdProductionPlan() = default;

namespace {

// Written by FormClose and read by GetFormSettings; under a changed key the folders already stored
// would no longer be found.
const QString kBatchKey = QStringLiteral("ctrlBatch_Id");
constexpr int kProtocolCard = 11421;

// Brings the shapes an answer or a filter can have to one list of rows, so callers need no case of
// their own. A single value "A" becomes one row ["A"]; a flat array ["A", "B"] is one row of two
// cells; [["A", 1], ["B", 0]] is two rows. Null, an empty text and an empty array give no rows.
// Only the first element decides between flat and nested.
QList<Variant> rowsOf(const Variant &Answer)
{
    QList<Variant> out;
    if (!Answer.IsArray()) {
        if (!VarIsNull(Answer) && !VarToStr(Answer).isEmpty()) out << VarArrayOf({Answer});
        return out;
    }
    if (Answer.HighBound() < Answer.LowBound()) return out;
    if (!Answer[Answer.LowBound()].IsArray()) {
        out << Answer;
        return out;
    }
    for (int i = Answer.LowBound(); i <= Answer.HighBound(); ++i) out << Answer[i];
    return out;
}

// Cell i counted from the row's own low bound, so callers count from 0 whatever the bounds are. A
// short row, or something that is no array, gives Null; that is why rowsOf(answer).value(0) can be
// passed here even when the answer had no rows.
Variant cell(const Variant &Row, int i)
{
    return Row.IsArray() && Row.LowBound() + i <= Row.HighBound() ? Variant(Row[Row.LowBound() + i]) : Variant::Null();
}

bool writing(TDataSet *DS)
{
    return DS->State() == dsEdit || DS->State() == dsInsert;
}

void error(const char *Key, const QString &Default)
{
    MessageDlgEx(MessageTextOr(QString::fromLatin1(Key), Default), mtError, MsgButtons({mbOK}), 0);
}

}   // namespace

void TfEdProductionPlan::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    // Makes the combo one of the screen's filter controls, on the field ProdPlanBatch_Id.
    // showBatch writes to entry 0 of prFilterControls and takes it to be this one, so a control
    // appended ahead of it would receive the folder's value instead.
    FilterControlInfo batch;
    batch.fControl = dbcbBatchName;
    batch.fField = QStringLiteral("ProdPlanBatch_Id");
    batch.fDisplayField = QStringLiteral("Name");
    batch.fDisplayFieldSourceFormId = 3780;
    prFilterControls.append(batch);
}

// The folders of the session's company: the combo's items (names) and BatchIds (their keys), the default one first
// remembered in *def.
void TfEdProductionPlan::loadBatches()
{
    // Cleared before the server is asked: without a server or an answer the combo and both lists
    // are empty together, and no folder of an earlier load stays behind.
    BatchIds.clear();
    BatchDefaults.clear();
    dbcbBatchName->Items()->Clear();
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant answer;
    if (server->RequestValue(0, QStringLiteral("N_ProductionPlanBatch"), QStringLiteral("Id, Name, IsDefault"),
                             FilterRows().Where(QStringLiteral("N_ProductionPlanBatch.Comp_Id"), QStringLiteral("="),
                                                Variant(LocalData.CompanyID)),
                             answer, true) <= 0)
        return;
    for (const Variant &row : rowsOf(answer)) {
        const QString id = VarToStr(cell(row, 0)).trimmed();
        // A row without a key is left out of the combo and of both lists alike. The three must
        // stay parallel, because a combo index is used directly as an index into BatchIds and
        // BatchDefaults.
        if (id.isEmpty()) continue;
        BatchIds << id;
        dbcbBatchName->Items()->Add(VarToStr(cell(row, 1)));
        BatchDefaults << (VarToStr(cell(row, 2)).trimmed() == QLatin1String("1"));
    }
}

QString TfEdProductionPlan::BatchId() const
{
    return m_batch;
}

// Carries m_batch to the combo and to its filter control, never the other way. A folder missing
// from BatchIds, or none, gives index -1 and a Null value. The control's fValue holds the position
// in the combo, not the folder's key: with BatchIds "A", "B", "C" and m_batch "B" it is 1.
// fOldValue is set to the same, so the two do not differ after this.
void TfEdProductionPlan::showBatch()
{
    const int index = m_batch.isEmpty() ? -1 : BatchIds.indexOf(m_batch);
    if (dbcbBatchName && dbcbBatchName->ItemIndex() != index) dbcbBatchName->SetItemIndex(index);
    if (!prFilterControls.isEmpty()) {
        prFilterControls[0].fValue = index >= 0 ? Variant(index) : Variant::Null();
        prFilterControls[0].fOldValue = prFilterControls[0].fValue;
    }
}

void TfEdProductionPlan::CheckPblFilter()
{
    // The base goes first because it may put other values into the controls; showBatch then
    // restores the folder from m_batch.
    TfBaseEditGridFilter::CheckPblFilter();
    showBatch();
}

void TfEdProductionPlan::OnChange(TObject *Sender)
{
    // The new folder is stored before the base handles the change, so that anything reading
    // BatchId during that call gets the new one. An index outside BatchIds leaves no folder.
    if (Sender == dbcbBatchName) {
        const int index = dbcbBatchName->ItemIndex();
        m_batch = index >= 0 && index < BatchIds.size() ? BatchIds[index] : QString();
    }
    TfBaseEditGridFilter::OnChange(Sender);
    showBatch();
}

void TfEdProductionPlan::GetFormSettings()
{
    // The folder is settled in falling order of preference: the one of a plan line named by a
    // filter, the remembered one, the default, the first. Both filters have to be read before
    // BuildTabFilter runs, since it builds pblRestrictFilter anew and drops what the caller had
    // put there.
    TfBaseEditGridFilter::GetFormSettings();
    try {
        loadBatches();
        QString id;
        // A filter or restricting filter on a plan line's Id: that line's folder (the restricting filter's wins).
        for (const Variant &filter : {pblFilter, pblRestrictFilter}) {
            for (const Variant &row : rowsOf(filter)) {
                // Compares what follows the last dot, so "N_ProductionPlan.Id" and a bare "Id"
                // both match. The row's third cell, cell(row, 2), is the value compared with.
                if (VarToStr(cell(row, 0)).section(u'.', -1).toUpper() != QLatin1String("ID")) continue;
                TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
                Variant answer;
                if (server &&
                    server->RequestValue(
                        0, QStringLiteral("N_ProductionPlan"), QStringLiteral("ProdPlanBatch_Id"),
                        FilterRows()
                            .Where(QStringLiteral("N_ProductionPlan.Comp_Id"), QStringLiteral("="),
                                   Variant(LocalData.CompanyID))
                            .And(QStringLiteral("N_ProductionPlan.Id"), QStringLiteral("="), cell(row, 2)),
                        answer, false) > 0)
                    id = VarToStr(cell(rowsOf(answer).value(0), 0)).trimmed();
                // Only the first Id row of each filter is looked up, whether or not the server
                // finds the line.
                break;
            }
        }
        // The folder remembered, while it exists.
        if (id.isEmpty()) {
            TStringList list;
            if (QDomDocument *xml = DM ? DM->xmlSettings() : nullptr)
                GetNodeFromXml(xml, QStringLiteral("Form_Id") + QString::number(pblForm_Id), list, false);
            id = list.Values(kBatchKey).trimmed();
        }
        // A key that is no longer among the folders gives -1, just as an empty one does, and falls
        // through to the next choice. With BatchIds "A", "B", "C", only "B" default and "Z"
        // remembered, the loop stops at index 1 and "B" is shown.
        int index = id.isEmpty() ? -1 : BatchIds.indexOf(id);
        // Else the default folder, else the first.
        for (int i = 0; index < 0 && i < BatchIds.size(); ++i)
            if (BatchDefaults.value(i)) index = i;
        if (index < 0 && !BatchIds.isEmpty()) index = 0;
        m_batch = index >= 0 ? BatchIds[index] : QString();
        showBatch();
        Variant none = Variant::Null();
        // Called for its effect on pblRestrictFilter; the returned value is always Null. The
        // variable is there because the parameter is a non-const reference.
        BuildTabFilter(none);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlan.GetFormSettings"));
    }
}

Variant TfEdProductionPlan::BuildTabFilter(Variant &)
{
    // Starts again from the security filter alone instead of adding to the present restriction;
    // otherwise the conditions of two folders would pile up after a change of folder. Without a
    // folder only the security filter remains.
    pblRestrictFilter = GetAllFilter(Variant::Null(), pblFormRights.SecurityFilter);
    const QString id = BatchId();
    if (!id.isEmpty())
        pblRestrictFilter = GetAllFilter(
            pblRestrictFilter,
            FilterRows().Where(QStringLiteral("N_ProductionPlan.ProdPlanBatch_Id"), QStringLiteral("="), Variant(id)));
    return Variant::Null();
}

void TfEdProductionPlan::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseEditGridFilter::FormClose(Sender, Action);
    try {
        QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
        // The settings node is named after the form's number, "Form_Id3790" for form 3790, and
        // GetFormSettings reads the same name. Without a number there is no node to write to.
        if (!xml || pblForm_Id == 0) return;
        TStringList list;
        list.Add(kBatchKey + u'=' + BatchId());
        SaveNodeToXml(xml, QStringLiteral("Form_Id") + QString::number(pblForm_Id), list, false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlan.FormClose"));
    }
}

void TfEdProductionPlan::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridFilter::AttachDynamicEvents(DS);
    // Only the master set gets the price handlers. FindField gives null for a field the set lacks,
    // and that field then simply has no handler.
    if (DS != cdsMaster) return;
    if (TField *f = DS->FindField(QStringLiteral("Quantity")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdProductionPlan::FieldQuantityOnChange);
    if (TField *f = DS->FindField(QStringLiteral("UnitPrice_LCY")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdProductionPlan::FieldUnitPrice_LCYOnChange);
}

void TfEdProductionPlan::totalPrice()
{
    // The flag keeps the calculation from starting again while its own writes to the record are
    // under way. It is put back after the catch, so a failed write that was logged does not block
    // later calculations. A quantity of 12.5 at a price of 4 gives a total of 50.
    if (pblInCalcField) return;
    const bool saved = pblInCalcField;
    pblInCalcField = true;
    try {
        if (!writing(cdsMaster)) cdsMaster->Edit();
        cdsMaster->FieldByName(QStringLiteral("TotalPrice_LCY"))
            ->SetAsFloat(cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat() *
                         cdsMaster->FieldByName(QStringLiteral("UnitPrice_LCY"))->AsFloat());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlan.totalPrice"));
    }
    pblInCalcField = saved;
}

void TfEdProductionPlan::FieldQuantityOnChange(TField *)
{
    totalPrice();
}

void TfEdProductionPlan::FieldUnitPrice_LCYOnChange(TField *)
{
    totalPrice();
}

void TfEdProductionPlan::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        if (!writing(DataSet)) DataSet->Edit();
        // The line gets the folder on show, so it meets the restriction BuildTabFilter set and is
        // still listed after a refresh.
        DataSet->FieldByName(QStringLiteral("ProdPlanBatch_Id"))->SetAsString(BatchId());
        DataSet->FieldByName(QStringLiteral("ProductionDate"))->SetAsDateTime(Date());
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlan.cdsMasterAfterInsert"));
    }
}

// The protocol of the current line: refused with its reason while anything is unsaved or the line lacks a recipe or a
// quantity; the server makes it in one unit of work and the protocol's card opens on it.
void TfEdProductionPlan::acGenProductionProtocolExecute(TObject *)
{
    try {
        // Looks at the screen's other data sets as well as the plan lines. Both tests are needed:
        // a record still being edited is not counted by ChangeCount until it is posted, and a
        // posted one is no longer in an editing state.
        for (const TCDSOptions &e : pblUsedCDS)
            if (e.CDS && e.CDS->Active() && (writing(e.CDS) || e.CDS->ChangeCount() > 0)) {
                error("err_SaveBeforePostQuestion", QStringLiteral("Записът трябва да бъде съхранен."));
                return;
            }
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) {
            error("err_NoEntryFoundForThisOperation", QStringLiteral("Няма избран запис за тази операция!"));
            return;
        }
        const QString recipe = cdsMaster->FieldByName(QStringLiteral("Recipe_id"))->AsString().trimmed();
        if (recipe.isEmpty()) {
            error("err_NoRecipeFound", QStringLiteral("Няма избрана рецепта!"));
            return;
        }
        const double quantity = cdsMaster->FieldByName(QStringLiteral("Quantity"))->AsFloat();
        if (quantity <= 0) {
            error("err_NoQuantity", QStringLiteral("Няма въведено количество!"));
            return;
        }
        // The message texts can name another procedure. An empty text, or the key itself coming
        // back, means none is set, and the standard one is used.
        QString procedure = MessageTextOr(QStringLiteral("proc_GenProductionProtocol"), QString()).trimmed();
        if (procedure.isEmpty() || procedure == QLatin1String("proc_GenProductionProtocol"))
            procedure = QStringLiteral("usp_GenProductionProtocol");
        // The server binds each literal of the call: no value changes what it runs.
        const QString sql = QStringLiteral("exec ") + procedure + QLatin1Char(' ') + QuotedStr(LocalData.CompanyID) +
            QStringLiteral(", ") + QuotedStr(LocalData.BGId) + QStringLiteral(", ") + QuotedStr(LocalData.UserId) +
            QStringLiteral(", ") + QuotedStr(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()) +
            QStringLiteral(", ") + QuotedStr(recipe) + QStringLiteral(", ") +
            QuotedStr(QString::number(quantity, 'f', 3));
        Variant answer;
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        server->RequestValue(-1, sql, QString(), Variant::Null(), answer, false);
        // The first row is read as result, protocol Id and reason. An empty answer counts as "-1".
        // A single value becomes a row of one cell, so its Id is empty and it is refused as well:
        // success needs both a result other than "-1" and an Id.
        const Variant row = rowsOf(answer).value(0);
        const QString result = row.IsArray() ? VarToStr(cell(row, 0)).trimmed() : QStringLiteral("-1");
        const QString id = row.IsArray() ? VarToStr(cell(row, 1)).trimmed() : QString();
        if (result == QLatin1String("-1") || result.isEmpty() || id.isEmpty()) {
            // The server's reason, when it gives one, under the message.
            const QString why = row.IsArray() ? VarToStr(cell(row, 2)).trimmed() : QString();
            MessageDlgEx(MessageTextOr(QStringLiteral("err_GenProdProtocolFailed"),
                                       QStringLiteral("Протоколът за производство не беше създаден!")) +
                             (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
                         mtError, MsgButtons({mbOK}), 0);
            return;
        }
        // The plan is refreshed before the card opens, and only after success, so a refused line
        // stays as it was on the screen.
        acRefresh->Execute();
        RequestForm(kProtocolCard, {so_Normal}, Variant::Null(),
                    FilterRows()
                        .Where(QStringLiteral("D_ProductionProtHeader.Comp_Id"), QStringLiteral("="),
                               Variant(LocalData.CompanyID))
                        .And(QStringLiteral("D_ProductionProtHeader.Id"), QStringLiteral("="), Variant(id)),
                    Variant::Null(), nullptr, {}, nullptr, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdProductionPlan.acGenProductionProtocolExecute"));
        MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
    }
}

// The transfer of the current plan line's components (12030), restricted to the line.
void TfEdProductionPlan::acGenTransferExecute(TObject *)
{
    // Ends without a message when the plan is closed or has no Id field, as there is then no line
    // to restrict the transfer to.
    if (!cdsMaster->Active() || !cdsMaster->FindField(QStringLiteral("Id"))) return;
    TSelectionList selected;
    RequestForm(
        12030, {so_Normal}, Variant::Null(),
        FilterRows()
            .Where(QStringLiteral("N_ProductionPlan.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("N_ProductionPlan.Id"), QStringLiteral("="),
                 Variant(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())),
        Variant::Null(), &selected, {}, this, this);
}

// "Функции" opens its menu under the button (a click, not only the context click).
void TfEdProductionPlan::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    auto *menu = dynamic_cast<TPopupMenu *>(FindComponent(QStringLiteral("pmFunctions")));
    if (!button || !menu) return;
    // The point is the button's lower left corner, 24 below its top for a height of 24. Popup
    // takes screen coordinates, hence the conversion from the button's own.
    const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
    menu->Popup(at.X, at.Y);
}
