/*
 * Edits the filter and sort order that a screen opens with, shown as two grids over one record.
 * showRecord first loads the field descriptions for the record's ID, then turns the stored
 * FormFilter and OrderBy texts into grid rows. Saving goes the other way: the rows become text
 * again, the base class saves the record, and after a completed save the in-memory form catalogue
 * gets the same texts. OleFieldDescr links both directions, since the grids hold captions and the
 * stored texts hold expressions, so it must be loaded before a grid is filled or read.
 */
#include "base/formbases/uEdFormOptions.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/OptionRules.h"
#include "base/formbases/uColorOptionsGrid.h"
#include "base/formbases/uDateSelectorForm.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDates.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

using namespace base_helpers;

namespace {
// A static object whose constructor registers the grid class by name, because the screen
// description below creates sgFilter and sgOrder from the class name TColorOptionsGrid. Objects of
// one source file are initialised in the order they are defined, so this one has to stay above the
// screen. The GetClass test avoids a second registration when another unit has already done it.
struct TFormOptionsControlClasses {
    TFormOptionsControlClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TColorOptionsGrid)))) RegisterComponentClass<TColorOptionsGrid>();
    }
} const formOptionsControlClasses;
}   // namespace

// The handlers named in the "on" lines are menu commands, and each of them also appears in the
// SCREEN_HANDLER list at the end, next to the form and action handlers. The events of the two
// grids are not bound here but in FormCreate. pmValues belongs to no control in this description;
// sgFilterRightClickCell attaches it when needed.
CORVAN_SCREEN(TfEdFormOptions, R"~(
set self Caption="Настройки на екран" Width=660 Height=600
object pForm: TPanel in tsMainData Align=alTop Height=54
object lblForm: TLabel in pForm Caption="Форма" Left=8 Top=4 Width=120 Height=15
object dbeId: TDBEdit in pForm DataSource=dsMaster DataField=ID Left=8 Top=24 Width=80 Height=23
object dbeCaption: TDBEdit in pForm DataSource=dsMaster DataField=Caption Left=96 Top=24 Width=440 Height=23
object pFilter: TPanel in tsMainData Align=alTop Height=250
object pFilterHead: TPanel in pFilter Align=alTop Height=72
object lblFilter: TLabel in pFilterHead Caption="Филтриране" Left=8 Top=4 Width=200 Height=15
object lblFilterInfo1: TLabel in pFilterHead Left=8 Top=22 Width=600 Height=15 \
    Caption="Може да изберете филтър, който да се прилага автоматично при зареждане"
object lblFilterInfo2: TLabel in pFilterHead Left=8 Top=38 Width=600 Height=15 \
    Caption="на формата, както и да задължите потребителя да въведе филтър по избра-"
object lblFilterInfo3: TLabel in pFilterHead Caption="но от вас поле." Left=8 Top=54 Width=600 Height=15
object sgFilter: TColorOptionsGrid in pFilter Align=alClient
object pOrder: TPanel in tsMainData Align=alClient
object pOrderHead: TPanel in pOrder Align=alTop Height=56
object lblOrder: TLabel in pOrderHead Caption="Сортиране" Left=8 Top=4 Width=200 Height=15
object lblOrderInfo1: TLabel in pOrderHead Left=8 Top=22 Width=600 Height=15 \
    Caption="Може да дефинирате по кои колони автоматично да Ви се подреждат данните "
object lblOrderInfo2: TLabel in pOrderHead Caption="във формата при нейното зареждане." Left=8 Top=38 Width=600 \
    Height=15
object sgOrder: TColorOptionsGrid in pOrder Align=alClient
object pmValues: TPopupMenu
object miParams: TMenuItem in pmValues Caption="Параметър"
object miCurrCompany: TMenuItem in miParams Caption="Текуща компания"
object miCurrBG: TMenuItem in miParams Caption="Текущ обект"
object miCurrUser: TMenuItem in miParams Caption="Tекущ потребител"
object miCurrDate: TMenuItem in miParams Caption="Текуща дата"
object miRuntime: TMenuItem in pmValues Caption="При изпълнение" \
    Hint="Потребителя трябва да зададе стойността на параметъра преди показване на формата."
object pmStrGrid: TPopupMenu
object miAddRow: TMenuItem in pmStrGrid Caption="Добави ред"
object miDeleteRow: TMenuItem in pmStrGrid Caption="Изтрий текущия ред"
on miCurrCompany.OnClick miCurrCompanyClick
on miCurrBG.OnClick miCurrBGClick
on miCurrUser.OnClick miCurrUserClick
on miCurrDate.OnClick miCurrDateClick
on miRuntime.OnClick miRuntimeClick
on miAddRow.OnClick miAddRowClick
on miDeleteRow.OnClick miDeleteRowClick
)~",
              {SCREEN_HANDLER(TfEdFormOptions, FormCreate), SCREEN_HANDLER(TfEdFormOptions, FormShow),
               SCREEN_HANDLER(TfEdFormOptions, FormDestroy), SCREEN_HANDLER(TfEdFormOptions, acSaveExecute),
               SCREEN_HANDLER(TfEdFormOptions, acInsertRecordExecute),
               SCREEN_HANDLER(TfEdFormOptions, acDeleteRecordExecute),
               SCREEN_HANDLER(TfEdFormOptions, miCurrCompanyClick), SCREEN_HANDLER(TfEdFormOptions, miCurrBGClick),
               SCREEN_HANDLER(TfEdFormOptions, miCurrUserClick), SCREEN_HANDLER(TfEdFormOptions, miCurrDateClick),
               SCREEN_HANDLER(TfEdFormOptions, miRuntimeClick), SCREEN_HANDLER(TfEdFormOptions, miAddRowClick),
               SCREEN_HANDLER(TfEdFormOptions, miDeleteRowClick)});

