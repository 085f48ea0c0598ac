/*
 * Edits the row-colouring rules of one registered screen: a tab page with a grid per dataset
 * query, one rule per grid row. FormShow runs InitPages, which asks the server for the queries and
 * their fields, builds pages and grids, then fills them from the XML in LineColors. Page order,
 * slFieldsList and the XML's dataset elements are matched by position, so the three must stay in
 * step. Edits live in the grid cells; SetCdsState puts the master record into edit mode, and
 * acSaveExecute turns the cells back into XML before the inherited save. Lookup and calendar
 * values arrive later, through ProcessSelectedRecords and DateChosen, in the row remembered when
 * the cell's button was pressed.
 */
#include "base/formbases/uEdColorOptions.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/BaseBrowseFields.h"
#include "base/formbases/OptionRules.h"
#include "base/formbases/uColorOptionsGrid.h"
#include "base/formbases/uDateSelectorForm.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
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
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtXml/QDomDocument>
#include <cmath>

using namespace base_helpers;

// The text describes the fixed controls and ties events to methods by name; a method named in an
// "on" line is also in the SCREEN_HANDLER list below, so a renamed handler has to change in both
// places. The rule grids are not described here: InitPages creates them at run time inside
// pcDynamicPages, and AssignGridProps connects their events in code.
CORVAN_SCREEN(TfEdColorOptions, R"~(
set self Caption="Цветове на редовете" Width=720 Height=520
object pSettings: TPanel in tsMainData Align=alTop Height=112
object lblForm: TLabel in pSettings Caption="Форма" Left=8 Top=6 Width=120 Height=15
object dbeId: TDBEdit in pSettings DataSource=dsMaster DataField=ID Left=8 Top=24 Width=80 Height=23
object dbeCaption: TDBEdit in pSettings DataSource=dsMaster DataField=Caption Left=96 Top=24 Width=400 Height=23
object lblSettings: TLabel in pSettings Caption="Настройки" Left=8 Top=54 Width=120 Height=15
object chbSingleColorApply: TDBCheckBox in pSettings DataSource=dsMaster DataField=SingleColorApply Left=8 Top=74 \
    Width=20 Height=20
object lblSingleColorApply: TLabel in pSettings Caption="Първо съвпадение" Left=30 Top=76 Width=140 Height=15
object acLevelUp: TAction in AcListBase Caption="Нагоре" Hint="Премести правилото нагоре"
object acLevelDown: TAction in AcListBase Caption="Надолу" Hint="Премести правилото надолу"
object acDeleteColorRow: TAction in AcListBase Caption="Изтрий реда" Hint="Изтрий текущото правило"
object acAddColorRow: TAction in AcListBase Caption="Нов ред" Hint="Добави правило"
on acLevelUp.OnExecute acLevelUpExecute
on acLevelUp.OnUpdate acLevelUpUpdate
on acLevelDown.OnExecute acLevelDownExecute
on acLevelDown.OnUpdate acLevelDownUpdate
on acDeleteColorRow.OnExecute acDeleteColorRowExecute
on acDeleteColorRow.OnUpdate acDeleteColorRowUpdate
on acAddColorRow.OnExecute acAddColorRowExecute
object sbtnAddColorRow: TAdvGlowButton in pSettings Action=acAddColorRow Left=200 Top=70 Width=90 Height=26 TabStop=false
object SpeedButton1: TAdvGlowButton in pSettings Action=acDeleteColorRow Left=296 Top=70 Width=90 Height=26 TabStop=false
object sbtnUp: TAdvGlowButton in pSettings Action=acLevelUp Left=392 Top=70 Width=90 Height=26 TabStop=false
object sbtnDown: TAdvGlowButton in pSettings Action=acLevelDown Left=488 Top=70 Width=90 Height=26 TabStop=false
object pcDynamicPages: TPageControl in tsMainData Align=alClient
object pmValues: TPopupMenu
object miParams: TMenuItem in pmValues Caption="Параметър"
object miCurrCompany: TMenuItem in miParams Caption="Текуща компания"
object miCurrBG: TMenuItem in miParams Caption="Текущ обект"
object miCurrUser: TMenuItem in miParams Caption="Tекущ потребител"
object miCurrDate: TMenuItem in miParams Caption="Текуща дата"
object miFields: TMenuItem in pmValues Caption="Поле"
object pmStrGrid: TPopupMenu
object miAddRow: TMenuItem in pmStrGrid Caption="Добави ред"
object miDeleteRow: TMenuItem in pmStrGrid Caption="Изтрий текущия ред" Action=acDeleteColorRow
on miCurrCompany.OnClick miCurrCompanyClick
on miCurrBG.OnClick miCurrBGClick
on miCurrUser.OnClick miCurrUserClick
on miCurrDate.OnClick miCurrDateClick
on miFields.OnClick miFieldsClick
on miAddRow.OnClick miAddRowClick
)~",
              {SCREEN_HANDLER(TfEdColorOptions, FormCreate), SCREEN_HANDLER(TfEdColorOptions, FormShow),
               SCREEN_HANDLER(TfEdColorOptions, FormDestroy), SCREEN_HANDLER(TfEdColorOptions, acSaveExecute),
               SCREEN_HANDLER(TfEdColorOptions, acDeleteRecordExecute),
               SCREEN_HANDLER(TfEdColorOptions, miRuntimeClick), SCREEN_HANDLER(TfEdColorOptions, acLevelUpExecute),
               SCREEN_HANDLER(TfEdColorOptions, acLevelUpUpdate), SCREEN_HANDLER(TfEdColorOptions, acLevelDownExecute),
               SCREEN_HANDLER(TfEdColorOptions, acLevelDownUpdate),
               SCREEN_HANDLER(TfEdColorOptions, acDeleteColorRowExecute),
               SCREEN_HANDLER(TfEdColorOptions, acDeleteColorRowUpdate),
               SCREEN_HANDLER(TfEdColorOptions, acAddColorRowExecute),
               SCREEN_HANDLER(TfEdColorOptions, miCurrCompanyClick), SCREEN_HANDLER(TfEdColorOptions, miCurrBGClick),
               SCREEN_HANDLER(TfEdColorOptions, miCurrUserClick), SCREEN_HANDLER(TfEdColorOptions, miCurrDateClick),
               SCREEN_HANDLER(TfEdColorOptions, miFieldsClick), SCREEN_HANDLER(TfEdColorOptions, miAddRowClick)});