namespace {
// Column numbers of the filter grid. The order grid shares kColField, but its column 1 is
// kColDirection, the same number as kColOperator, so a constant must be used only with its own
// grid.
const int kColField = 0, kColOperator = 1, kColValue = 2, kColUnion = 3;
const int kColDirection = 1;

// The four texts below are both what a cell shows and what the generators compare it with. A row
// counts as AND only when its cell equals andText() exactly, so the drop-down lists, the loading
// code and the saving code must all take the text from here.
QString andText()
{
    return OptionText("c_BulAnd", "И");
}
QString orText()
{
    return OptionText("c_BulOr", "ИЛИ");
}
QString ascText()
{
    return OptionText("c_OrderBul_Asc", "Възходящ");
}
QString descText()
{
    return OptionText("c_OrderBul_Desc", "Низходящ");
}

// The field type code, kept as text and trimmed, so callers compare it with literals such as "1"
// or "4" and not with numbers.
QString kindOf(const Variant &descr)
{
    return OptionRowItem(descr, 2).trimmed();
}
// Tells whether a date value is an interval expression by trying to evaluate it: a result of 0
// counts as yes. The computed date in probe is thrown away. Empty text is answered with no before
// the call.
bool isInterval(const QString &value)
{
    TDateTime probe;
    return !value.trimmed().isEmpty() && GenerateIntervalData(value, probe, false) == 0;
}
// The expression the stored texts name a field by: its filter expression, else its name (a field without one is
// a column of the query's own table).
QString expressionOf(const Variant &descr)
{
    // Loading finds a field by this expression and saving writes it, so both sides have to use
    // this one function. If they differed, a filter saved here would not be recognised when it is
    // opened again.
    const QString filter = OptionRowItem(descr, 13).trimmed();
    return filter.isEmpty() ? OptionRowItem(descr, 0).trimmed() : filter;
}

// One criterion of a stored filter, a group of OR rows of one field folded back into one value "A|B".
struct TCriterion {
    // The joiner says how this criterion is linked to the next one: "AND", "OR" or empty. For a
    // folded group it is the link that follows the closing bracket, not the OR inside the group.
    QString field, op, value, joiner;
};

// Turns the parsed rows of a filter into one criterion per grid row. Example: the rows "(F" = 1 OR
// and "F" = 2 ")AND" become the single criterion F = "1|2" with joiner AND. A filter that is not
// an array gives an empty list, which leaves the grid without criteria.
QList<TCriterion> criteriaOf(const Variant &filter)
{
    QList<TCriterion> out;
    if (!VarIsArray(filter)) return out;
    // Elements that are not arrays themselves are dropped first, so the look-ahead to rows[j + 1]
    // below always meets a real row.
    QList<Variant> rows;
    for (int i = filter.LowBound(); i <= filter.HighBound(); ++i)
        if (VarIsArray(filter[i])) rows.append(filter[i]);
    for (int i = 0; i < rows.size(); ++i) {
        TCriterion c{OptionRowItem(rows[i], 0).trimmed(), OptionRowItem(rows[i], 1).trimmed(),
                     OptionRowItem(rows[i], 2), OptionRowItem(rows[i], 3).trimmed()};
        if (c.field.startsWith(QLatin1Char('('))) {
            // A bracketed group the editor writes for a value of several choices: F = A OR F = B ... closed by ")".
            c.field = c.field.mid(1).trimmed();
            QStringList values{c.value};
            int j = i;
            bool closed = false;
            QString joiner;
            // Walks from the opening row to the row that closes the group, collecting values. The
            // closing bracket may stand at the start of the joiner item, as in ")AND", or in item
            // 4, in which case the joiner item holds the link alone. A group of one row closes on
            // the first pass.
            for (;;) {
                const QString logic = OptionRowItem(rows[j], 3).trimmed();
                if (logic.startsWith(QLatin1Char(')'))) {
                    closed = true;
                    joiner = logic.mid(1).trimmed();
                    break;
                }
                if (OptionRowItem(rows[j], 4).contains(QLatin1Char(')'))) {
                    closed = true;
                    joiner = logic;
                    break;
                }
                // The rows can be folded only if they are linked by OR and repeat the same field
                // and operator, because one grid row has room for just one of each. Otherwise the
                // loop ends with closed still false.
                if (logic != QLatin1String("OR") || j + 1 >= rows.size() ||
                    OptionRowItem(rows[j + 1], 0).trimmed() != c.field ||
                    OptionRowItem(rows[j + 1], 1).trimmed() != c.op)
                    break;
                ++j;
                values << OptionRowItem(rows[j], 2);
            }
            // Only a complete group is folded, and i then jumps to its last row so that its
            // members are not added again. In an unfinished group the first row stays a criterion
            // of its own, without its bracket, and the following rows are handled one by one.
            if (closed) {
                c.value = values.join(QLatin1Char('|'));
                c.joiner = joiner;
                i = j;
            }
        } else if (c.joiner.startsWith(QLatin1Char(')'))) {
            // A plain row can carry the closing bracket of a group that was not folded. The
            // bracket is removed so that the joiner compares equal to "AND" or "OR" later.
            c.joiner = c.joiner.mid(1).trimmed();
        }
        out.append(c);
    }
    return out;
}

}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creation and display