namespace {
// Grid columns of a rule. They are separate from the positions read with OptionRowItem, which
// follow the column list of the server query: there 0 is FieldName, 1 Caption, 2 FieldType, 6
// Filterable, 15 OptionCaption and 16 SelectorDesc.
const int kColField = 0, kColOperator = 1, kColValue = 2, kColType = 3, kColColor = 4, kColButton = 5;
const int kWindowBackground = -16777211;   // the window background colour: an empty colour cell

// This text is at once the choice offered in the Type column, the value stored in the XML and the
// key sgFilterGetCellColor compares with, so these places have to take it from here.
QString backgroundText()
{
    return OptionText("c_BackGround", "Фон");
}
QString textKindText()
{
    return OptionText("c_Text", "Текст");
}

// Cuts the name out of a "<#Param(...)#>" placeholder: 8 characters go in front and 3 at the end,
// 11 in total. "<#Param(CURRENT_DATE)#>" has 23 characters, so 12 are taken from position 8,
// giving CURRENT_DATE. The caller must have checked that the value is such a placeholder, as
// nothing is tested here.
QString placeholderInner(const QString &value)
{
    return value.mid(8, value.size() - 11);
}

// The element's text child.
void appendText(QDomDocument &doc, QDomElement &parent, const char *name, const QString &value)
{
    QDomElement e = doc.createElement(QString::fromLatin1(name));
    e.appendChild(doc.createTextNode(value));
    parent.appendChild(e);
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creation, pages

void TfEdColorOptions::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    try {
        dlgColor = new TColorDialog(this);
        dlgColor->SetName(QStringLiteral("dlgColor"));
        // The last entry is the display text of the LIKE operator. storeDataToXml writes it as
        // "LIKE" and LoadDataFromXml turns it back, so the stored rule does not depend on the
        // display text.
        slOperators = {QStringLiteral("="),  QStringLiteral(">"),  QStringLiteral("<"), QStringLiteral(">="),
                       QStringLiteral("<="), QStringLiteral("<>"), OptionLikeText()};
        slColorType = {backgroundText(), textKindText()};
        chbSingleColorApply->SetValueChecked(QStringLiteral("1"));
        chbSingleColorApply->SetValueUnchecked(QStringLiteral("0"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.FormCreate");
    }
}

void TfEdColorOptions::FormShow(TObject *Sender)
{
    TfBaseEditMaster::FormShow(Sender);
    try {
        InitPages();
        // InitPages activates the pages one after another as it builds them, which leaves the last
        // one in front; the first is brought back here before the focus goes to its grid.
        if (pcDynamicPages->PageCount() > 0) pcDynamicPages->SetActivePageIndex(0);
        if (TColorOptionsGrid *grid = ActiveGrid(); grid && grid->CanFocus()) SetActiveControl(grid);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.FormShow");
    }
}

// The calendar is closed first, while the grids and lists its handler works with are still there.
// The inherited FormDestroy stands outside the try block, so it runs even when the clean-up here
// raised a standard exception.
void TfEdColorOptions::FormDestroy(TObject *Sender)
{
    try {
        if (TCustomForm *picker = m_dateSelector.get()) picker->Close();
        // The pages and their grids belong to the screen; the lists go with it.
        for (TDynamicTab &tab : slFieldsList) {
            tab.slFields.clear();
            tab.OleFieldDescr = Variant::Null();
        }
        slFieldsList.clear();
        slColorType.clear();
        slOperators.clear();
        // The value buttons' selectors are the screen's own objects, not components: they go here.
        const QList<TSelector *> selectors = SlSelectors.values();
        // The map is emptied before the selectors are deleted, so it holds no pointer to a deleted
        // object at any moment.
        SlSelectors.clear();
        qDeleteAll(selectors);
        slTmp.clear();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.FormDestroy");
    }
    TfBaseEditMaster::FormDestroy(Sender);
}

// Builds the pages in two stages: one query for the datasets of the form, then one per dataset for
// its filterable fields. The stored rules are loaded after the last page is ready, because they
// are assigned to pages by position. An empty or missing ID leaves the screen without pages.
void TfEdColorOptions::InitPages()
{
    try {
        TField *idField = cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("ID")) : nullptr;
        if (!idField || idField->IsNull() || idField->AsString().trimmed().isEmpty()) return;
        THourGlass wait;
        // The FormID goes into the statement as a number: anything else is no registered screen.
        bool isNumber = false;
        // Only the parsed number, written out again as formText, reaches the SQL strings below;
        // the original text of the field does not. A text such as "12a" leaves isNumber false, and
        // the condition below then stops before any query is sent.
        const qlonglong formId = idField->AsString().trimmed().toLongLong(&isNumber);
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        Variant queries;
        const QString formText = QString::number(formId);
        // Pages follow the dataset indexes in ascending order, so a stored "DsIndex" position is the dataset's.
        if (!isNumber ||
            server->RequestValue(-1,
                                 QStringLiteral("Select ID, Description, Form_id, Ds_Index  from S_QueryList where "
                                                "form_id = ") +
                                     formText + QStringLiteral(" order by Ds_Index"),
                                 QStringLiteral("ID,Description,Form_id,Ds_Index"), Variant::Null(), queries,
                                 true) < 1 ||
            OptionAnswerRows(queries).isEmpty()) {
            OptionNoRegisteredForm();
            return;
        }
        for (const Variant &q : OptionAnswerRows(queries)) {
            bool ok = false;
            const QString dsText = OptionRowItem(q, 3).trimmed();
            int dsIndex = dsText.toInt(&ok);
            // An empty or non-numeric index counts as dataset 0. The field query below agrees with
            // this: it uses "0" for an empty text and the parsed number otherwise.
            if (!ok) dsIndex = 0;
            // Queries of no dataset (negative index) colour nothing.
            if (dsIndex >= 20 || dsIndex < 0) continue;
            TDynamicTab tab;
            tab.Page = new TTabSheet(this);
            tab.Page->SetCaption(OptionRowItem(q, 1));
            tab.Page->SetPageControl(pcDynamicPages);
            tab.ColorGrid = new TColorOptionsGrid(this);
            // The number is the list size before the append, so the grids are named sgFilter0,
            // sgFilter1 and so on, matching their page positions.
            tab.ColorGrid->SetName(QStringLiteral("sgFilter%1").arg(slFieldsList.size()));
            tab.ColorGrid->SetParent(tab.Page);
            AssignGridProps(tab.ColorGrid);
            // The list takes a copy of tab. What is found out afterwards, the descriptions and
            // captions, must therefore be written through the reference to the list's last
            // element, not into tab.
            slFieldsList.append(tab);
            pcDynamicPages->SetActivePage(tab.Page);
            Variant descr;
            // The column order of this SELECT is what the numeric positions in OptionRowItem calls
            // rely on throughout the screen. A column inserted in the middle would shift them; the
            // name list passed to RequestValue has to keep the same order too.
            const QString sql =
                QStringLiteral("Select FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, "
                               "ReadOnly,  CopyField, CaptionML, DisplayFormat, Origin, FieldIndex, FieldFilter, "
                               "DefaultValue, OptionCaption, SelectorDesc,  OptionCaptionML, FlowFieldDescr from "
                               "S_FieldList inner join s_queryList on s_queryList.Id = S_FieldList.SQL_ID where "
                               "ds_index = ") +
                (dsText.isEmpty() ? QStringLiteral("0") : QString::number(dsIndex)) +
                QStringLiteral(" and Filterable = 1 and form_id = ") + formText;
            if (server->RequestValue(-1, sql,
                                     QStringLiteral("FieldName,Caption,FieldType,Required,Updatable,Visible,"
                                                    "Filterable,ReadOnly,CopyField,CaptionML,DisplayFormat,Origin,"
                                                    "FieldIndex,FieldFilter,DefaultValue,OptionCaption,SelectorDesc,"
                                                    "OptionCaptionML,FlowFieldDescr"),
                                     Variant::Null(), descr, true) < 1 ||
                OptionAnswerRows(descr).isEmpty()) {
                OptionNoRegisteredForm();
                return;
            }
            QList<Variant> rows = OptionAnswerRows(descr);
            // The rows are kept as a Variant array with bounds 0 to count - 1. Readers walk it
            // from LowBound to HighBound and first test VarIsArray where the description may still
            // be missing. The list is not empty here, since an empty answer has returned above.
            Variant arr = VarArrayCreate(0, int(rows.size()) - 1);
            for (int i = 0; i < rows.size(); ++i) arr[i] = rows[i];
            TDynamicTab &added = slFieldsList.last();
            added.OleFieldDescr = arr;
            QStringList captions;
            for (const Variant &row : rows) {
                // Fields without a caption and those of kinds 8 and 9 are not offered in the Field
                // column. Their descriptions stay in OleFieldDescr, so a stored rule that names
                // such a field is still found when loading.
                const QString kind = OptionRowItem(row, 2).trimmed();
                if (!OptionRowItem(row, 1).isEmpty() && OptionRowItem(row, 6).trimmed() == QLatin1String("1") &&
                    kind != QLatin1String("8") && kind != QLatin1String("9"))
                    captions.append(OptionRowItem(row, 1));
            }
            captions.sort();
            // The empty first entry lets the user clear the Field cell. A cleared cell has a
            // meaning: storeDataToXml stops reading the page's rules there.
            added.slFields = QStringList{QString()} + captions;
        }
        LoadDataFromXml();
        if (TColorOptionsGrid *grid = ActiveGrid(); grid && grid->CanFocus()) SetActiveControl(grid);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.InitPages");
    }
}

// Sets up an empty rule grid: row 0 holds the titles and row 1 is the first, still blank rule.
// LoadDataFromXml counts on exactly these two rows when it decides whether to add one.
void TfEdColorOptions::AssignGridProps(TColorOptionsGrid *Grid)
{
    Grid->SetAlign(alClient);
    Grid->SetColCount(6);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    Grid->SetOptions(Grid->Options() | goRowMoving | goEditing | goTabs);
    Grid->SetCells(kColField, 0, OptionText("c_Field", "Поле"));
    Grid->SetCells(kColOperator, 0, OptionText("c_Operator", "Оператор"));
    Grid->SetCells(kColValue, 0, OptionText("c_Value", "Стойност"));
    Grid->SetCells(kColType, 0, OptionText("c_Type", "Тип"));
    Grid->SetCells(kColColor, 0, QString());
    Grid->SetCells(kColButton, 0, OptionText("c_Color", "Цвят"));
    Grid->SetColWidths(kColField, 150);
    Grid->SetColWidths(kColOperator, 80);
    Grid->SetColWidths(kColValue, 150);
    Grid->SetColWidths(kColType, 60);
    // The cell keeps the colour as a decimal number for storing and painting; the user sees its
    // effect on the row and changes it through the button column beside it.
    Grid->SetColWidths(kColColor, 0);   // the colour number stays hidden
    Grid->SetColWidths(kColButton, 60);
    Grid->SelectCell(kColField, 1);
    // The handlers are connected after the titles are written and the first cell is selected, so
    // this preparation cannot call back into the screen and put the record into edit mode.
    Grid->OnGetEditorType = TColorGridEditorTypeEvent(this, &TfEdColorOptions::sgFilterGetEditorType);
    Grid->OnSelectCell = TSelectCellEvent(this, &TfEdColorOptions::sgFilterSelectCell);
    Grid->OnEllipsClick = TColorGridCellEvent(this, &TfEdColorOptions::sgFilterEllipsClick);
    Grid->OnGetCellColor = TColorGridCellColorEvent(this, &TfEdColorOptions::sgFilterGetCellColor);
    Grid->OnComboChange = TColorGridComboChangeEvent(this, &TfEdColorOptions::sgFilterComboChange);
    Grid->OnKeyDown = TKeyEvent(this, &TfEdColorOptions::sgFilterKeyDown);
    Grid->OnCellsChanged = TColorGridCellEvent(this, &TfEdColorOptions::sgFilterCellsChanged);
    Grid->OnRightClickCell = TColorGridCellEvent(this, &TfEdColorOptions::sgFilterRightClickCell);
    Grid->OnCanEditCell = TColorGridCanEditEvent(this, &TfEdColorOptions::sgFilterCanEditCell);
    Grid->OnGetEditorProp = TColorGridCellEvent(this, &TfEdColorOptions::sgFilterGetEditorProp);
    Grid->SetPopupMenu(pmStrGrid);
}

// ---------------------------------------------------------------------------------------------------------------
// Showing and storing the rules

Variant TfEdColorOptions::descriptionByCaption(const Variant &Descr, const QString &Caption, bool Trimmed)
{
    if (!VarIsArray(Descr)) return Variant::Null();
    for (int i = Descr.LowBound(); i <= Descr.HighBound(); ++i) {
        const QString c = OptionRowItem(Descr[i], 1);
        if (Trimmed ? c.trimmed() == Caption.trimmed() : c == Caption) return Descr[i];
    }
    return Variant::Null();
}

// Fills the grids from LineColors, converting stored values into what the user reads: option
// numbers into option texts, 1 and 0 into yes and no, day numbers into dates. A Null field or a
// text that is not valid XML leaves the grids blank. The conversions mirror those of
// storeDataToXml, so a change to one side needs the same change to the other.
void TfEdColorOptions::LoadDataFromXml()
{
    try {
        TField *lineColors = cdsMaster ? cdsMaster->FindField(QStringLiteral("LineColors")) : nullptr;
        if (!lineColors || lineColors->IsNull()) return;
        QDomDocument doc;
        if (!doc.setContent(lineColors->AsString())) return;
        const QDomElement root = doc.documentElement();
        int u = 0;
        // The dataset elements carry no index: the first belongs to the first page, the second to
        // the second, and so on. Elements beyond the number of pages are ignored, and pages beyond
        // the number of elements stay blank.
        for (QDomElement ds = root.firstChildElement(); !ds.isNull() && u < slFieldsList.size();
             ds = ds.nextSiblingElement(), ++u) {
            TDynamicTab &tab = slFieldsList[u];
            TColorOptionsGrid *grid = tab.ColorGrid;
            int j = 0;
            // A rule whose field has no description on the page is not shown; the next rule takes its row.
            for (QDomElement rule = ds.firstChildElement(); !rule.isNull(); rule = rule.nextSiblingElement()) {
                const QString fieldName = rule.firstChildElement(QStringLiteral("FieldName")).text();
                if (!VarIsArray(tab.OleFieldDescr)) continue;
                for (int d = tab.OleFieldDescr.LowBound(); d <= tab.OleFieldDescr.HighBound(); ++d) {
                    const Variant &row = tab.OleFieldDescr[d];
                    // Rules are stored by field name but shown by caption, so the name is looked
                    // up here, without regard to case, to get the caption and the field kind.
                    if (OptionRowItem(row, 0).compare(fieldName, Qt::CaseInsensitive) != 0) continue;
                    // The first rule goes into the blank row the grid already has, and each later
                    // one adds a row. Three rules therefore take rows 1, 2 and 3 and leave
                    // RowCount at 4.
                    if (j > 0) grid->SetRowCount(grid->RowCount() + 1);
                    ++j;
                    const int r = grid->RowCount() - 1;
                    const Variant caption = row[row.LowBound() + 1];
                    grid->SetCells(kColField, r, VarIsNull(caption) ? fieldName : VarToStr(caption));
                    const QString op = rule.firstChildElement(QStringLiteral("Operator")).text();
                    grid->SetCells(kColOperator, r, op == QLatin1String("LIKE") ? OptionLikeText() : op);
                    grid->SetCells(kColType, r, rule.firstChildElement(QStringLiteral("Type")).text());
                    grid->SetCells(kColColor, r, rule.firstChildElement(QStringLiteral("Color")).text());
                    const QString value = rule.firstChildElement(QStringLiteral("Value")).text();
                    const QString kind = OptionRowItem(row, 2).trimmed();
                    QString shown = value;
                    // A reference to another field is shown as stored. It is tested before the
                    // field kinds because their conversions expect a number and would otherwise
                    // lose the placeholder.
                    if (value.contains(QLatin1String("<#Field("))) {
                        shown = value;
                    } else if (kind == QLatin1String("4")) {
                        shown = value.trimmed() == QLatin1String("1") ? OptionYesText() : OptionNoText();
                    } else if (kind == QLatin1String("1") && !OptionRowItem(row, 15).isEmpty()) {
                        bool ok = false;
                        // The stored value is a zero-based position in the comma-separated option
                        // list: with "Open,Released,Closed" a stored 1 shows Released. A value
                        // that is not a number or lies outside the list shows an empty cell.
                        const int at = value.trimmed().toInt(&ok);
                        const QStringList options = OptionRowItem(row, 15).split(QLatin1Char(','));
                        shown = ok && at >= 0 && at < options.size() ? options[at] : QString();
                    } else if (OptionIsDateKind(kind)) {
                        // A date placeholder is shown without its wrapping when
                        // GenerateIntervalData accepts the inner word, returning 0; otherwise the
                        // full placeholder stays visible. When saving, storeDataToXml puts the
                        // wrapping back round an accepted word.
                        if (value.contains(QLatin1String("<#Param("))) {
                            TDateTime probe;
                            const QString inner = placeholderInner(value);
                            if (GenerateIntervalData(inner, probe, false) == 0) shown = inner;
                        } else {
                            bool ok = false;
                            // A plain date is stored as a day number, whose value is handed to
                            // TDateTime as it is. A text that is not a number is shown unchanged.
                            const double day = value.trimmed().toDouble(&ok);
                            if (ok) shown = FormatDateTime(QStringLiteral("dd.mm.yyyy"), TDateTime(day));
                        }
                    }
                    grid->SetCells(kColValue, r, shown);
                }
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.LoadDataFromXml");
    }
}

// Wraps storeDataToXml and keeps two outcomes apart that both return an empty string: no rules at
// all, which is a valid result, and a failure, marked in m_storeFailed. A caller has to look at
// the flag before using the text, or a refused row would clear the saved rules.
QString TfEdColorOptions::StoreDataToXml()
{
    QString result;
    m_storeFailed = false;
    try {
        if (!storeDataToXml(result)) {
            m_storeFailed = true;
            result.clear();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.StoreDataToXml");
        m_storeFailed = true;
        result.clear();
    }
    return result;
}

// Builds the XML: a ColorOptions root, one DsIndex element per page and one OptionsRow per rule.
// Returns false at the first row that cannot be stored; Text is assigned only after the last page,
// so it never holds half of the rules.
bool TfEdColorOptions::storeDataToXml(QString &Text)
{
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("ColorOptions"));
    doc.appendChild(root);
    bool anyRow = false;
    for (TDynamicTab &tab : slFieldsList) {
        // A page without rules still gets its empty element. Loading matches elements to pages by
        // position, so leaving one out would move the rules of later pages one page forward.
        QDomElement ds = doc.createElement(QStringLiteral("DsIndex"));
        root.appendChild(ds);
        TColorOptionsGrid *grid = tab.ColorGrid;
        // Reading starts below the title row and ends at the first blank Field cell. A blank row
        // added at the bottom is therefore harmless, while rows below a blank one are not written.
        for (int r = 1; r < grid->RowCount() && !grid->Cells(kColField, r).isEmpty(); ++r) {
            int index = -1;
            // A row that ValidateColorRow refuses stops the whole run, not just this page, and
            // acSaveExecute then saves nothing.
            if (!ValidateColorRow(grid, tab.OleFieldDescr, r, index)) return false;
            for (int d = tab.OleFieldDescr.LowBound(); d <= tab.OleFieldDescr.HighBound(); ++d) {
                const Variant &row = tab.OleFieldDescr[d];
                if (OptionRowItem(row, 1) != grid->Cells(kColField, r)) continue;
                QDomElement rule = doc.createElement(QStringLiteral("OptionsRow"));
                ds.appendChild(rule);
                const Variant name = row[row.LowBound()];
                // The stored name is the field's own name, so a rule still finds its field after
                // the caption has changed. The caption stands in when the name is Null.
                appendText(doc, rule, "FieldName", VarIsNull(name) ? OptionRowItem(row, 1) : VarToStr(name));
                const QString op = grid->Cells(kColOperator, r);
                // The display text of LIKE is replaced by the fixed word, unless that text is the
                // "%" sign itself, which is stored as it is.
                appendText(doc, rule, "Operator",
                           op == OptionLikeText() && op != QLatin1String("%") ? QStringLiteral("LIKE") : op);
                const QString kind = OptionRowItem(row, 2).trimmed();
                const QString value = grid->Cells(kColValue, r);
                QString stored = value;
                // Placeholders that must reach the XML untouched. Field references and USER_FILTER
                // are kept for any kind of field; CURRENT_DATE is kept except for kinds 1 and 4,
                // whose values go through the option and yes/no conversions below.
                const bool keep = value.contains(QLatin1String("<#Field(")) ||
                    value.contains(QLatin1String("<#Param(USER_FILTER")) ||
                    (kind != QLatin1String("1") && kind != QLatin1String("4") &&
                     value.contains(QLatin1String("<#Param(CURRENT_DATE")));
                if (!keep) {
                    if (kind == QLatin1String("1")) {
                        // The reverse of loading: the option text becomes its zero-based position.
                        // With "Open,Released,Closed", Released is stored as 1.
                        stored = QString::number(OptionRowItem(row, 15).split(QLatin1Char(',')).indexOf(value));
                    } else if (kind == QLatin1String("4")) {
                        // The yes text is recognised in any letter case; other texts count as no.
                        stored = value.compare(OptionYesText(), Qt::CaseInsensitive) == 0 ? QStringLiteral("1")
                                                                                          : QStringLiteral("0");
                    } else if (OptionIsDateKind(kind)) {
                        TDateTime probe;
                        // A date cell may hold an interval word instead of a day. When
                        // GenerateIntervalData recognises it, returning 0, the word is wrapped as
                        // a parameter, so CURRENT_DATE becomes "<#Param(CURRENT_DATE)#>" and is
                        // not frozen to today's day.
                        if (GenerateIntervalData(value, probe, false) == 0) {
                            stored = QStringLiteral("<#Param(") + value + QStringLiteral(")#>");
                        } else {
                            // Anything else has to be a day. An empty answer means the text could
                            // not be read as one: the user is told the field and the value, and
                            // the whole store is given up so the cell can be corrected.
                            const QString day = GenerateDate(value, true);
                            if (day.isEmpty()) {
                                MessageDlgEx(grid->Cells(kColField, r) + QStringLiteral(" - ") +
                                                 OptionText("err_InvalidDate", "Невалидна дата") +
                                                 QStringLiteral(": \"") + value + QStringLiteral("\""),
                                             mtError, MsgButtons({mbOK}), 0);
                                return false;
                            }
                            // The day text is read back as yyyymmdd and cut to a whole number,
                            // which drops any time part. Loading turns the same number into a date
                            // again.
                            stored = QString::number(
                                qlonglong(std::floor(double(GenerateDateTime(day, QStringLiteral("yyyymmdd"))))));
                        }
                    }
                }
                appendText(doc, rule, "Value", stored);
                const bool isText = grid->Cells(kColType, r) == textKindText();
                // Anything but the text type, an empty cell included, is stored as background. The
                // type is written twice, as its display text, which LoadDataFromXml reads, and as
                // the number Type_Ind, which is independent of the display text.
                appendText(doc, rule, "Type", isText ? textKindText() : backgroundText());
                appendText(doc, rule, "Type_Ind", isText ? QStringLiteral("1") : QStringLiteral("0"));
                const QString colour = grid->Cells(kColColor, r);
                // A rule whose colour was not chosen gets the window background colour, so the
                // Color element is never empty.
                appendText(doc, rule, "Color", colour.isEmpty() ? QString::number(kWindowBackground) : colour);
                anyRow = true;
            }
        }
    }
    // With no rule on any page the result is an empty string rather than a skeleton of empty
    // elements, and acSaveExecute then sets the field to Null. The indent of -1 writes the XML
    // without added white space.
    Text = anyRow ? doc.toString(-1) : QString();
    return true;
}

// Moves the rules from the grids into the record first and only then calls the inherited save. A
// row that could not be stored or an exception returns before that call, so the save does not run
// with stale rules.
void TfEdColorOptions::acSaveExecute(TObject *Sender)
{
    try {
        const QString stored = StoreDataToXml();
        // A row that could not be stored keeps the record as it was: nothing is saved and the rules stay on screen.
        if (m_storeFailed) return;
        if (TField *lineColors = cdsMaster ? cdsMaster->FindField(QStringLiteral("LineColors")) : nullptr) {
            // The record is touched only when the rules differ. The second condition covers a
            // field that holds an empty string but is not Null: its text equals the empty result,
            // yet it still has to be cleared.
            if (lineColors->AsString() != stored || (stored.isEmpty() && !lineColors->IsNull())) {
                // The record must be in edit mode before the field is changed; when the rules are
                // unchanged it is left in the state it was in.
                SetCdsState();
                if (stored.isEmpty())
                    lineColors->Clear();
                else
                    lineColors->SetAsString(stored);
            }
        }
        if (TColorOptionsGrid *grid = ActiveGrid(); grid && grid->CanFocus()) SetActiveControl(grid);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.acSaveExecute");
        return;
    }
    TfBaseEditMaster::acSaveExecute(Sender);
}

// Deliberately empty: the inherited command for deleting the record has no effect on this screen.
// Rules are removed one by one through acDeleteColorRow or the Delete key.
void TfEdColorOptions::acDeleteRecordExecute(TObject *) {}

// The answer is the CheckEdit argument itself; neither the record's state nor the grids are looked
// at.
bool TfEdColorOptions::CheckDataModification(bool CheckEdit, bool, bool)
{
    return CheckEdit;
}

// Called after user edits to the rules so that the master record counts as being changed. It does
// nothing when there is no open dataset or the record is already in edit mode, so it can be called
// repeatedly. An exception from Edit ends here, and the caller goes on as if nothing had happened.
void TfEdColorOptions::SetCdsState()
{
    try {
        if (cdsMaster && cdsMaster->Active() && !editing(cdsMaster->State())) cdsMaster->Edit();
    } catch (const std::exception &e) {
        // A refusal (no right to change the options) is said to the user, not only logged.
        TELException(errorText(e), "TfEdColorOptions.SetCdsState");
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The grids' events

TColorOptionsGrid *TfEdColorOptions::ActiveGrid() const
{
    // The active page index serves directly as the position in slFieldsList, because InitPages
    // adds one entry per page in the same order. The range check also covers a screen without
    // pages, where the result is null.
    const int page = pcDynamicPages ? pcDynamicPages->ActivePageIndex() : -1;
    return page >= 0 && page < slFieldsList.size() ? slFieldsList[page].ColorGrid : nullptr;
}

// Returns the grid the row commands work on: the focused rule grid, or the active page's grid when
// one of the four row buttons has the focus. With the focus elsewhere it returns null, which
// disables the delete and move actions and makes the add command do nothing.
TColorOptionsGrid *TfEdColorOptions::activeRuleGrid() const
{
    TWinControl *active = ActiveControl();
    if (auto *grid = dynamic_cast<TColorOptionsGrid *>(active)) return grid;
    // The row buttons work on the grid of the active page also when a click gave them the focus.
    for (TWinControl *button :
         {static_cast<TWinControl *>(sbtnUp.get()), static_cast<TWinControl *>(sbtnDown.get()),
          static_cast<TWinControl *>(SpeedButton1.get()), static_cast<TWinControl *>(sbtnAddColorRow.get())})
        if (active && active == button) return ActiveGrid();
    return nullptr;
}

// Chooses the editor for a cell. Most columns have a fixed one; the Value column depends on the
// field named in the same row: a button for lookups and dates, a list for options and yes/no,
// plain text otherwise. For the two list cases the choices are filled in here as well.
void TfEdColorOptions::sgFilterGetEditorType(TObject *Sender, int ACol, int ARow, TColorGridEditor &AEditor)
{
    try {
        auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
        if (!grid) return;
        switch (ACol) {
        case kColField:
        case kColOperator:
        case kColType:
            AEditor = TColorGridEditor::edComboList;
            return;
        case kColColor:
            AEditor = TColorGridEditor::edNormal;
            return;
        case kColButton:
            AEditor = TColorGridEditor::edButton;
            return;
        default:
            break;
        }
        AEditor = TColorGridEditor::edNormal;
        const QString field = grid->Cells(kColField, ARow);
        if (field.isEmpty()) return;
        for (const TDynamicTab &tab : slFieldsList) {
            if (tab.ColorGrid != grid) continue;
            const Variant row = descriptionByCaption(tab.OleFieldDescr, field);
            if (VarIsNull(row)) return;
            const QString kind = OptionRowItem(row, 2).trimmed();
            // The lookup test comes before the kinds: a field with a selector gets the selector
            // button even when its kind is 1, 4 or a date.
            if (OptionIsLookup(row)) {
                AEditor = TColorGridEditor::edEditBtn;
                const QString name = OptionRowItem(row, 0);
                // The selector is created the first time its cell needs an editor and is then
                // reused under the field name. sgFilterEllipsClick and ProcessSelectedRecords find
                // it by the same name, and FormDestroy deletes it.
                if (!SlSelectors.contains(name)) {
                    auto *selector = new TSelector(this, this, OptionRowItem(row, 16), cdsMaster, name);
                    RemoveSelectorFilterLinesWithFieldRels(selector);
                    SlSelectors.insert(name, selector);
                }
            } else if (kind == QLatin1String("1")) {
                AEditor = TColorGridEditor::edComboList;
                const TStringList options = GetItemsFromString(OptionRowItem(row, 15), QStringLiteral(","));
                slTmp.clear();
                for (int i = 0; i < options.Count(); ++i) slTmp.append(options[i]);
                grid->ComboItems() = slTmp;
            } else if (kind == QLatin1String("4")) {
                AEditor = TColorGridEditor::edComboList;
                slTmp = QStringList{OptionYesText(), OptionNoText()};
                grid->ComboItems() = slTmp;
            } else if (OptionIsDateKind(kind)) {
                AEditor = TColorGridEditor::edEditBtn;
            }
            return;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.sgFilterGetEditorType");
    }
}

// Fills the drop-down list for the column being entered, since the grid has one ComboItems list
// for its columns. The Value column is left alone because sgFilterGetEditorType fills its choices.
// The unnamed last argument is not changed here.
void TfEdColorOptions::sgFilterSelectCell(TObject *Sender, int ACol, int, bool &)
{
    auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
    if (!grid) return;
    for (const TDynamicTab &tab : slFieldsList) {
        if (tab.ColorGrid != grid || tab.slFields.isEmpty()) continue;
        if (ACol == kColField)
            grid->ComboItems() = tab.slFields;
        else if (ACol == kColOperator)
            grid->ComboItems() = slOperators;
        else if (ACol == kColType)
            grid->ComboItems() = slColorType;
    }
}

// Handles the button inside a cell. In the Value column it opens the field's selector or the
// calendar, in the colour column the colour dialog. Selector and calendar deliver their result
// later, so the row is remembered before they open.
void TfEdColorOptions::sgFilterEllipsClick(TObject *Sender, int ACol, int ARow)
{
    try {
        auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
        if (!grid) return;
        if (ACol == kColValue && !grid->Cells(kColField, ARow).isEmpty()) {
            for (const TDynamicTab &tab : slFieldsList) {
                if (tab.ColorGrid != grid || !VarIsArray(tab.OleFieldDescr)) continue;
                for (int d = tab.OleFieldDescr.LowBound(); d <= tab.OleFieldDescr.HighBound(); ++d) {
                    const Variant &row = tab.OleFieldDescr[d];
                    if (OptionRowItem(row, 1) != grid->Cells(kColField, ARow)) continue;
                    if (OptionIsLookup(row) && SlSelectors.contains(OptionRowItem(row, 0))) {
                        // The grid's Tag carries the row number to ProcessSelectedRecords, which
                        // may run after the current cell has changed. The branch returns without
                        // SetCdsState, because that is called once the selection has been written.
                        grid->SetTag(ARow);
                        SlSelectors.value(OptionRowItem(row, 0))->Execute(this);
                        return;
                    }
                    if (OptionIsDateKind(OptionRowItem(row, 2).trimmed())) {
                        // The drop-down calendar under the grid; the day chosen goes into the row's value.
                        if (TCustomForm *open = m_dateSelector.get()) open->Close();
                        auto *picker = New<TfDateSelectorForm>(this, grid, false);
                        m_dateSelector = picker;
                        m_dateGrid = grid;
                        m_dateRow = ARow;
                        picker->Calendar->SetDate(Date());
                        picker->OnDateChosen = TNotifyEvent(this, &TfEdColorOptions::DateChosen);
                        picker->Show();
                        break;
                    }
                }
            }
            SetCdsState();
        } else if (ACol == kColButton) {
            const QString current = grid->Cells(kColColor, ARow);
            bool ok = false;
            const int colour = current.toInt(&ok);
            // The dialog opens on the row's present colour; an empty or unreadable cell leaves the
            // dialog's last colour. Confirming stores the number in the hidden column, and Redraw
            // repaints the rows with it.
            if (ok) dlgColor->SetColor(TColor(colour));
            if (dlgColor->Execute()) {
                grid->SetCells(kColColor, ARow, QString::number(int(dlgColor->Color())));
                grid->Redraw();
            }
            SetCdsState();
        } else {
            SetCdsState();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.sgFilterEllipsClick");
    }
}

// Paints each rule in its own colour as a preview. The column argument is ignored, so the whole
// row changes. Here the row comes before the column, unlike in sgFilterEllipsClick. Title rows,
// rows out of range and rules without a type or a readable colour keep the default colours.
void TfEdColorOptions::sgFilterGetCellColor(TObject *Sender, int ARow, int, TColor &ABrush, TColor &AFont)
{
    auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
    if (!grid || ARow < 1 || ARow >= grid->RowCount()) return;
    const QString number = grid->Cells(kColColor, ARow), kind = grid->Cells(kColType, ARow);
    if (number.isEmpty() || kind.isEmpty()) return;
    bool ok = false;
    const int colour = number.toInt(&ok);
    if (!ok) return;
    if (kind == backgroundText())
        ABrush = TColor(colour);
    else if (kind == textKindText())
        AFont = TColor(colour);
}

void TfEdColorOptions::sgFilterComboChange(TObject *Sender, int ACol, int, int, const QString &)
{
    SetCdsState();
    // The type decides whether the colour goes to the background or to the text, so the rows have
    // to be painted again after it changes.
    if (ACol == kColType)
        if (auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender)) grid->Redraw();
}

// Enter moves the focus to the OK button, Escape closes the screen, Down on the last row adds a
// row and Delete removes the current one. Setting Key to 0 for Enter and Escape marks them as
// handled, so they are not processed further.
void TfEdColorOptions::sgFilterKeyDown(TObject *Sender, Word &Key, TShiftState)
{
    try {
        auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender);
        if (!grid) return;
        if (Key == VK_RETURN) {
            Key = 0;
            if (btnOk && btnOk->CanFocus()) SetActiveControl(btnOk);
        } else if (Key == VK_ESCAPE) {
            Key = 0;
            Close();
        } else if (Key == VK_DOWN) {
            if (grid->Row() == grid->RowCount() - 1) grid->AddRow();
            SetCdsState();
        } else if (Key == VK_DELETE) {
            // The title row and one rule row have to remain: with RowCount at 2 the key removes
            // nothing, with 3 it removes the current row.
            if (grid->RowCount() > 2) DeleteGridRoll(grid, grid->Row());
            SetCdsState();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.sgFilterKeyDown");
    }
}

void TfEdColorOptions::sgFilterCellsChanged(TObject *, int, int)
{
    SetCdsState();
}

// The popup menu follows the clicked column: the Value column gets the menu of placeholders and
// fields, the others the menu for adding and deleting rows. The column is the second number here,
// after the row.
void TfEdColorOptions::sgFilterRightClickCell(TObject *Sender, int, int ACol)
{
    if (auto *grid = dynamic_cast<TColorOptionsGrid *>(Sender))
        grid->SetPopupMenu(ACol == kColValue ? pmValues.get() : pmStrGrid.get());
}

// ---------------------------------------------------------------------------------------------------------------
// Values, rows

void TfEdColorOptions::putIntoCurrentCell(const QString &Text)
{
    try {
        if (TColorOptionsGrid *grid = ActiveGrid()) grid->SetCells(grid->Col(), grid->Row(), Text);
        SetCdsState();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.putIntoCurrentCell");
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 0);
    }
}

void TfEdColorOptions::miCurrCompanyClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(COMPANY_ID)#>"));
}

void TfEdColorOptions::miCurrBGClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(BUSINESSGROUP_ID)#>"));
}

void TfEdColorOptions::miCurrUserClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(USER_ID)#>"));
}

// In a date field the placeholder is stored as it stands. After the next load the cell may show
// just CURRENT_DATE, and storing wraps that word again, so both spellings lead to the same XML.
void TfEdColorOptions::miCurrDateClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(CURRENT_DATE)#>"));
}

// storeDataToXml keeps this placeholder unchanged for any kind of field, options and yes/no
// included.
void TfEdColorOptions::miRuntimeClick(TObject *)
{
    putIntoCurrentCell(QStringLiteral("<#Param(USER_FILTER)#>"));
}

void TfEdColorOptions::miFieldsClick(TObject *)
{
    const int page = pcDynamicPages->ActivePageIndex();
    if (page >= 0 && page < slFieldsList.size()) LoadFields(slFieldsList[page].OleFieldDescr);
}

// Lets the user pick a field of the same dataset to compare with. The reference goes into the
// Value column of the current row, whichever column is current, and both loading and storing pass
// "<#Field(" values through unchanged.
void TfEdColorOptions::LoadFields(const Variant &FieldsDescr)
{
    try {
        QString name;
        if (SelectField(name, FieldsDescr) && !name.isEmpty())
            if (TColorOptionsGrid *grid = ActiveGrid())
                grid->SetCells(kColValue, grid->Row(), QStringLiteral("<#Field(") + name + QStringLiteral(")#>"));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.LoadFields");
    }
    SetCdsState();
}

// Runs when a day is picked in the calendar, possibly after the grid has changed. It does nothing
// if the grid is gone or the remembered row no longer exists. The cell receives readable text; the
// day number is made when storing.
void TfEdColorOptions::DateChosen(TObject *Sender)
{
    auto *picker = dynamic_cast<TfDateSelectorForm *>(Sender);
    TColorOptionsGrid *grid = m_dateGrid.get();
    if (!picker || !grid || m_dateRow < 1 || m_dateRow >= grid->RowCount()) return;
    grid->SetCells(kColValue, m_dateRow, FormatDateTime(QStringLiteral("dd/mm/yyyy"), picker->Calendar->Date()));
    SetCdsState();
}

TCustomForm *TfEdColorOptions::DateSelector() const
{
    return m_dateSelector.get();
}

// The record is not put into edit mode here, as a row with a blank Field cell is not stored and so
// changes nothing by itself.
void TfEdColorOptions::acAddColorRowExecute(TObject *)
{
    if (TColorOptionsGrid *grid = activeRuleGrid()) grid->AddRow();
}

void TfEdColorOptions::miAddRowClick(TObject *Sender)
{
    acAddColorRowExecute(Sender);
}

void TfEdColorOptions::acDeleteColorRowExecute(TObject *)
{
    try {
        if (TColorOptionsGrid *grid = activeRuleGrid()) DeleteGridRoll(grid, grid->Row());
        SetCdsState();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.acDeleteColorRowExecute");
    }
}

// Deleting needs a current rule row and a filled Field cell in the first rule; a page holding just
// its blank starting row keeps the command disabled.
void TfEdColorOptions::acDeleteColorRowUpdate(TObject *)
{
    TColorOptionsGrid *grid = activeRuleGrid();
    acDeleteColorRow->SetEnabled(grid && grid->Row() > 0 && grid->RowCount() > 1 &&
                                 !grid->Cells(kColField, 1).isEmpty());
}

// The row order is the order in which the rules are written to the XML, so moving a row is a
// change to the record. The method does not check the target row: it relies on acLevelUpUpdate to
// disable the command on row 1, where the row above is the titles.
void TfEdColorOptions::acLevelUpExecute(TObject *)
{
    if (TColorOptionsGrid *grid = activeRuleGrid()) grid->MoveRow(grid->Row(), grid->Row() - 1);
    SetCdsState();
}

void TfEdColorOptions::acLevelUpUpdate(TObject *)
{
    TColorOptionsGrid *grid = activeRuleGrid();
    acLevelUp->SetEnabled(grid && grid->Row() > 1);
}

void TfEdColorOptions::acLevelDownExecute(TObject *)
{
    if (TColorOptionsGrid *grid = activeRuleGrid()) grid->MoveRow(grid->Row(), grid->Row() + 1);
    SetCdsState();
}

// The last row has index RowCount - 1 and nothing below it to change places with, so the command
// is enabled only above it.
void TfEdColorOptions::acLevelDownUpdate(TObject *)
{
    TColorOptionsGrid *grid = activeRuleGrid();
    acLevelDown->SetEnabled(grid && grid->Row() < grid->RowCount() - 1);
}

// Receives the records chosen in a lookup selector and writes their values into the rule row that
// opened it. Returns false, leaving the cell as it was, when there is no active grid, the
// remembered row is not valid, or the field has no description or no selector with items.
bool TfEdColorOptions::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &, bool)
{
    try {
        TColorOptionsGrid *grid = nullptr;
        const TDynamicTab *tab = nullptr;
        for (const TDynamicTab &t : slFieldsList)
            if (t.ColorGrid == ActiveGrid()) {
                grid = t.ColorGrid;
                tab = &t;
            }
        if (!grid) return false;
        // The row comes from the Tag set in sgFilterEllipsClick, not from the current cell. Row 0,
        // the titles, is refused as well as a row that has been deleted meanwhile.
        const int row = grid->Tag();
        if (row < 1 || row >= grid->RowCount()) return false;
        const Variant descr = descriptionByCaption(tab->OleFieldDescr, grid->Cells(kColField, row), true);
        if (VarIsNull(descr)) return false;
        const QString fieldName = OptionRowItem(descr, 0);
        TSelector *selector = SlSelectors.value(fieldName);
        if (!selector || selector->items.isEmpty()) return false;
        const TSelectorItem &how = selector->items.first();
        // The two comma-separated lists belong together by position: the source column at position
        // i fills the target field at position i. With sources "ID,Name" and targets
        // "Item_ID,Item_Name", a rule on Item_ID takes the ID value of a chosen record.
        const QStringList src = how.SrcFields.split(QLatin1Char(','));
        const QStringList trg = how.TrgFields.split(QLatin1Char(','));
        QStringList values;
        for (const TRecordLine &record : inSelectedRecords) {
            for (const TFieldSet &value : record) {
                int at = -1;
                for (int i = 0; i < src.size(); ++i)
                    if (src[i].trimmed().compare(value.FieldName.trimmed(), Qt::CaseInsensitive) == 0) at = i;
                if (at < 0 || at >= trg.size()) continue;
                // Only the value meant for the rule's own field is taken; values for other target
                // fields are passed over. The break below then ends the record, so it adds at most
                // one value.
                if (trg[at].trimmed().toUpper() != fieldName.trimmed().toUpper()) continue;
                values.append(VarToStr(value.FieldValue));
                break;
            }
        }
        // Several chosen records become one text separated by "|": values 3 and 7 give "3|7". If
        // no value matched, the cell is emptied.
        grid->SetCells(kColValue, row, values.join(QLatin1Char('|')));
        SetCdsState();
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfEdColorOptions.ProcessSelectedRecords");
        return false;
    }
}