void TfEdFormOptions::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    try {
        // The empty entry comes first because the last criterion has nothing to be linked to.
        slUnions = {QString(), andText(), orText()};
        slOperators = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"), QStringLiteral(">="),
                       QStringLiteral("<="), QStringLiteral("<>"), OptionLikeText()};
        slOrder = {ascText(), descText()};
        // Both grids get the same setup, with four columns for the filter and two for the order.
        // Row 0 is the fixed heading and row 1 the first data row. That is why the row count never
        // goes below 2 in the loading code and why row numbers below 1 are refused elsewhere.
        for (TColorOptionsGrid *grid : {sgFilter.get(), sgOrder.get()}) {
            grid->SetColCount(grid == sgFilter.get() ? 4 : 2);
            grid->SetRowCount(2);
            grid->SetFixedRows(1);
            grid->SetFixedCols(0);
            grid->SetOptions(grid->Options() | goEditing | goTabs);
            grid->SetPopupMenu(pmStrGrid);
            grid->SelectCell(0, 1);
        }
        sgFilter->SetCells(kColField, 0, OptionText("sg_Caption_FieldName", "Поле"));
        sgFilter->SetCells(kColOperator, 0, OptionText("sg_Caption_Operator", "Оператор"));
        sgFilter->SetCells(kColValue, 0, OptionText("sg_Caption_Value", "Стойност"));
        sgFilter->SetCells(kColUnion, 0, OptionText("sg_Caption_Union", "Съюз"));
        sgFilter->SetColWidths(kColField, 180);
        sgFilter->SetColWidths(kColOperator, 90);
        sgFilter->SetColWidths(kColValue, 200);
        sgFilter->SetColWidths(kColUnion, 70);
        sgOrder->SetCells(kColField, 0, OptionText("sg_Caption_FieldName", "Поле"));
        sgOrder->SetCells(kColDirection, 0, OptionText("sg_Caption_Order", "Подредба"));
        sgOrder->SetColWidths(kColField, 180);
        sgOrder->SetColWidths(kColDirection, 120);
        // The events are bound after the headings are written and the first cell is selected, so
        // this setup cannot reach the handlers, which would try to put the record into edit or
        // change the active control.
        sgFilter->OnKeyDown = TKeyEvent(this, &TfEdFormOptions::sgFilterKeyDown);
        sgFilter->OnSelectCell = TSelectCellEvent(this, &TfEdFormOptions::sgFilterSelectCell);
        sgFilter->OnRightClickCell = TColorGridCellEvent(this, &TfEdFormOptions::sgFilterRightClickCell);
        sgFilter->OnCellsChanged = TColorGridCellEvent(this, &TfEdFormOptions::sgFilterCellsChanged);
        sgFilter->OnGetEditorType = TColorGridEditorTypeEvent(this, &TfEdFormOptions::sgFilterGetEditorType);
        sgFilter->OnEllipsClick = TColorGridCellEvent(this, &TfEdFormOptions::sgFilterEllipsClick);
        sgOrder->OnKeyDown = TKeyEvent(this, &TfEdFormOptions::sgOrderKeyDown);
        sgOrder->OnSelectCell = TSelectCellEvent(this, &TfEdFormOptions::sgOrderSelectCell);
        sgOrder->OnCellsChanged = TColorGridCellEvent(this, &TfEdFormOptions::sgOrderCellsChanged);
        sgOrder->OnGetEditorType = TColorGridEditorTypeEvent(this, &TfEdFormOptions::sgOrderGetEditorType);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.FormCreate");
    }
}

void TfEdFormOptions::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    try {
        // Without Force the grids are rebuilt only if the record's ID differs from the one already
        // shown, so showing the form does not repeat the work done when the master opened.
        showRecord(false);
        if (sgFilter->CanFocus()) SetActiveControl(sgFilter);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.FormShow");
    }
}

void TfEdFormOptions::FormDestroy(TObject *Sender)
{
    try {
        // An open calendar is closed first, since its chosen day would be written into a grid of
        // this screen.
        if (TCustomForm *picker = m_dateSelector.get()) picker->Close();
        // The lookups of the value cells are the screen's own objects, not components: they go here.
        const QList<TSelector *> selectors = slSelectors.values();
        // The map is emptied before the selectors are deleted, so it never holds pointers to
        // deleted objects. The list taken above keeps them reachable for qDeleteAll.
        slSelectors.clear();
        qDeleteAll(selectors);
        slFields.clear();
        slOperators.clear();
        slOrder.clear();
        slTmp.clear();
        slUnions.clear();
        OleFieldDescr = Variant::Null();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.FormDestroy");
    }
    // The base class comes last, after this screen has released what it owns. It runs even if the
    // cleanup above threw, because the exception is caught and logged.
    TfBaseEditMaster::FormDestroy(Sender);
}

void TfEdFormOptions::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditMaster::AttachDynamicEvents(DS);
    try {
        // The base class is called for every dataset, but the ID handler and the first display
        // concern only the master.
        if (!DS || DS != cdsMaster.get()) return;
        if (TField *id = DS->FindField(QStringLiteral("Id")))
            id->OnChange = TFieldNotifyEvent(this, &TfEdFormOptions::IDFieldonChange);
        // The master has just opened.
        cdsMasterAfterOpen(DS);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.AttachDynamicEvents");
    }
}

void TfEdFormOptions::cdsMasterAfterOpen(TDataSet *)
{
    showRecord(true);
}

void TfEdFormOptions::CDS_AfterScroll(TDataSet *DataSet)
{
    TfBaseEditMaster::CDS_AfterScroll(DataSet);
    // Moving to another record redraws the grids, while a scroll event that leaves the ID
    // unchanged does nothing.
    if (DataSet == cdsMaster.get()) showRecord(false);
}

// Leaves the heading and one blank data row. Shrinking the grid does not empty row 1, so its cells
// are cleared one by one.
void TfEdFormOptions::clearGrid(TColorOptionsGrid *Grid)
{
    Grid->SetRowCount(2);
    for (int c = 0; c < Grid->ColCount(); ++c) Grid->SetCells(c, 1, QString());
}

// Shows the current record in both grids. The order is fixed: clear the grids, load the field
// descriptions for the ID, then fill in the filter and the order, because filling looks up each
// stored expression in those descriptions. An empty dataset or an empty ID leaves blank grids and
// no field choices.
void TfEdFormOptions::showRecord(bool Force)
{
    try {
        // While the record is being edited the grids hold input that is not yet in the dataset,
        // and reloading would overwrite it with the stored texts.
        if (!cdsMaster || !cdsMaster->Active() || editing(cdsMaster->State())) return;
        TField *id = cdsMaster->FindField(QStringLiteral("ID"));
        const QString formId = id && !cdsMaster->IsEmpty() ? id->AsString().trimmed() : QString();
        if (!Force && formId == m_shownFormId) return;
        m_shownFormId = formId;
        m_loading = true;
        // Resets m_loading on every way out, including the early return and an exception. If the
        // flag stayed set, SetCdsState would ignore all later changes by the user.
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{m_loading};
        clearGrid(sgFilter);
        clearGrid(sgOrder);
        if (formId.isEmpty()) {
            OleFieldDescr = Variant::Null();
            slFields.clear();
            return;
        }
        IDFieldonChange(id);
        int row = 1;
        const QString filter = cdsMaster->FieldByName(QStringLiteral("FormFilter"))->AsString();
        const QString order = cdsMaster->FieldByName(QStringLiteral("OrderBy"))->AsString();
        if (!filter.trimmed().isEmpty()) FillGridFromFilter(filter, row);
        if (!order.trimmed().isEmpty()) FillGridFromOrder(order);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.showRecord");
    }
}

// Loads the field descriptions of the screen whose ID the field holds. It serves as the change
// event of the ID field and is also called directly by showRecord. The old descriptions are
// dropped first, so after a failure no fields of the previous screen remain on offer.
void TfEdFormOptions::IDFieldonChange(TField *Sender)
{
    try {
        OleFieldDescr = Variant::Null();
        slFields.clear();
        const QString formText = Sender ? Sender->AsString().trimmed() : QString();
        // The FormID goes into the statement only as a number: anything else is no registered screen.
        bool isNumber = false;
        const qlonglong formId = formText.toLongLong(&isNumber);
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        Variant descr;
        // The order of the selected columns matters, since the rest of the code reads them by
        // position: 0 FieldName, 1 Caption, 2 FieldType, 6 Filterable, 13 FieldFilter, 15
        // OptionCaption and 16 SelectorDesc. A new column belongs at the end, both here and in the
        // name list passed with the request.
        const QString sql =
            QStringLiteral("Select FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly,  "
                           "CopyField, CaptionML, DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue, "
                           "OptionCaption, SelectorDesc,  OptionCaptionML, FlowFieldDescr from S_FieldList inner join "
                           "s_queryList on s_queryList.Id = S_FieldList.SQL_ID where Ds_index = 0 and Caption <> '' "
                           "and Caption is not null and Filterable = 1 and form_id = ") +
            QString::number(formId);
        // When the ID is not a number the first test already decides, so the statement is built
        // but never sent. A result below 1 or an answer without rows ends in the same message.
        if (!isNumber ||
            server->RequestValue(-1, sql,
                                 QStringLiteral("FieldName,Caption,FieldType,Required,Updatable,Visible,Filterable,"
                                                "ReadOnly,CopyField,CaptionML,DisplayFormat,Origin,FieldIndex,"
                                                "FieldFilter,DefaultValue,OptionCaption,SelectorDesc,OptionCaptionML,"
                                                "FlowFieldDescr"),
                                 Variant::Null(), descr, true) < 1 ||
            OptionAnswerRows(descr).isEmpty()) {
            OptionNoRegisteredForm();
            TELException(OptionText("err_NoRegisteredForm", "Формата не е регистрирана в базата данни") + " " +
                             formText,
                         "TfEdFormOptions.IDFieldonChange");
            return;
        }
        const QList<Variant> rows = OptionAnswerRows(descr);
        // The upper bound is the row count minus one. An empty answer has already returned above,
        // so the bound is at least 0 here.
        Variant arr = VarArrayCreate(0, int(rows.size()) - 1);
        for (int i = 0; i < rows.size(); ++i) arr[i] = rows[i];
        OleFieldDescr = arr;
        // Only the drop-down list is narrowed by caption, Filterable and kind. OleFieldDescr keeps
        // all rows, so a stored criterion on a field of kind 8 or 9 is still recognised and shown
        // although the user cannot pick that field.
        QStringList captions;
        for (const Variant &row : rows) {
            const QString kind = kindOf(row);
            if (!OptionRowItem(row, 1).isEmpty() && OptionRowItem(row, 6).trimmed() == QLatin1String("1") &&
                kind != QLatin1String("8") && kind != QLatin1String("9"))
                captions.append(OptionRowItem(row, 1));
        }
        captions.sort();
        // The blank first entry lets the user clear a field cell again. A blank field cell also
        // ends the list when the grid is saved.
        slFields = QStringList{QString()} + captions;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.IDFieldonChange");
    }
}

// Finds a field by the caption shown in a grid cell and returns the first match, or Null when the
// cell is blank, unknown or no descriptions are loaded. With Trimmed set, blanks around either
// text are ignored.
Variant TfEdFormOptions::descriptionByCaption(const QString &Caption, bool Trimmed) const
{
    if (!VarIsArray(OleFieldDescr)) return Variant::Null();
    for (int i = OleFieldDescr.LowBound(); i <= OleFieldDescr.HighBound(); ++i) {
        const QString c = OptionRowItem(OleFieldDescr[i], 1);
        if (Trimmed ? c.trimmed() == Caption.trimmed() : c == Caption) return OleFieldDescr[i];
    }
    return Variant::Null();
}

// The counterpart for loading: it finds the field by the expression used in the stored texts. Only
// the searched text needs trimming, as expressionOf already trims its result.
Variant TfEdFormOptions::descriptionByFilter(const QString &Expression) const
{
    if (!VarIsArray(OleFieldDescr)) return Variant::Null();
    for (int i = OleFieldDescr.LowBound(); i <= OleFieldDescr.HighBound(); ++i)
        if (expressionOf(OleFieldDescr[i]) == Expression.trimmed()) return OleFieldDescr[i];
    return Variant::Null();
}

// Writes one grid row per stored criterion, starting at row, which the caller sets to 1 and which
// ends one past the last row written. Values are translated from their stored form to what the
// user reads, the reverse of storedValue.
void TfEdFormOptions::FillGridFromFilter(const QString &Filter, int &row)
{
    try {
        QStringList lost;
        for (const TCriterion &c : criteriaOf(BuildFilterFromStr(Filter))) {
            const Variant descr = descriptionByFilter(c.field);
            // A criterion on an unknown field has no caption to show. Its expression is collected
            // for the warning below and no grid row is used up, so the shown rows stay without
            // gaps.
            if (VarIsNull(descr)) {
                lost << c.field;
                continue;
            }
            if (sgFilter->RowCount() <= row) sgFilter->SetRowCount(row + 1);
            sgFilter->SetCells(kColField, row, OptionRowItem(descr, 1));
            sgFilter->SetCells(kColOperator, row,
                               c.op.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 ? OptionLikeText() : c.op);
            const QString kind = kindOf(descr);
            QString shown = c.value;
            if (kind == QLatin1String("4")) {
                shown = c.value.trimmed() == QLatin1String("1") ? OptionYesText() : OptionNoText();
            } else if (kind == QLatin1String("1")) {
                bool ok = false;
                // Option fields are stored as a position in the comma-separated captions. With
                // "Red,Green,Blue", a stored 1 shows Green, while 3 or a text that is no number
                // shows a blank cell.
                const int at = c.value.trimmed().toInt(&ok);
                const QStringList options = OptionRowItem(descr, 15).split(QLatin1Char(','));
                shown = ok && at >= 0 && at < options.size() ? options[at] : QString();
            } else if (OptionIsDateKind(kind) && c.value.contains(QLatin1String("<#Param("))) {
                // "<#Param(" has 8 characters and ")#>" has 3, so the inner text starts at 8 and
                // is 11 shorter than the whole: "<#Param(X)#>" has 12 characters and gives "X". It
                // is shown bare only if it is an interval, because storedValue puts the wrapper
                // back just for intervals; other parameters keep it.
                const QString inner = c.value.mid(8, c.value.size() - 11);
                if (isInterval(inner)) shown = inner;
            }
            sgFilter->SetCells(kColValue, row, shown);
            sgFilter->SetCells(kColUnion, row,
                               c.joiner == QLatin1String("AND")      ? andText()
                                   : c.joiner == QLatin1String("OR") ? orText()
                                                                     : QString());
            ++row;
            // Keeps one spare row while filling. The call after the loop removes it: three
            // criteria leave row at 4, which means the heading plus three rows.
            sgFilter->SetRowCount(qMax(row + 1, 2));
        }
        // The grid ends with the last criterion (one empty row when there is none).
        sgFilter->SetRowCount(qMax(row, 2));
        if (!lost.isEmpty())
            MessageDlgEx(
                OptionText("wrn_FormOptionsUnknownFields",
                           "Условията по полета, които екранът няма, не са показани и ще отпаднат при запис:") +
                    " " + lost.join(QStringLiteral(", ")),
                mtWarning, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.FillGridFromFilter");
    }
}

void TfEdFormOptions::FillGridFromOrder(const QString &Order)
{
    try {
        m_keptOrder.clear();
        int row = 1;
        for (const QString &raw : Order.split(QLatin1Char(','))) {
            const QString entry = raw.trimmed();
            if (entry.isEmpty()) continue;
            // An entry is split at its first blank, so "F DESC" gives the field F and the
            // direction DESC. Any direction other than DESC, including none, is shown as
            // ascending.
            const int blank = int(entry.indexOf(QLatin1Char(' ')));
            const QString field = blank < 0 ? entry : entry.left(blank);
            const QString direction = blank < 0 ? QString() : entry.mid(blank + 1).trimmed();
            const Variant descr = descriptionByFilter(field);
            if (sgOrder->RowCount() <= row) sgOrder->SetRowCount(row + 1);
            sgOrder->SetCells(kColDirection, row,
                              direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? descText()
                                                                                                 : ascText());
            // An item of a column that is no filter field (the query's own key, say) is shown and kept as it
            // stands: an empty cell would end the order there and lose the items after it.
            if (VarIsNull(descr)) m_keptOrder.insert(field);
            sgOrder->SetCells(kColField, row, VarIsNull(descr) ? field : OptionRowItem(descr, 1));
            ++row;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.FillGridFromOrder");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The stored texts

bool TfEdFormOptions::storedValue(const Variant &Descr, int Row, QString &Value)
{
    // Translates one value cell into its stored form by the kind of the field; returns false,
    // after telling the user, when it cannot be stored. The runtime parameter is tested first
    // because it may stand in a field of any kind and must not be read as an option, a yes/no or a
    // date.
    const QString typed = sgFilter->Cells(kColValue, Row);
    const QString kind = kindOf(Descr);
    Value = typed;
    auto refuse = [&](const QString &reason) {
        MessageDlgEx(sgFilter->Cells(kColField, Row) + QStringLiteral(" - ") + reason + QStringLiteral(": \"") + typed +
                         QStringLiteral("\""),
                     mtError, MsgButtons({mbOK}), 0);
        return false;
    };
    if (typed.contains(QLatin1String("<#Param(USER_FILTER"), Qt::CaseInsensitive)) {
        Value = typed;
    } else if (OptionIsDateKind(kind) && typed.contains(QLatin1String("<#Param(CURRENT_DATE"), Qt::CaseInsensitive)) {
        Value = typed;
    } else if (kind == QLatin1String("1")) {
        // Stores the position of the caption, counted from 0: with "Red,Green,Blue", Blue becomes
        // 2.
        Value = QString::number(OptionRowItem(Descr, 15).split(QLatin1Char(',')).indexOf(typed));
    } else if (kind == QLatin1String("4")) {
        Value = typed == OptionYesText() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (OptionIsDateKind(kind)) {
        // An interval is wrapped as a parameter, a text that already contains "<#" is kept as
        // typed, and anything else has to be a date. The interval test must come before the date
        // conversion, which would otherwise refuse such a text.
        if (isInterval(typed)) {
            Value = QStringLiteral("<#Param(") + typed.trimmed() + QStringLiteral(")#>");
        } else if (typed.contains(QLatin1String("<#"))) {
            Value = typed;
        } else {
            Value = GenerateDate(typed, true);
            // A text that is no date would be stored as an empty value: the row is refused instead.
            if (Value.isEmpty()) return refuse(OptionText("err_InvalidDate", "Невалидна дата"));
        }
    }
    // The stored text separates its parts with "," and its rows with "&" and "|".
    if (Value.contains(QLatin1Char(',')) || Value.contains(QLatin1Char('&')))
        return refuse(OptionText("err_FormOptionsValueSeparator", "Стойността не може да съдържа \",\" и \"&\""));
    return true;
}

// Builds the stored filter text and returns false as soon as a row is invalid. Reading stops at
// the first row with a blank field, so rows below it are not stored. Example: F = "1|2" joined by
// AND to G > 5 gives "(F,=,1,|F,=,2,)&G,>,5,".
bool TfEdFormOptions::GenerateFilter(QString &Text)
{
    Text.clear();
    try {
        for (int r = 1; r < sgFilter->RowCount() && !sgFilter->Cells(kColField, r).isEmpty(); ++r) {
            int index = -1;
            if (!ValidateFilterRow(sgFilter, OleFieldDescr, r, index)) return false;
            if (pblShowOption.Contains(so_ShowModal)) SetModalResult(mrOk);
            if (!VarIsArray(OleFieldDescr)) continue;
            for (int d = OleFieldDescr.LowBound(); d <= OleFieldDescr.HighBound(); ++d) {
                const Variant &descr = OleFieldDescr[d];
                if (OptionRowItem(descr, 1) != sgFilter->Cells(kColField, r)) continue;
                const QString expr = expressionOf(descr);
                const QString cellOp = sgFilter->Cells(kColOperator, r);
                // The grid shows a translated text for LIKE, and the stored filter needs the SQL
                // word. If the translated text is just "%", it is stored unchanged, and loading
                // shows it unchanged as well.
                const QString op =
                    cellOp == OptionLikeText() && cellOp != QLatin1String("%") ? QStringLiteral("LIKE") : cellOp;
                QString value;
                if (!storedValue(descr, r, value)) return false;
                const QString union_ = sgFilter->Cells(kColUnion, r);
                const QString joiner = union_ == andText() ? QStringLiteral("&")
                    : union_ == orText()                   ? QStringLiteral("|")
                                                           : QString();
                QStringList choices;
                // Blank parts are skipped, so "A|" counts as the single choice A and gets no
                // brackets. If nothing is left, the value is written as it is.
                for (const QString &v : value.split(QLatin1Char('|')))
                    if (!v.trimmed().isEmpty()) choices << v.trimmed();
                if (choices.size() > 1) {
                    // Several choices ("A|B") are a bracketed group of OR rows of the field.
                    QStringList rows;
                    for (const QString &v : choices) rows << expr + u',' + op + u',' + v + u',';
                    Text += u'(' + rows.join(u'|') + u')' + joiner;
                } else {
                    Text += expr + u',' + op + u',' + (choices.isEmpty() ? value : choices.first()) + u',' + joiner;
                }
            }
        }
        // The last row has no successor, so its joiner must go. "F,=,1,&" loses two characters and
        // becomes "F,=,1", while "(F,=,1,|F,=,2,)&" loses one and keeps its bracket.
        if (Text.endsWith(u'|') || Text.endsWith(u'&')) {
            // A group keeps its closing bracket: only the joiner goes.
            Text.chop(Text.size() >= 2 && Text.at(Text.size() - 2) == u')' ? 1 : 2);
        }
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.GenerateFilter");
        return false;
    }
}

// Builds the sort text, for example "F ASC,G DESC", from the rows above the first blank field. A
// field that matches no caption is written only if FillGridFromOrder remembered it in m_keptOrder;
// in that case the cell already holds the stored name and not a caption.
QString TfEdFormOptions::GenerateOrder()
{
    QString out;
    try {
        for (int r = 1; r < sgOrder->RowCount() && !sgOrder->Cells(kColField, r).isEmpty(); ++r) {
            if (pblShowOption.Contains(so_ShowModal)) SetModalResult(mrOk);
            const QString direction =
                sgOrder->Cells(kColDirection, r) == descText() ? QStringLiteral("DESC") : QStringLiteral("ASC");
            const QString field = sgOrder->Cells(kColField, r);
            bool matched = false;
            if (VarIsArray(OleFieldDescr))
                for (int d = OleFieldDescr.LowBound(); d <= OleFieldDescr.HighBound(); ++d) {
                    const Variant &descr = OleFieldDescr[d];
                    if (OptionRowItem(descr, 1) != field) continue;
                    matched = true;
                    out += expressionOf(descr) + u' ' + direction + u',';
                }
            if (!matched && m_keptOrder.contains(field)) out += field + u' ' + direction + u',';
        }
        // Each entry ends with a comma, and the last one is cut off here. The size test leaves an
        // empty order alone.
        if (out.size() >= 2) out.chop(1);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.GenerateOrder");
    }
    return out;
}

// Saves in three steps: build both texts, write the changed ones into the record, and let the base
// class save it. Only then is the in-memory catalogue updated. An exception in the first part
// returns before the base save, so a half-written record is not sent.
void TfEdFormOptions::acSaveExecute(TObject *Sender)
{
    try {
        QString filter;
        // A row that cannot be stored keeps the record as it was: nothing is saved and the rows stay on screen.
        if (!GenerateFilter(filter)) return;
        const QString order = GenerateOrder();
        auto put = [this](const char *name, const QString &value) {
            TField *f = cdsMaster->FieldByName(QString::fromLatin1(name));
            // An unchanged value is skipped so that the record is not put into edit for nothing.
            // An empty text counts as unchanged only if the field is Null; a field holding an
            // empty string is cleared, so "no filter" is stored as Null.
            if (f->AsString() == value && (value.isEmpty() == f->IsNull() || !value.isEmpty())) return;
            SetCdsState();
            if (value.isEmpty())
                f->Clear();
            else
                f->SetAsString(value);
        };
        put("FormFilter", filter);
        put("OrderBy", order);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.acSaveExecute");
        return;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
    try {
        // The catalogue follows the server: only a save the server took changes what the screen opens with.
        if (!cdsMaster->Active() || editing(cdsMaster->State()) || cdsMaster->ChangeCount() > 0) return;
        TFormDataList *list = DM ? DM->Gl_FormData.get() : nullptr;
        if (!list) return;
        const QString formId = cdsMaster->FieldByName(QStringLiteral("ID"))->AsString().trimmed();
        for (int i = 0; i < list->Count(); ++i) {
            auto *entry = static_cast<TFormData *>(list->Objects(i));
            // Only entries for dataset index 0 are updated, the same index the field descriptions
            // are loaded for. The loop goes on after a match because several entries may carry the
            // same form ID.
            if (list->Strings(i).trimmed() != formId || entry->dsIndex != 0) continue;
            entry->Filter = cdsMaster->FieldByName(QStringLiteral("FormFilter"))->AsString();
            entry->OrderBy = cdsMaster->FieldByName(QStringLiteral("OrderBy"))->AsString();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.acSaveExecute");
    }
}

void TfEdFormOptions::acInsertRecordExecute(TObject *)
{
    // The insert command adds no record here; it only puts the current one into edit.
    SetCdsState();
}

// Empty on purpose of the override: the base class is not called, so the delete command does
// nothing on this screen.
void TfEdFormOptions::acDeleteRecordExecute(TObject *) {}

bool TfEdFormOptions::CheckDataModification(bool CheckEdit, bool, bool)
{
    // Only editing is allowed. A question about deleting or inserting alone gets the answer false.
    return CheckEdit;
}

void TfEdFormOptions::SetCdsState()
{
    // Filling the grids fires the same change events as typing. Without this test, merely showing
    // a record would put it into edit, and showRecord would then refuse to display the next one.
    if (m_loading) return;
    try {
        if (cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty() && !editing(cdsMaster->State()))
            cdsMaster->Edit();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.SetCdsState");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The grids' events

TColorOptionsGrid *TfEdFormOptions::activeGrid() const
{
    // The focused grid takes precedence over the one the menu was opened on. Callers must expect
    // nullptr when neither applies.
    if (auto *grid = dynamic_cast<TColorOptionsGrid *>(ActiveControl())) return grid;
    // A command of the grid's pop-up menu works on the grid the menu was opened over.
    if (pmStrGrid)
        if (auto *grid = dynamic_cast<TColorOptionsGrid *>(pmStrGrid->PopupComponent())) return grid;
    return nullptr;
}

void TfEdFormOptions::sgFilterSelectCell(TObject *Sender, int ACol, int, bool &)
{
    auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
    if (!grid) return;
    // Makes the clicked grid the active control, since the row commands of the menu look there
    // first to find their grid.
    if (ActiveControl() != grid && grid->CanFocus()) SetActiveControl(grid);
    // Without field descriptions the drop-down lists are left as they are. The value column is
    // missing below because its choices depend on the row's field and are set in
    // sgFilterGetEditorType.
    if (slFields.isEmpty()) return;
    if (ACol == kColField)
        grid->ComboItems() = slFields;
    else if (ACol == kColOperator)
        grid->ComboItems() = slOperators;
    else if (ACol == kColUnion)
        grid->ComboItems() = slUnions;
}

void TfEdFormOptions::sgOrderSelectCell(TObject *Sender, int ACol, int, bool &)
{
    auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
    if (!grid) return;
    if (ActiveControl() != grid && grid->CanFocus()) SetActiveControl(grid);
    if (slFields.isEmpty()) return;
    if (ACol == kColField)
        grid->ComboItems() = slFields;
    else if (ACol == kColDirection)
        grid->ComboItems() = slOrder;
}

void TfEdFormOptions::sgOrderGetEditorType(TObject *, int ACol, int, TColorGridEditor &AEditor)
{
    if (ACol == kColField || ACol == kColDirection) AEditor = TColorGridEditor::edComboList;
}

// Chooses the editor of a cell. In the value column it depends on the field of the same row: a
// button for lookups and dates, a list for options and yes/no, plain text otherwise. A blank or
// unknown field also gets plain text. The lookup test comes first, so a lookup field gets its
// button whatever its kind is.
void TfEdFormOptions::sgFilterGetEditorType(TObject *, int ACol, int ARow, TColorGridEditor &AEditor)
{
    try {
        if (ACol != kColValue) {
            AEditor = TColorGridEditor::edComboList;
            return;
        }
        AEditor = TColorGridEditor::edNormal;
        const QString field = sgFilter->Cells(kColField, ARow);
        if (field.isEmpty()) return;
        const Variant descr = descriptionByCaption(field);
        if (VarIsNull(descr)) return;
        const QString kind = kindOf(descr);
        if (OptionIsLookup(descr)) {
            AEditor = TColorGridEditor::edEditBtn;
            const QString name = OptionRowItem(descr, 0);
            // One selector per field name is made on first use and kept until FormDestroy deletes
            // it. sgFilterEllipsClick relies on this, as it only runs a selector that is already
            // in the map.
            if (!slSelectors.contains(name)) {
                auto *selector = new TSelector(this, this, OptionRowItem(descr, 16), cdsMaster, name);
                RemoveSelectorFilterLinesWithFieldRels(selector);
                slSelectors.insert(name, selector);
            }
        } else if (kind == QLatin1String("1")) {
            AEditor = TColorGridEditor::edComboList;
            const TStringList options = GetItemsFromString(OptionRowItem(descr, 15), QStringLiteral(","));
            slTmp.clear();
            for (int i = 0; i < options.Count(); ++i) slTmp.append(options[i]);
            sgFilter->ComboItems() = slTmp;
        } else if (kind == QLatin1String("4")) {
            AEditor = TColorGridEditor::edComboList;
            slTmp = QStringList{OptionYesText(), OptionNoText()};
            sgFilter->ComboItems() = slTmp;
        } else if (OptionIsDateKind(kind)) {
            AEditor = TColorGridEditor::edEditBtn;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.sgFilterGetEditorType");
    }
}

void TfEdFormOptions::sgFilterEllipsClick(TObject *, int ACol, int ARow)
{
    try {
        if (ACol != kColValue) return;
        const Variant descr = descriptionByCaption(sgFilter->Cells(kColField, ARow));
        if (VarIsNull(descr)) return;
        if (OptionIsLookup(descr) && slSelectors.contains(OptionRowItem(descr, 0))) {
            // The lookup reports back through ProcessSelectedRecords, which does not receive a
            // row, so the row is left in the grid's Tag.
            sgFilter->SetTag(ARow);
            slSelectors.value(OptionRowItem(descr, 0))->Execute(this);
        } else if (OptionIsDateKind(kindOf(descr))) {
            // The drop-down calendar under the grid; the day chosen goes into the row's value.
            if (TCustomForm *open = m_dateSelector.get()) open->Close();
            auto *picker = New<TfDateSelectorForm>(this, sgFilter.get(), false);
            m_dateSelector = picker;
            // The calendar is shown without waiting for an answer, so the row is remembered for
            // DateChosen. Closing an open calendar first keeps a single calendar and a single
            // remembered row.
            m_dateRow = ARow;
            picker->Calendar->SetDate(Date());
            picker->OnDateChosen = TNotifyEvent(this, &TfEdFormOptions::DateChosen);
            picker->Show();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.sgFilterEllipsClick");
    }
}

void TfEdFormOptions::DateChosen(TObject *Sender)
{
    auto *picker = dynamic_cast<TfDateSelectorForm *>(Sender);
    // Rows can be deleted while the calendar is open, so the remembered row is checked again. Row
    // 0 is the heading and is never written.
    if (!picker || m_dateRow < 1 || m_dateRow >= sgFilter->RowCount()) return;
    sgFilter->SetCells(kColValue, m_dateRow, FormatDateTime(QStringLiteral("dd/mm/yyyy"), picker->Calendar->Date()));
    SetCdsState();
}

TCustomForm *TfEdFormOptions::DateSelector() const
{
    return m_dateSelector.get();
}

// Puts the result of a lookup into the row kept in Tag. Records 5 and 7 give "5|7", which
// GenerateFilter later writes as a bracketed OR group. An empty selection clears the cell. False
// means that the row, the field or its selector was not found and nothing was changed.
bool TfEdFormOptions::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &, bool)
{
    try {
        const int row = sgFilter->Tag();
        if (row < 1 || row >= sgFilter->RowCount()) return false;
        const Variant descr = descriptionByCaption(sgFilter->Cells(kColField, row), true);
        if (VarIsNull(descr)) return false;
        const QString fieldName = OptionRowItem(descr, 0);
        TSelector *selector = slSelectors.value(fieldName);
        if (!selector || selector->items.isEmpty()) return false;
        const TSelectorItem &how = selector->items.first();
        // Source and target fields are paired by position. With sources "ID,Name" and targets
        // "F,G", a chosen ID is taken for the field F, while the Name belongs to G and is skipped.
        const QStringList src = how.SrcFields.split(QLatin1Char(','));
        const QStringList trg = how.TrgFields.split(QLatin1Char(','));
        QStringList values;
        for (const TRecordLine &record : inSelectedRecords) {
            for (const TFieldSet &value : record) {
                int at = -1;
                for (int i = 0; i < src.size(); ++i)
                    if (src[i].trimmed().compare(value.FieldName.trimmed(), Qt::CaseInsensitive) == 0) at = i;
                if (at < 0 || at >= trg.size()) continue;
                if (trg[at].trimmed().toUpper() != fieldName.trimmed().toUpper()) continue;
                values.append(VarToStr(value.FieldValue));
            }
        }
        sgFilter->SetCells(kColValue, row, values.join(QLatin1Char('|')));
        SetCdsState();
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.ProcessSelectedRecords");
        return false;
    }
}

void TfEdFormOptions::sgFilterRightClickCell(TObject *, int, int ACol)
{
    // Parameters make sense only as values, so the value column gets the parameter menu and the
    // other columns the row menu. This event passes the row before the column, the reverse of the
    // select and editor events.
    sgFilter->SetPopupMenu(ACol == kColValue ? pmValues.get() : pmStrGrid.get());
}

void TfEdFormOptions::sgFilterKeyDown(TObject *, Word &Key, TShiftState)
{
    try {
        // Key is set to 0 for Return and Escape so that the grid does not handle them as well.
        // Down and Delete leave it unchanged.
        if (Key == VK_RETURN) {
            Key = 0;
            if (btnOk && btnOk->CanFocus()) SetActiveControl(btnOk);
        } else if (Key == VK_ESCAPE) {
            Key = 0;
            Close();
        } else if (Key == VK_DOWN) {
            if (sgFilter->Row() == sgFilter->RowCount() - 1) {
                const int left = sgFilter->Row();
                sgFilter->AddRow();
                // The row that was last now has a successor and needs a joiner, because
                // GenerateFilter would otherwise write two criteria with nothing between them. AND
                // is the default, and a joiner already chosen is kept.
                if (sgFilter->Cells(kColUnion, left).isEmpty()) sgFilter->SetCells(kColUnion, left, andText());
                SetCdsState();
            }
        } else if (Key == VK_DELETE) {
            // More than two rows means at least two data rows, so the key cannot remove the only
            // one left.
            if (sgFilter->RowCount() > 2) {
                DeleteGridRoll(sgFilter, sgFilter->Row());
                SetCdsState();
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.sgFilterKeyDown");
    }
}

void TfEdFormOptions::sgOrderKeyDown(TObject *, Word &Key, TShiftState)
{
    try {
        if (Key == VK_RETURN) {
            Key = 0;
            if (btnOk && btnOk->CanFocus()) SetActiveControl(btnOk);
        } else if (Key == VK_ESCAPE) {
            Key = 0;
            Close();
        } else if (Key == VK_DOWN) {
            // Works as in the filter grid, except that sort rows have no joiner to fill in.
            if (sgOrder->Row() == sgOrder->RowCount() - 1) {
                sgOrder->AddRow();
                SetCdsState();
            }
        } else if (Key == VK_DELETE) {
            if (sgOrder->RowCount() > 2) {
                DeleteGridRoll(sgOrder, sgOrder->Row());
                SetCdsState();
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.sgOrderKeyDown");
    }
}

void TfEdFormOptions::sgFilterCellsChanged(TObject *, int, int)
{
    SetCdsState();
}

void TfEdFormOptions::sgOrderCellsChanged(TObject *, int, int)
{
    SetCdsState();
}

void TfEdFormOptions::tsGridChooserChange(TObject *, int NewTab, bool &)
{
    // Tab 0 stands for the filter grid and any other tab for the order grid.
    TColorOptionsGrid *grid = NewTab != 0 ? sgOrder.get() : sgFilter.get();
    if (grid->CanFocus()) SetActiveControl(grid);
}

// ---------------------------------------------------------------------------------------------------------------
// Menu commands

void TfEdFormOptions::putIntoCurrentCell(const QString &Text)
{
    try {
        // Replaces the whole content of the current filter cell, so a parameter cannot be added to
        // a value already typed there.
        sgFilter->SetCells(sgFilter->Col(), sgFilter->Row(), Text);
        SetCdsState();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.putIntoCurrentCell");
    }
}

void TfEdFormOptions::miCurrCompanyClick(TObject *)
{
    // The parameter is stored as literal text, not as the present company's number. It contains
    // neither "," nor "&", so storedValue does not refuse it for its separators.
    putIntoCurrentCell(QStringLiteral("<#Param(COMPANY_ID)#>"));
}

void TfEdFormOptions::miCurrBGClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(BUSINESSGROUP_ID)#>"));
}

void TfEdFormOptions::miCurrUserClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(USER_ID)#>"));
}

void TfEdFormOptions::miCurrDateClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(CURRENT_DATE)#>"));
}

void TfEdFormOptions::miRuntimeClick(TObject *)
{
    // storedValue accepts this parameter for a field of any kind and stores it unchanged.
    putIntoCurrentCell(QStringLiteral("<#Param(USER_FILTER)#>"));
}

void TfEdFormOptions::miAddRowClick(TObject *)
{
    // The record is not put into edit explicitly, since a blank row adds nothing to the stored
    // texts: both generators stop at the first blank field.
    if (TColorOptionsGrid *grid = activeGrid()) grid->AddRow();
}

void TfEdFormOptions::miDeleteRowClick(TObject *)
{
    try {
        if (TColorOptionsGrid *grid = activeGrid()) DeleteGridRoll(grid, grid->Row());
        SetCdsState();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdFormOptions.miDeleteRowClick");
    }
}
