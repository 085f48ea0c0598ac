/*
 * Lets the user edit a filter as grid rows of field, operator, value and joiner, and hands the
 * result back to the owning screen as a filter array and a parameter array. The screen's field
 * descriptions decide which fields are offered, which editor a value gets and how it is stored. An
 * existing filter is unfolded into rows by FillGridFromFilter, edits pass through SetCellText, and
 * BuildResult folds the rows back when OK is pressed. Dataset, descriptions and current filter
 * must be set before InitStrGrid and one of the two DoShow methods run. Selector and calendar
 * windows answer later through callbacks, so the row they were opened for is remembered.
 */
#include "base/formbases/uTableFilter.h"
#include "base/forms/HelpTopics.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/formbases/uDateSelectorForm.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDates.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanCommonUtilsFiltersDeps.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDate>

#include <algorithm>

namespace uTableFilter {
// A criterion left here before the window opens is added as a row by applyPreset. FormClose and a
// failed TableFilterFieldChosen clear it, so it does not turn up again in a later window.
QString FieldCaption;
// Raw text of the preset criterion; applyPreset has it split into lower bound, upper bound and
// operator.
QString fieldValue;
}

// Controls, their properties and event bindings in text form, applied by AfterConstruction. Each
// handler named in an "on" line also appears in the handler list after the text, so a new binding
// needs both entries. The events of sgMain are not bound here but in AfterConstruction.
static const TScreenDeclaration
    Declaration(typeid(TfTableFilter), R"~(
set self Caption="Табличен филтър" KeyPreview=true
object pnlButtons: TPanel Align=alBottom Height=36
object alActions: TActionList
object acHelp: TAction in alActions Caption="Помощ" ShortCut="F1"
object btnOk: TButton in pnlButtons Caption="Филтрирай" Left=8 Top=6 Width=100 Height=24
object btnNewKriteria: TButton in pnlButtons Caption="Нов критерий" Left=114 Top=6 Width=110 Height=24
object btnClear: TButton in pnlButtons Caption="Изтрии" Left=230 Top=6 Width=90 Height=24
object btnHelp: TButton in pnlButtons Action=acHelp Left=326 Top=6 Width=90 Height=24
object pnlRow: TPanel Align=alBottom Height=32
object cbxField: TComboBox in pnlRow Left=4 Top=4 Width=160 Height=24
object cbxOperator: TComboBox in pnlRow Left=166 Top=4 Width=60 Height=24
object cbxValue: TComboBox in pnlRow Left=228 Top=4 Width=134 Height=24
object btnValue: TButton in pnlRow Caption="..." Hint="Избор" Left=364 Top=4 Width=24 Height=24 Visible=false
object cbxUnion: TComboBox in pnlRow Left=390 Top=4 Width=64 Height=24
object sgMain: TStringGrid Align=alClient
object pmStrGrid: TPopupMenu
object miDeleteRow: TMenuItem in pmStrGrid Caption="Текущия ред"
object miDeleteAllRow: TMenuItem in pmStrGrid Caption="Всички редове"
object pmValues: TPopupMenu
object miParams: TMenuItem in pmValues Caption="Параметър"
object miCurrCompany: TMenuItem in miParams Caption="Текуща компания"
object miCurrBG: TMenuItem in miParams Caption="Текущ обект"
object miCurrUser: TMenuItem in miParams Caption="Tекущ потребител"
object miCurrDate: TMenuItem in miParams Caption="Текуща дата"
on self.OnCreate FormCreate
on self.OnShow FormShow
on self.OnActivate FormActivate
on self.OnClose FormClose
on self.OnDestroy FormDestroy
on self.OnKeyDown FormKeyDown
on btnOk.OnClick btnOkClick
on btnOk.OnKeyDown btnOkKeyDown
on btnNewKriteria.OnClick btnNewKriteriaClick
on btnClear.OnClick btnClearClick
on btnValue.OnClick btnValueClick
on acHelp.OnExecute acHelpExecute
on miDeleteRow.OnClick miDeleteRowClick
on miDeleteAllRow.OnClick miDeleteAllRowClick
on miCurrCompany.OnClick miCurrCompanyClick
on miCurrBG.OnClick miCurrBGClick
on miCurrUser.OnClick miCurrUserClick
on miCurrDate.OnClick miCurrDateClick
on cbxField.OnChange cbxFieldChange
on cbxOperator.OnChange cbxOperatorChange
on cbxValue.OnChange cbxValueChange
on cbxUnion.OnChange cbxUnionChange
)~",
                {SCREEN_HANDLER(TfTableFilter, FormCreate),          SCREEN_HANDLER(TfTableFilter, FormShow),
                 SCREEN_HANDLER(TfTableFilter, FormActivate),        SCREEN_HANDLER(TfTableFilter, FormClose),
                 SCREEN_HANDLER(TfTableFilter, FormDestroy),         SCREEN_HANDLER(TfTableFilter, FormKeyDown),
                 SCREEN_HANDLER(TfTableFilter, btnOkClick),          SCREEN_HANDLER(TfTableFilter, btnOkKeyDown),
                 SCREEN_HANDLER(TfTableFilter, btnNewKriteriaClick), SCREEN_HANDLER(TfTableFilter, btnClearClick),
                 SCREEN_HANDLER(TfTableFilter, btnValueClick),       SCREEN_HANDLER(TfTableFilter, acHelpExecute),
                 SCREEN_HANDLER(TfTableFilter, miDeleteRowClick),    SCREEN_HANDLER(TfTableFilter, miDeleteAllRowClick),
                 SCREEN_HANDLER(TfTableFilter, miCurrCompanyClick),  SCREEN_HANDLER(TfTableFilter, miCurrBGClick),
                 SCREEN_HANDLER(TfTableFilter, miCurrUserClick),     SCREEN_HANDLER(TfTableFilter, miCurrDateClick),
                 SCREEN_HANDLER(TfTableFilter, cbxFieldChange),      SCREEN_HANDLER(TfTableFilter, cbxOperatorChange),
                 SCREEN_HANDLER(TfTableFilter, cbxValueChange),      SCREEN_HANDLER(TfTableFilter, cbxUnionChange)});

namespace {
using base_helpers::errorText;
using base_helpers::mainForm;

// Stored as text in the hidden mark column of a mandatory row. DeleteRow compares the cell with
// this exact text to refuse the deletion, so writer and reader must share the constant.
constexpr const char *kMandatoryMark = "clRed";

// Description columns.
enum {
    // Positions inside one description row, counted from the row's low bound. The gaps in the
    // numbering are columns that are not read here.
    dcFieldName = 0,
    dcCaption = 1,
    // Kept as text. The code treats "1" as a pick from a caption list, "2" as a value chosen
    // through a selector, "4" as yes/no, "7" as a date, "8" as a report parameter and "9" as a
    // date parameter.
    dcFieldType = 2,
    dcRequired = 3,
    dcFilterable = 6,
    // Name the filter entry is written under; filterName falls back to dcFieldName when this is
    // blank.
    dcFieldFilter = 13,
    dcDefaultValue = 14,
    // Comma-separated captions of a type "1" field. The stored value is the zero-based position in
    // this list, so reordering the captions changes the meaning of saved filters.
    dcOptionCaption = 15,
    dcSelectorDesc = 16
};

// A day as the server keeps it ("yyyymmdd") as the user types it ("dd.mm.yyyy"); any other text as it is.
QString shownDay(const QString &text)
{
    // "20240305" becomes "05.03.2024", while "20240231" has the right length but is no real day
    // and comes back unchanged.
    const QDate day = text.size() == 8 ? QDate::fromString(text, QStringLiteral("yyyyMMdd")) : QDate();
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : text;
}

// Reads one element as text without failing on short or missing rows: a value that is no array, or
// a position past the end, gives an empty string. This lets callers ask for the bracket at
// position 4 of a line that has just four elements.
QString element(const Variant &Row, int Index)
{
    if (!VarIsArray(Row)) return QString();
    const int i = VarArrayLowBound(Row) + Index;
    return i <= VarArrayHighBound(Row) ? VarToStr(Row[i]) : QString();
}

// A value that is not an array counts as zero elements, which convertValue relies on to detect a
// failed conversion.
int elementCount(const Variant &Row)
{
    return VarIsArray(Row) ? VarArrayHighBound(Row) - VarArrayLowBound(Row) + 1 : 0;
}

// Builds one filter line as field, operator, value, joiner. The fifth element exists just for
// lines that open or close a group, so an ungrouped line stays four elements long.
Variant entry(const QString &Field, const QString &Operator, const QString &Value, const QString &Joiner,
              const QString &Bracket = QString())
{
    TVariantArray e{Variant(Field), Variant(Operator), Variant(Value), Variant(Joiner)};
    if (!Bracket.isEmpty()) e.append(Variant(Bracket));
    return Variant(e);
}

// A joiner as the server's list writes it ("AND", ") AND", "OR (") reduced to its word.
QString joinerWord(const QString &Logic)
{
    // Upper-casing first lets the caller compare with "AND" and "OR" whatever case the stored
    // filter uses.
    QString w = Logic.toUpper();
    w.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    return w.trimmed();
}
}   // namespace

// Finds the field the user is standing on and tells whether it may be filtered, showing a message
// when it may not. The checks run from the focused grid to its parent, then to a data-bound edit
// or combo box, and a later match replaces an earlier one. The master's grid is consulted when
// none of these gave a field.
bool TableFilterFieldChosen(TfBase *Screen)
{
    TWinControl *active = Screen->ActiveControl();
    TField *field = nullptr;
    auto gridField = [](TWinControl *c) -> TField * {
        auto *g = dynamic_cast<TwwDBGrid *>(c);
        return g ? g->SelectedField() : nullptr;
    };
    if (TField *f = gridField(active)) field = f;
    // The focus can sit in a control placed inside the grid, in which case the grid is the parent
    // and not the active control itself.
    if (active && active->Parent())
        if (TField *f = gridField(active->Parent())) field = f;
    if (auto *e = dynamic_cast<TDBEdit *>(active)) field = e->Field();
    if (auto *b = dynamic_cast<TDBComboBox *>(active)) field = b->Field();
    // A screen whose focus is elsewhere (or nowhere): the column chosen in its master's grid.
    if (!field && Screen->cdsMaster && Screen->cdsMaster->Active())
        for (int i = 0; i < Screen->ComponentCount() && !field; ++i)
            if (auto *g = dynamic_cast<TwwDBGrid *>(Screen->Components(i)); g && g->DataSet() == Screen->cdsMaster)
                field = g->SelectedField();
    // The tag is a set of bits, so the filterable bit is tested with a mask and not by comparing
    // the whole tag.
    if (!field || !(field->Tag() & ftbFilterable)) {
        // The criterion the field dialog left for the window is not carried to a later one.
        uTableFilter::FieldCaption.clear();
        uTableFilter::fieldValue.clear();
    }
    if (!field) {
        MessageDlgEx(base_helpers::messageText("err_selectField", QStringLiteral("Моля, изберете поле.")),
                     mtInformation, MsgButtons({mbOK}), Screen->HelpContext());
        return false;
    }
    if (!(field->Tag() & ftbFilterable)) {
        MessageDlgEx(
            base_helpers::messageText("err_NotFilterableField", QStringLiteral("По това поле не може да се филтрира.")),
            mtInformation, MsgButtons({mbOK}), Screen->HelpContext());
        return false;
    }
    return true;
}

// Creates the window and fills it in the order its preparation needs: SetFldList feeds the later
// value conversion, OleFieldDescr must be there before InitStrGrid builds the field list, and
// lcPblFilter before the rows are loaded. The window is owned by Screen and frees itself on
// closing (FormClose sets caFree), so the returned pointer must not be kept beyond that.
TfTableFilter *ShowTableFilter(TfBase *Screen, TClientDataSet *Master, const Variant &FieldDescr, const Variant &Filter,
                               bool OwnerWaits)
{
    auto *window = New<TfTableFilter>(Screen);
    window->cdsLocal = Master;
    window->SetFldList(Master);
    window->OleFieldDescr = FieldDescr;
    window->lcPblFilter = Filter;
    window->pblOwnerWaits = OwnerWaits;
    window->InitStrGrid();
    window->DoShowTableFilter();
    return window;
}

TfTableFilter::TfTableFilter(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 500, 340);
}

// The selectors cached in SlSelectors are deleted explicitly here; closing a selector does not
// remove it from the cache.
TfTableFilter::~TfTableFilter()
{
    freeSelectors();
}

void TfTableFilter::AfterConstruction()
{
    try {
        // Has to come first, because the lines after it configure controls that the declaration
        // creates. A declaration error is logged and raised again, so a half-built window is not
        // used.
        ApplyScreenDeclarations(this);
    } catch (const EScreenDeclError &e) {
        TELException(e.Message(), "TfTableFilter.AfterConstruction");
        throw;
    }
    sgMain->SetColCount(5);
    // Row 0 holds the headings, so data rows start at 1 and two rows are the smallest grid used:
    // the headings and one data row. The rest of the code keeps that minimum.
    sgMain->SetRowCount(2);
    sgMain->SetFixedCols(0);
    sgMain->SetFixedRows(1);
    sgMain->SetDefaultRowHeight(22);
    // The last column has width 0: it holds data for the code, not for the user. The number of
    // widths must match the column count set above and the loops that clear five cells per row.
    const int widths[] = {160, 60, 159, 41, 0};
    for (int c = 0; c < 5; ++c) sgMain->SetColWidths(c, widths[c]);
    for (int r = 0; r < sgMain->RowCount(); ++r) sgMain->SetRowHeights(r, 22);
    sgMain->SetOptions(sgMain->Options() | goEditing | goTabs);
    // These four events keep the grid and the edit boxes below it in step: selecting a row loads
    // the boxes, typing in a cell runs the same path as the boxes, and the editor kind depends on
    // the row's field.
    sgMain->OnSelectCell = TSelectCellEvent(this, &TfTableFilter::sgMainSelectCell);
    sgMain->OnSetEditText = TSetEditEvent(this, &TfTableFilter::sgMainSetEditText);
    sgMain->OnGetCellEditor = TGetCellEditorEvent(this, &TfTableFilter::sgMainGetCellEditor);
    sgMain->OnCellButtonClick = TCellButtonEvent(this, &TfTableFilter::sgMainEllipsClick);
    sgMain->SetPopupMenu(pmStrGrid);
    // Field, operator and joiner can just be picked from their lists. cbxValue is left out because
    // loadRowEditor changes its style with the field of the current row.
    cbxField->SetStyle(csDropDownList);
    cbxOperator->SetStyle(csDropDownList);
    cbxUnion->SetStyle(csDropDownList);
    TForm::AfterConstruction();
}

// ---------------------------------------------------------------------------------------------------------------
// Descriptions

int TfTableFilter::descrCount() const
{
    return VarIsArray(OleFieldDescr) ? VarArrayHighBound(OleFieldDescr) - VarArrayLowBound(OleFieldDescr) + 1 : 0;
}

// An index outside the descriptions, including the -1 of a failed search, gives an empty string.
// Callers can therefore chain a search and a read without checking in between.
QString TfTableFilter::descr(int Index, int Col) const
{
    if (Index < 0 || Index >= descrCount()) return QString();
    return element(OleFieldDescr[VarArrayLowBound(OleFieldDescr) + Index], Col);
}

int TfTableFilter::descrIndexOfCaption(const QString &Caption) const
{
    // Both sides are trimmed but compared case-sensitively, and the first description with the
    // caption wins. A blank caption is refused up front, so an empty grid row cannot match a
    // description that has no caption.
    const QString wanted = Caption.trimmed();
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < descrCount(); ++i)
        if (descr(i, dcCaption).trimmed() == wanted) return i;
    return -1;
}

// Compares with filterName, so a description without its own filter name is found by its field
// name. The first match wins and -1 means none. FillGridFromFilter tries the exact case first and
// then ignores it.
int TfTableFilter::descrIndexOfFilter(const QString &FieldFilter, bool CaseSensitive) const
{
    for (int i = 0; i < descrCount(); ++i)
        if (filterName(i).compare(FieldFilter, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString TfTableFilter::filterName(int Index) const
{
    // A description without a filter name is filtered by its field's name, as the screen's own filters do.
    for (int col : {int(dcFieldFilter), int(dcFieldName)})
        if (const QString name = descr(Index, col).trimmed(); !name.isEmpty()) return name;
    return QString();
}

QString TfTableFilter::msg(const char *Key, const QString &Default) const
{
    return base_helpers::messageText(Key, Default);
}

void TfTableFilter::SetFldList(TDataSet *DataSet)
{
    // Field types are keyed by upper-case name, the form convertValue looks them up in. Without a
    // dataset the map stays empty and values are passed on unconverted.
    FldList.clear();
    if (!DataSet) return;
    for (TField *f : DataSet->Fields()) FldList.insert(f->FieldName().toUpper(), f->DataType());
}

// ---------------------------------------------------------------------------------------------------------------
// Preparation and showing

void TfTableFilter::InitStrGrid()
{
    try {
        // The positions matter more than the texts: 0 is no joiner, 1 is "and", 2 is "or".
        // Captions may be translated, so the code compares with SlUnions.value(1) and
        // SlUnions.value(2), not with literals.
        SlUnions = QStringList{QString(), msg("c_BulAnd", QStringLiteral("И")), msg("c_BulOr", QStringLiteral("ИЛИ"))};
        // Position 0 is the translated caption for "contains"; it is exchanged with the server's
        // LIKE on loading and in BuildResult. The other entries are sent as they stand.
        SlOperators = QStringList{msg("c_Like", QStringLiteral("Съдържа")), "=", ">", "<", ">=", "<=", "<>"};
        SlFields.clear();
        for (int i = 0; i < descrCount(); ++i) {
            const QString type = descr(i, dcFieldType);
            // Offered are captioned fields marked filterable, except types "8" and "9". Those are
            // parameters, and DoShowReportFilter gives them fixed rows of their own.
            if (!descr(i, dcCaption).isEmpty() && descr(i, dcFilterable) == QLatin1String("1") &&
                type != QLatin1String("8") && type != QLatin1String("9"))
                SlFields << descr(i, dcCaption);
        }
        SlFields.sort();
        // Added after sorting so that the blank choice is the first entry, which lets the user
        // empty the field of a row.
        SlFields.prepend(QString());
        sgMain->SetCells(colField, 0, msg("sg_Caption_FieldName", QStringLiteral("Поле")));
        sgMain->SetCells(colOperator, 0, msg("sg_Caption_Operator", QStringLiteral("Оператор")));
        sgMain->SetCells(colValue, 0, msg("sg_Caption_Value", QStringLiteral("Стойност")));
        sgMain->SetCells(colUnion, 0, msg("sg_Caption_Union", QStringLiteral("Съюз")));
        sgMain->SetColWidths(colMark, 0);
        cbxField->Items()->Assign(SlFields);
        cbxOperator->Items()->Assign(SlOperators);
        cbxUnion->Items()->Assign(SlUnions);
    } catch (const std::exception &e) {
        TELException(errorText(e), "InitStrGrid");
    }
}

static void becomeChildWindow(TCustomForm *Form)
{
    TCustomForm *main = Application()->MainForm();
    // A window can become an MDI child just when the main form is an MDI form; without one, or
    // when Form is the main form itself, the style is left alone.
    if (main && main != Form && main->FormStyle() == fsMDIForm) Form->SetFormStyle(fsMDIChild);
}

// Shows one stored filter line in a row, turning stored codes into what the user reads;
// BuildResult does the reverse. When the field has no description, the caption stays blank and the
// value appears as stored.
void TfTableFilter::FillCellRowFromFilterLine(const Variant &Line, int Row)
{
    const int index = descrIndexOfFilter(element(Line, 0), true);
    sgMain->SetCells(colField, Row, descr(index, dcCaption));
    const QString op = element(Line, 1);
    // LIKE in any case is shown by its translated caption, since that is the text the operator
    // list contains.
    sgMain->SetCells(colOperator, Row,
                     op.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 ? SlOperators.value(0) : op);
    const QString type = descr(index, dcFieldType), value = element(Line, 2);
    if (type == QLatin1String("4"))
        sgMain->SetCells(colValue, Row, value == QLatin1String("1") ? msg("c_Yes", "Да") : msg("c_No", "Не"));
    else if (type == QLatin1String("1"))
        sgMain->SetCells(colValue, Row, descr(index, dcOptionCaption).split(u',').value(value.toInt()));
    else if (type == QLatin1String("7") || type == QLatin1String("9"))
        sgMain->SetCells(colValue, Row, shownDay(value));
    else
        sgMain->SetCells(colValue, Row, value);
    // Stored joiners can carry brackets, so they are reduced to the bare word before being
    // matched. Anything but AND or OR shows as no joiner.
    const QString joiner = joinerWord(element(Line, 3));
    sgMain->SetCells(colUnion, Row,
                     joiner == QLatin1String("AND")      ? SlUnions.value(1)
                         : joiner == QLatin1String("OR") ? SlUnions.value(2)
                                                         : QString());
}

// Loads a stored filter from Row on and leaves Row one past the last row filled, where applyPreset
// then continues. A Filter that is no array changes nothing.
void TfTableFilter::FillGridFromFilter(const Variant &Filter, int &Row)
{
    try {
        if (!VarIsArray(Filter)) return;
        const int low = VarArrayLowBound(Filter), high = VarArrayHighBound(Filter);
        for (int i = low; i <= high; ++i) {
            const Variant &line = Filter[i];
            QString field = element(line, 0), op = element(line, 1), value = element(line, 2),
                    joiner = element(line, 3);
            // The pairs and lists this window makes come back as the one row they were made from: an empty value
            // with its "is [not] null" partner, and the pieces of a "a|b|c" value.
            if (element(line, 4) == QLatin1String("(") && i < high) {
                const Variant &next = Filter[i + 1];
                const QString nextOp = element(next, 1).trimmed().toLower();
                // An empty value was saved as two lines, for example F = "" with OR and "(", then
                // F is null with AND and ")". They are shown as one row, F = with an empty value.
                if (value.isEmpty() && element(next, 0) == field && element(next, 4) == QLatin1String(")") &&
                    (nextOp == QLatin1String("is") || nextOp == QLatin1String("is not"))) {
                    // The first line's joiner is the one inside the brackets; the one leading to
                    // the next criterion sits on the closing line.
                    joiner = element(next, 3);
                    ++i;
                } else {
                    // Collects the following lines that share field and operator until the closing
                    // bracket. Lines for 5, 8 and 9 become the single value "5|8|9".
                    QStringList pieces{value};
                    int j = i + 1;
                    for (; j <= high; ++j) {
                        const Variant &piece = Filter[j];
                        if (element(piece, 0) != field || element(piece, 1) != op) break;
                        pieces << element(piece, 2);
                        if (element(piece, 4) == QLatin1String(")")) break;
                    }
                    // Folds just when a closing bracket was really reached. Otherwise i is left
                    // alone and the opening line and its followers are shown as separate rows, so
                    // nothing from the filter is dropped.
                    if (j <= high && element(Filter[j], 4) == QLatin1String(")") && pieces.size() > 1) {
                        value = pieces.join(u'|');
                        joiner = element(Filter[j], 3);
                        i = j;
                    }
                }
            }
            if (sgMain->RowCount() <= Row) sgMain->SetRowCount(Row + 1);
            // The folded values are wrapped as a plain four-element line, so a folded row goes
            // through the same caption and date handling as any other.
            FillCellRowFromFilterLine(
                Variant(TVariantArray{Variant(field), Variant(op), Variant(value), Variant(joiner)}), Row);
            // A field the descriptions name only case-insensitively still shows its caption.
            if (sgMain->Cells(colField, Row).isEmpty())
                sgMain->SetCells(colField, Row, descr(descrIndexOfFilter(field, false), dcCaption));
            const int index = descrIndexOfFilter(field, false);
            // In a security filter a relative date shows as the bare interval.
            const QString type = descr(index, dcFieldType);
            if (ReturnSecurityFilter && (type == QLatin1String("7") || type == QLatin1String("9")) &&
                value.startsWith(QLatin1String("<#Param(")) && value.endsWith(QLatin1String(")#>")) &&
                !value.startsWith(QLatin1String("<#Param(CURRENT_DATE"), Qt::CaseInsensitive))
                sgMain->SetCells(colValue, Row, value.mid(8, value.size() - 11));
            ++Row;
            sgMain->SetRowCount(Row + 1);
        }
        // Takes back the spare row that the loop adds after each line. Row is one past the last
        // data row and so equals the row count including the headings; an empty filter leaves Row
        // at 1, and the minimum of 2 keeps one blank row.
        sgMain->SetRowCount(qMax(2, Row));
    } catch (const std::exception &e) {
        TELException(errorText(e), "uTableFIlter.FillGridFromFilter");
    }
}

// Writes the criterion left in uTableFilter at Row, after the rows already loaded. Row is passed
// by reference because a range with both bounds takes two rows and moves it on by one.
void TfTableFilter::applyPreset(int &Row, bool AddRow)
{
    if (uTableFilter::FieldCaption.isEmpty()) return;
    QString lower, upper, op;
    PreparateFilterString(uTableFilter::fieldValue, lower, upper, op);
    // "*" stands for a contains search and is shown by the first entry of the operator list, as
    // the grid expects.
    if (op == QLatin1String("*")) op = SlOperators.value(0);
    // The preset must hold together with what is already there, so the row above is joined with
    // "and", replacing the joiner it had.
    if (Row > 1) sgMain->SetCells(colUnion, Row - 1, SlUnions.value(1));
    if (sgMain->RowCount() <= Row) sgMain->SetRowCount(Row + 1);
    sgMain->SetCells(colField, Row, uTableFilter::FieldCaption);
    // A range with lower bound 10 and upper bound 20 becomes the rows ">= 10" and "<= 20". With
    // one bound missing, the single remaining row is written at Row itself.
    if (op == QLatin1String("..")) {
        if (!lower.isEmpty()) {
            sgMain->SetCells(colOperator, Row, QStringLiteral(">="));
            sgMain->SetCells(colValue, Row, lower.trimmed());
            if (!upper.isEmpty()) {
                // The two bounds of a range hold together.
                sgMain->SetCells(colUnion, Row, SlUnions.value(1));
                ++Row;
                if (sgMain->RowCount() <= Row) sgMain->SetRowCount(Row + 1);
            }
        }
        if (!upper.isEmpty()) {
            sgMain->SetCells(colField, Row, uTableFilter::FieldCaption);
            sgMain->SetCells(colOperator, Row, QStringLiteral("<="));
            sgMain->SetCells(colValue, Row, upper.trimmed());
        }
    } else if (!lower.isEmpty() || !upper.isEmpty()) {
        sgMain->SetCells(colOperator, Row, op);
        // Outside a range the value is taken from upper, next to the operator found in the text.
        sgMain->SetCells(colValue, Row, upper);
    }
    if (AddRow && sgMain->RowCount() == Row) sgMain->SetRowCount(Row + 1);
}

void TfTableFilter::DoShowTableFilter()
{
    try {
        // Registered before showing, so the owner knows which window belongs in front of it while
        // the filter is being edited.
        if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(this);
        becomeChildWindow(this);
        // A security filter's values may be the session's placeholders, offered by the value box's menu.
        if (ReturnSecurityFilter) cbxValue->SetPopupMenu(pmValues);
        int row = 1;
        if (VarIsArray(lcPblFilter)) FillGridFromFilter(lcPblFilter, row);
        // Follows the loading of the stored filter, which has moved row past its last line; the
        // preset is therefore added to the filter and does not replace it.
        applyPreset(row, true);
        for (int r = 0; r < sgMain->RowCount(); ++r) sgMain->SetRowHeights(r, 22);
        sgMain->SelectCell(colField, 1);
        SetActiveControl(sgMain);
        // Fills the boxes below the grid from the selected row explicitly, so they match the
        // freshly loaded cells when the window appears.
        loadRowEditor();
        Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), "uTableFiler.DoShowTableFilter");
    }
}

// Variant for reports: first come fixed rows for the parameters and required fields in description
// order, then the other lines of the current filter. Fixed rows let the user change just the
// value. If the preparation fails, the owning screen is closed as well.
void TfTableFilter::DoShowReportFilter()
{
    try {
        // Selectors opened from the grid are given cdsLocal, so an empty dataset owned by the
        // window stands in when the caller set none.
        if (!cdsLocal) {
            cdsLocal = new TClientDataSet(this);
            cdsLocal->SetName(QStringLiteral("cdsLocal"));
        }
        if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(this);
        becomeChildWindow(this);
        pblFreezedRows = 0;
        int row = 1;
        // Turns a default value that is a session placeholder into the company, object, user or
        // time of this moment. Text that is not one of the five placeholders is returned as it is.
        auto resolve = [](const QString &Value) {
            if (Value == QLatin1String("<#CURRENTCOMPANY#>")) return LocalData.CompanyID;
            if (Value == QLatin1String("<#CURRENTBGROUP#>")) return LocalData.BGId;
            if (Value == QLatin1String("<#CURRENTUSER#>")) return LocalData.UserId;
            if (Value == QLatin1String("<#CURRENTDATE#>")) return FormatDateTime(QStringLiteral("dd.mm.yyyy"), Date());
            if (Value == QLatin1String("<#CURRENTDATETIME#>"))
                return FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), Now());
            return Value;
        };
        // Clears all five cells, because a row that already exists in the grid may still hold
        // older text, including a mandatory mark.
        auto newRow = [&]() {
            if (sgMain->RowCount() <= row) sgMain->SetRowCount(row + 1);
            for (int c = 0; c < 5; ++c) sgMain->SetCells(c, row, QString());
        };
        for (int i = 0; i < descrCount(); ++i) {
            const QString type = descr(i, dcFieldType);
            const bool required = descr(i, dcRequired) == QLatin1String("1");
            // Parameters get a row whether required or not. The mark, which blocks deletion, is
            // set just for the required ones.
            if (type == QLatin1String("8") || type == QLatin1String("9")) {
                newRow();
                sgMain->SetCells(colField, row, descr(i, dcCaption));
                sgMain->SetCells(colOperator, row, QStringLiteral("="));
                // The default comes first and is replaced by a value passed in lcPblParams under
                // the same field name. If the name occurs there more than once, the last one
                // stays.
                QString value = resolve(descr(i, dcDefaultValue));
                if (VarIsArray(lcPblParams))
                    for (int p = VarArrayLowBound(lcPblParams); p <= VarArrayHighBound(lcPblParams); ++p)
                        if (element(lcPblParams[p], 0) == descr(i, dcFieldName)) value = element(lcPblParams[p], 1);
                sgMain->SetCells(colValue, row, type == QLatin1String("9") ? shownDay(value) : value);
                if (required) sgMain->SetCells(colMark, row, QString::fromLatin1(kMandatoryMark));
            } else if (required) {
                newRow();
                sgMain->SetCells(colField, row, descr(i, dcCaption));
                sgMain->SetCells(colOperator, row, QStringLiteral("="));
                sgMain->SetCells(colMark, row, QString::fromLatin1(kMandatoryMark));
                // A required field takes operator and value from the first line of the current
                // filter that has its filter name; otherwise it stays "=" with an empty value.
                if (VarIsArray(lcPblFilter))
                    for (int f = VarArrayLowBound(lcPblFilter); f <= VarArrayHighBound(lcPblFilter); ++f)
                        if (element(lcPblFilter[f], 0) == filterName(i)) {
                            FillCellRowFromFilterLine(lcPblFilter[f], row);
                            break;
                        }
            } else {
                continue;
            }
            sgMain->SetCells(colUnion, row, SlUnions.value(1));
            // Rows 1 to pblFreezedRows are the fixed ones. With two parameters and one required
            // field it ends at 3, and free criteria start at row 4.
            ++pblFreezedRows;
            ++row;
        }
        if (VarIsArray(lcPblFilter))
            for (int f = VarArrayLowBound(lcPblFilter); f <= VarArrayHighBound(lcPblFilter); ++f) {
                const int index = descrIndexOfFilter(element(lcPblFilter[f], 0), true);
                // Fields without a description cannot be shown, and required ones already have
                // their fixed row, so a second row would put the same condition into the result
                // twice.
                if (index < 0 || descr(index, dcRequired) == QLatin1String("1")) continue;
                newRow();
                FillCellRowFromFilterLine(lcPblFilter[f], row);
                ++row;
            }
        sgMain->SetRowCount(qMax(row + 1, 2));
        // Runs before the fixed rows are saved below, since it may change the joiner of the last
        // fixed row.
        applyPreset(row, false);
        // The fixed rows' field, operator and joiner, for undoing a change typed into them.
        m_frozen.clear();
        for (int r = 1; r <= pblFreezedRows; ++r)
            m_frozen << QStringList{sgMain->Cells(colField, r), sgMain->Cells(colOperator, r),
                                    sgMain->Cells(colUnion, r)};
        for (int r = 0; r < sgMain->RowCount(); ++r) sgMain->SetRowHeights(r, 22);
        // Starts in the value column, the one cell the user can change in a fixed row.
        sgMain->SelectCell(colValue, 1);
        SetActiveControl(sgMain);
        loadRowEditor();
        Show();
    } catch (const std::exception &e) {
        TELException(errorText(e), "uTableFiler.DoShowReportFilter");
        // The owner is closed just when it is a form that supports IBaseIntf.
        if (auto *screen = dynamic_cast<TCustomForm *>(Owner()); screen && Supports<IBaseIntf>(screen)) screen->Close();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The row editor

TfTableFilter::TValueEditor TfTableFilter::sgMainGetEditorType(int ACol, int ARow)
{
    // Chooses the editor from the column and, for values, from the description of the field in
    // that row. Options and yes/no use a list, dates and selector fields a button, and a parameter
    // of type "8" has a button just when it has a selector description. An unknown or empty field
    // gets plain text entry. loadRowEditor and sgMainGetCellEditor both use this, so the boxes and
    // the cells behave alike.
    try {
        if (ARow < 1 || ARow >= sgMain->RowCount()) return veNone;
        if (ACol == colField || ACol == colOperator || ACol == colUnion) return veList;
        if (ACol != colValue) return veNone;
        const int index = descrIndexOfCaption(sgMain->Cells(colField, ARow));
        if (index < 0) return veEdit;
        const QString type = descr(index, dcFieldType);
        if (type == QLatin1String("1") || type == QLatin1String("4")) return veList;
        if (type == QLatin1String("7") || type == QLatin1String("9") || type == QLatin1String("2")) return veEditButton;
        if (type == QLatin1String("8") && !descr(index, dcSelectorDesc).isEmpty()) return veEditButton;
        return veEdit;
    } catch (const std::exception &e) {
        TELException(errorText(e), "uTableFilter.sgMainGetEditorType");
        return veEdit;
    }
}

void TfTableFilter::loadRowEditor(int Row)
{
    // A negative Row means the current one. sgMainSelectCell passes the row explicitly, because
    // the grid asks before the selection has moved.
    const int row = Row < 0 ? sgMain->Row() : Row;
    // Filling the boxes can raise their change events; while this is set, those handlers return at
    // once and do not write the loaded text back into the grid.
    m_loadingEditor = true;
    // In fixed rows the field, operator and joiner boxes are disabled, while the value box stays
    // usable.
    const bool fixed = row <= pblFreezedRows;
    // Text that is not in the list gives -1 and so no selection, which is also how an unknown
    // field is displayed.
    cbxField->SetItemIndex(int(SlFields.indexOf(sgMain->Cells(colField, row))));
    cbxField->SetEnabled(!fixed);
    cbxOperator->SetItemIndex(int(SlOperators.indexOf(sgMain->Cells(colOperator, row))));
    cbxOperator->SetEnabled(!fixed);
    cbxUnion->SetItemIndex(int(SlUnions.indexOf(sgMain->Cells(colUnion, row))));
    cbxUnion->SetEnabled(!fixed);
    const TValueEditor kind = sgMainGetEditorType(colValue, row);
    const QString value = sgMain->Cells(colValue, row);
    slTmp.clear();
    if (kind == veList) {
        const int index = descrIndexOfCaption(sgMain->Cells(colField, row));
        if (descr(index, dcFieldType) == QLatin1String("4"))
            slTmp << msg("c_Yes", QStringLiteral("Да")) << msg("c_No", QStringLiteral("Не"));
        else
            slTmp = descr(index, dcOptionCaption).split(u',');
        cbxValue->SetStyle(csDropDownList);
        cbxValue->Items()->Assign(slTmp);
        cbxValue->SetItemIndex(int(slTmp.indexOf(value)));
    } else {
        // The list left by the previous row must go before the text is set, as this row's value is
        // free text.
        cbxValue->SetStyle(csDropDown);
        cbxValue->Items()->Clear();
        cbxValue->SetText(value);
    }
    btnValue->SetVisible(kind == veEditButton);
    m_loadingEditor = false;
}

// Supplies the editor opened directly in a cell. The lists match those of the boxes below the
// grid, so both ways of editing offer the same choices.
void TfTableFilter::sgMainGetCellEditor(TObject *, int ACol, int ARow, TCellEditor &Editor)
{
    if (!sgMainCanEditCell(ACol, ARow)) {
        Editor.Kind = TCellEditorKind::None;
        return;
    }
    switch (sgMainGetEditorType(ACol, ARow)) {
    case veNone:
        Editor.Kind = TCellEditorKind::None;
        return;
    case veEdit:
        // Plain text entry needs no settings, so Editor keeps the state it was passed in.
        return;
    case veEditButton:
        Editor.Kind = TCellEditorKind::Ellipsis;
        return;
    case veList:
        break;
    }
    Editor.Kind = TCellEditorKind::PickList;
    // Restricts the cell to the listed texts. BuildResult turns captions back into stored values
    // by looking them up, so free text could not be translated.
    Editor.ListOnly = true;
    if (ACol == colField)
        Editor.Items = SlFields;
    else if (ACol == colOperator)
        Editor.Items = SlOperators;
    else if (ACol == colUnion)
        Editor.Items = SlUnions;
    else {
        const int index = descrIndexOfCaption(sgMain->Cells(colField, ARow));
        if (descr(index, dcFieldType) == QLatin1String("4"))
            Editor.Items << msg("c_Yes", QStringLiteral("Да")) << msg("c_No", QStringLiteral("Не"));
        else
            Editor.Items = descr(index, dcOptionCaption).split(u',');
    }
}

// The headings and the mark column cannot be edited, and fixed rows accept a change in the value
// column alone. The handlers that change a cell on the user's behalf rely on this check.
bool TfTableFilter::sgMainCanEditCell(int ACol, int ARow)
{
    if (ARow < 1 || ACol == colMark) return false;
    return ARow > pblFreezedRows || ACol == colValue;
}

// Common path for a user's change of a cell, whether typed, picked in a box, inserted from the
// placeholder menu or returned by a selector or the calendar. Out-of-range rows are ignored, which
// covers a row deleted while a selector was open.
void TfTableFilter::SetCellText(int ACol, int ARow, const QString &Value)
{
    if (ARow < 1 || ARow >= sgMain->RowCount()) return;
    if (!sgMainCanEditCell(ACol, ARow)) {
        // Nothing is written; reloading puts the grid's own text back into the box the user has
        // just changed.
        loadRowEditor();
        return;
    }
    // Writing the cell can raise the grid's own edit event. The flag makes sgMainSetEditText
    // ignore it, so the change is not applied a second time.
    m_applyingCell = true;
    sgMain->SetCells(ACol, ARow, Value);
    m_applyingCell = false;
    // A row typed after a complete row joins it with "and" unless a joiner was chosen.
    if (ARow > 2 && !sgMain->Cells(colField, ARow - 1).isEmpty() && !sgMain->Cells(colOperator, ARow - 1).isEmpty() &&
        !sgMain->Cells(colValue, ARow - 1).isEmpty() && sgMain->Cells(colUnion, ARow - 1).isEmpty())
        sgMain->SetCells(colUnion, ARow - 1, SlUnions.value(1));
    // Changing the field can change the kind of value editor, so the boxes are rebuilt when the
    // changed row is the one they show.
    if (ARow == sgMain->Row()) loadRowEditor();
}

void TfTableFilter::sgMainSetEditText(TObject *, int ACol, int ARow, const QString &Value)
{
    if (m_applyingCell) return;
    // m_frozen holds field, operator and joiner of each fixed row, with row 1 at position 0. The
    // saved text is written back under m_applyingCell so that the restoring does not call this
    // handler again.
    if (!sgMainCanEditCell(ACol, ARow)) {
        // A fixed row keeps its field, operator and joiner.
        const int slot = ACol == colField ? 0 : ACol == colOperator ? 1 : ACol == colUnion ? 2 : -1;
        m_applyingCell = true;
        if (slot >= 0 && ARow - 1 < m_frozen.size()) sgMain->SetCells(ACol, ARow, m_frozen[ARow - 1][slot]);
        m_applyingCell = false;
        return;
    }
    SetCellText(ACol, ARow, Value);
}

void TfTableFilter::sgMainSelectCell(TObject *, int, int ARow, bool &CanSelect)
{
    // The heading row is not a criterion, so selecting it is refused and the boxes keep their row.
    if (ARow < 1) {
        CanSelect = false;
        return;
    }
    loadRowEditor(ARow);
}

void TfTableFilter::cbxFieldChange(TObject *)
{
    if (m_loadingEditor) return;
    const int row = sgMain->Row();
    if (!sgMainCanEditCell(colField, row)) {
        loadRowEditor();
        return;
    }
    // Compared while the grid still holds the old field. A value entered for one field may be
    // meaningless for another type, such as a date under a yes/no field, so it is dropped when the
    // field really changes.
    if (sgMain->Cells(colField, row) != cbxField->Text()) sgMain->SetCells(colValue, row, QString());
    // A new criterion starts with equality; an operator already chosen survives a change of field.
    if (sgMain->Cells(colOperator, row).isEmpty() && !cbxField->Text().isEmpty())
        sgMain->SetCells(colOperator, row, QStringLiteral("="));
    SetCellText(colField, row, cbxField->Text());
    loadRowEditor();
}

void TfTableFilter::cbxOperatorChange(TObject *)
{
    if (!m_loadingEditor) SetCellText(colOperator, sgMain->Row(), cbxOperator->Text());
}

void TfTableFilter::cbxValueChange(TObject *)
{
    if (!m_loadingEditor) SetCellText(colValue, sgMain->Row(), cbxValue->Text());
}

void TfTableFilter::cbxUnionChange(TObject *)
{
    if (!m_loadingEditor) SetCellText(colUnion, sgMain->Row(), cbxUnion->Text());
}

// ---------------------------------------------------------------------------------------------------------------
// Rows

void TfTableFilter::AddRow()
{
    // The row count before growing is also the index of the new last row.
    const int last = sgMain->RowCount();
    sgMain->SetRowCount(last + 1);
    sgMain->SetRowHeights(last, 22);
    for (int c = 0; c < 5; ++c) sgMain->SetCells(c, last, QString());
    // Rows above without a joiner get "and", since a further criterion now follows them. Joiners
    // already chosen are kept.
    for (int r = 1; r < last; ++r)
        if (sgMain->Cells(colUnion, r).isEmpty()) sgMain->SetCells(colUnion, r, SlUnions.value(1));
    sgMain->SelectCell(colField, last);
    SetActiveControl(sgMain);
    loadRowEditor();
}

// Removes a row unless it carries the mandatory mark. EmptyJoinerAbove is true from the button and
// the menu and false from the Delete key; it matters just when the last row goes.
void TfTableFilter::DeleteRow(int ARow, bool EmptyJoinerAbove)
{
    if (ARow < 1 || ARow >= sgMain->RowCount()) return;
    if (sgMain->Cells(colMark, ARow) == QLatin1String(kMandatoryMark)) {
        MessageDlgEx(msg("err_CanNotDeleteNecessaryRow", QStringLiteral("Задължителен ред не може да бъде изтрит.")),
                     mtWarning, MsgButtons({mbOK}), 0);
        return;
    }
    // Once the last row is gone nothing follows the row above, so its joiner is emptied. Row 1 is
    // excluded because above it are the headings.
    if (EmptyJoinerAbove && ARow == sgMain->RowCount() - 1 && ARow != 1)
        sgMain->SetCells(colUnion, ARow - 1, QString());
    DeleteGridRoll(sgMain, ARow);
    // A parameter that is not required has a fixed row but no mark, so it can be deleted. Count
    // and saved texts must shrink together: deleting row 2 of 3 fixed rows leaves a count of 2 and
    // removes entry 1 of m_frozen, so row 2 again finds its own texts.
    if (ARow <= pblFreezedRows) {
        --pblFreezedRows;
        if (ARow - 1 < m_frozen.size()) m_frozen.removeAt(ARow - 1);
    }
    // Deleting the last row can leave the selection past the end, so it is moved to the new last
    // row before the boxes are loaded from it.
    if (sgMain->Row() >= sgMain->RowCount()) sgMain->SelectCell(sgMain->Col(), sgMain->RowCount() - 1);
    loadRowEditor();
}

void TfTableFilter::btnNewKriteriaClick(TObject *)
{
    AddRow();
}

void TfTableFilter::btnClearClick(TObject *)
{
    DeleteRow(sgMain->Row(), true);
}

void TfTableFilter::miDeleteRowClick(TObject *)
{
    DeleteRow(sgMain->Row(), true);
}

void TfTableFilter::miDeleteAllRowClick(TObject *)
{
    // Leaves the headings and one blank row. The fixed-row count and the saved texts are reset
    // with it; otherwise the blank row would still count as fixed and its field could not be
    // chosen.
    sgMain->SetRowCount(2);
    for (int c = 0; c < 5; ++c) sgMain->SetCells(c, 1, QString());
    pblFreezedRows = 0;
    m_frozen.clear();
    sgMain->SelectCell(colField, 1);
    loadRowEditor();
}

void TfTableFilter::sgMainRightClickCell(TObject *, int ACol, int ARow)
{
    try {
        // Session placeholders make sense just as values of a security filter; elsewhere the menu
        // for deleting rows opens.
        TPopupMenu *menu = ReturnSecurityFilter && ACol == colValue ? pmValues.get() : pmStrGrid.get();
        if (ARow >= 1) sgMain->SelectCell(ACol, ARow);
        const TPoint at = sgMain->ClientToScreen(TPoint{0, sgMain->Height() / 2});
        menu->Popup(at.X, at.Y);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfFilter.sgMainRightClickCell");
    }
}

// The four menu handlers take their text by position, so the order must follow them: company,
// business group, user, date. In a security filter the text is stored unresolved; in a list filter
// BuildResult turns the date placeholder into a real day.
static const char *const kPlaceholders[] = {"<#Param(COMPANY_ID)#>", "<#Param(BUSINESSGROUP_ID)#>",
                                            "<#Param(USER_ID)#>", "<#Param(CURRENT_DATE)#>"};

void TfTableFilter::miCurrCompanyClick(TObject *)
{
    SetCellText(colValue, sgMain->Row(), QString::fromLatin1(kPlaceholders[0]));
}
void TfTableFilter::miCurrBGClick(TObject *)
{
    SetCellText(colValue, sgMain->Row(), QString::fromLatin1(kPlaceholders[1]));
}
void TfTableFilter::miCurrUserClick(TObject *)
{
    SetCellText(colValue, sgMain->Row(), QString::fromLatin1(kPlaceholders[2]));
}
void TfTableFilter::miCurrDateClick(TObject *)
{
    SetCellText(colValue, sgMain->Row(), QString::fromLatin1(kPlaceholders[3]));
}

// ---------------------------------------------------------------------------------------------------------------
// Selectors and the calendar

void TfTableFilter::freeSelectors()
{
    // The map is emptied before its selectors are deleted, so it holds no dangling pointers while
    // their destructors run.
    const QList<TSelector *> selectors = SlSelectors.values();
    SlSelectors.clear();
    qDeleteAll(selectors);
}

void TfTableFilter::sgMainEllipsClick(TObject *, int ACol, int ARow)
{
    // Also reached from the button beside the value box and from Alt+Down, so column, row and
    // field are checked here. A field whose type has neither selector nor calendar does nothing.
    if (ACol != colValue || ARow < 1 || ARow >= sgMain->RowCount()) return;
    const int index = descrIndexOfCaption(sgMain->Cells(colField, ARow));
    if (index < 0) return;
    const QString type = descr(index, dcFieldType), name = descr(index, dcFieldName);
    if (type == QLatin1String("2") || (type == QLatin1String("8") && !descr(index, dcSelectorDesc).isEmpty())) {
        // One selector is kept per field name and reused when the same field is opened again;
        // freeSelectors deletes them with the window.
        TSelector *selector = SlSelectors.value(name);
        if (!selector) {
            selector = new TSelector(this, nullptr, descr(index, dcSelectorDesc), cdsLocal);
            RemoveSelectorFilterLinesWithFieldRels(selector);
            SlSelectors.insert(name, selector);
        }
        // The choice comes back later through ProcessSelectedRecords, when another row may be
        // current, so the row is noted now.
        m_selectorRow = ARow;
        selector->Execute(this);
    } else if (type == QLatin1String("7") || type == QLatin1String("9")) {
        // One calendar is open at a time. The old one is closed first, because m_dateRow is about
        // to point to another row.
        if (TCustomForm *open = m_dateSelector.get()) open->Close();
        auto *picker = New<TfDateSelectorForm>(this, btnValue.get(), false);
        m_dateSelector = picker;
        m_dateRow = ARow;
        // The date already in the cell is the starting day when it can be read as eight
        // characters: "20240305" is cut into 2024, 03 and 05. An empty or unreadable cell starts
        // at today.
        const QString typed = GenerateDate(sgMain->Cells(colValue, ARow), true);
        TDateTime start = Date();
        if (typed.size() == 8)
            TryEncodeDate(typed.left(4).toInt(), typed.mid(4, 2).toInt(), typed.right(2).toInt(), start);
        picker->Calendar->SetDate(start);
        // Screen coordinates of the value box's lower left corner, so the calendar opens directly
        // beneath it.
        const TPoint under = cbxValue->ClientToScreen(TPoint{0, cbxValue->Height()});
        picker->SetLeft(under.X);
        picker->SetTop(under.Y);
        picker->OnDateChosen = TNotifyEvent(this, &TfTableFilter::DateChosen);
        picker->Show();
    }
}

TfDateSelectorForm *TfTableFilter::DateSelector() const
{
    // Null when no calendar is open.
    return dynamic_cast<TfDateSelectorForm *>(m_dateSelector.get());
}

void TfTableFilter::DateChosen(TObject *Sender)
{
    auto *picker = dynamic_cast<TfDateSelectorForm *>(Sender);
    // The row may have been deleted while the calendar was open; the chosen day is then dropped.
    if (!picker || m_dateRow < 1 || m_dateRow >= sgMain->RowCount()) return;
    SetCellText(colValue, m_dateRow, FormatDateTime(QStringLiteral("dd/mm/yyyy"), picker->Calendar->Date()));
}

void TfTableFilter::btnValueClick(TObject *)
{
    sgMainEllipsClick(sgMain, colValue, sgMain->Row());
}

// Receives the records chosen in a selector and joins their values with "|" in the row it was
// opened for; BuildResult later splits them into separate conditions. Returns false when that row
// no longer exists or its field has no selector with items.
bool TfTableFilter::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    try {
        SellectedBuf.clear();
        const int row = m_selectorRow;
        if (row < 1 || row >= sgMain->RowCount()) return false;
        const int index = descrIndexOfCaption(sgMain->Cells(colField, row));
        const QString name = descr(index, dcFieldName).trimmed();
        TSelector *selector = SlSelectors.value(descr(index, dcFieldName));
        if (!selector || selector->items.isEmpty()) return false;
        // The two comma lists run in parallel: the source field at a position fills the target at
        // the same position. With sources "Id,Name" and targets "Client_Id,Client_Name", a row for
        // Client_Id takes the Id of each record, so records 5 and 8 give "5|8".
        const QStringList sources = selector->items.first().SrcFields.split(u',');
        const QStringList targets = selector->items.first().TrgFields.split(u',');
        QStringList values;
        for (const TRecordLine &record : inSelectedRecords)
            for (const TFieldSet &set : record) {
                const qsizetype at = sources.indexOf(set.FieldName);
                if (at >= 0 && targets.value(at).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                    values << VarToStr(set.FieldValue);
            }
        // Goes through SetCellText so the joiner above and the edit boxes are updated as for typed
        // text. An empty choice empties the value.
        SetCellText(colValue, row, values.join(u'|'));
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "fTableFilter.ProcessSelectedRecords");
        return false;
    }
}

void TfTableFilter::SetActiveSelector(TCustomForm *ActiveSelector)
{
    // Remembers the window opened on top of this one; FormActivate brings it to the front.
    ActiveSelectorForm = ActiveSelector;
}

// ---------------------------------------------------------------------------------------------------------------
// The result

bool TfTableFilter::convertValue(const QString &FieldName, const QString &Caption, const QString &Raw, QString &Out)
{
    // The raw text is the answer for fields that need no conversion: unknown to the dataset, of a
    // text type, empty, or holding a placeholder that has to reach its reader unchanged.
    Out = Raw;
    const auto type = FldList.constFind(FieldName.toUpper());
    if (type == FldList.constEnd() || Raw.isEmpty() || Raw.contains(QLatin1String("<#"))) return true;
    const TFieldType t = type.value();
    if (t == TFieldType::ftString || t == TFieldType::ftWideString || t == TFieldType::ftUnknown) return true;
    // Each piece of a list on its own; the routine's message is shown with the row's field.
    QString refusal;
    // The conversion reports errors through a shared callback. It is replaced for the loop so the
    // text can be shown with the field's caption, and put back before this method shows its own
    // message.
    auto &deps = FilterListsDeps();
    const auto show = deps.ShowMessage;
    deps.ShowMessage = [&refusal](const QString &text) { refusal = text; };
    QStringList pieces = Raw.split(u'|');
    bool ok = true;
    for (QString &piece : pieces) {
        if (piece.trimmed().isEmpty()) continue;
        Variant values, low;
        // A piece must give exactly one value. Input that expands to several is refused here,
        // since "|" is the one way to list values in a cell.
        if (!ConvertFldValues(t, QString(), piece.trimmed(), values, low) || elementCount(values) != 1) {
            ok = false;
            break;
        }
        piece = element(values[VarArrayLowBound(values)], 0);
    }
    deps.ShowMessage = show;
    if (!ok) {
        // Used when the conversion failed without giving a message, so the user still sees a
        // reason.
        if (refusal.isEmpty()) refusal = msg("err_TblFilterValue", QStringLiteral("Невалидна стойност"));
        MessageDlgEx(Caption + " - " + refusal.trimmed(), mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    Out = pieces.join(u'|');
    return true;
}

// Turns the rows into filter lines and parameter pairs. Reading ends at the first row with an
// empty field, so rows below a gap do not take part. On false the user has been told why and
// neither output has been assigned.
bool TfTableFilter::BuildResult(Variant &Filter, Variant &Params)
{
    TVariantArray filter, params;
    const QString like = SlOperators.value(0), yes = msg("c_Yes", QStringLiteral("Да"));
    for (int row = 1; row < sgMain->RowCount() && !sgMain->Cells(colField, row).isEmpty(); ++row) {
        int fieldIndex = -1;
        if (!ValidateFilterRow(sgMain, OleFieldDescr, row, fieldIndex)) return false;
        // A joiner counts just when the next row has an operator; one left on a row followed by a
        // blank row is ignored.
        const QString nextOp = row + 1 < sgMain->RowCount() ? sgMain->Cells(colOperator, row + 1).trimmed() : QString();
        const QString cellJoiner = sgMain->Cells(colUnion, row);
        const QString joiner = nextOp.isEmpty()                        ? QString()
            : cellJoiner == SlUnions.value(2) && !cellJoiner.isEmpty() ? QStringLiteral("OR")
            : cellJoiner == SlUnions.value(1) && !cellJoiner.isEmpty() ? QStringLiteral("AND")
                                                                       : QString();
        const QString cellOp = sgMain->Cells(colOperator, row);
        // The like caption, and "%" (a filter loaded with it), are the server's LIKE.
        const QString op = cellOp == like || cellOp == QLatin1String("%") ? QStringLiteral("LIKE") : cellOp;
        // Searches all descriptions without stopping, so two descriptions that share a caption
        // each add their entry.
        for (int i = 0; i < descrCount(); ++i) {
            if (descr(i, dcCaption) != sgMain->Cells(colField, row)) continue;
            const QString type = descr(i, dcFieldType), name = descr(i, dcFieldName),
                          cell = sgMain->Cells(colValue, row);
            QString value;
            // Captions become stored values again, the reverse of FillCellRowFromFilterLine: with
            // "New,Open,Closed" the cell "Closed" gives "2", and the yes caption gives "1".
            if (type == QLatin1String("1"))
                value = QString::number(descr(i, dcOptionCaption).split(u',').indexOf(cell));
            else if (type == QLatin1String("4"))
                value = cell == yes ? QStringLiteral("1") : QStringLiteral("0");
            else if (type == QLatin1String("7") || type == QLatin1String("9"))
                value = cell.trimmed();   // a date (or, in a security filter, a relative interval) below
            else if (!convertValue(name, descr(i, dcCaption), cell, value))
                return false;
            const bool dateKind = type == QLatin1String("7") || type == QLatin1String("9");
            // Returns false itself, so that a caller can show the message and leave BuildResult in
            // one statement.
            const auto badDate = [&] {
                MessageDlgEx(descr(i, dcCaption) + " - " +
                                 msg("err_NotValidDate", QStringLiteral("Грешно въведена дата")),
                             mtError, MsgButtons({mbOK}), 0);
                return false;
            };
            if (dateKind && !ReturnSecurityFilter && value.contains(QLatin1String("<#"))) {
                // A list's own filter goes to the server now: a placeholder (today, a relative interval) becomes
                // its date, and one that gives no date is refused rather than sent as text.
                const bool whole = value.startsWith(QLatin1String("<#Param(")) && value.endsWith(QLatin1String(")#>"));
                const QString date = whole ? ConvertSimleParamFilterValues(value) : QString();
                TDateTime day;
                // Eight digits are not enough, they must also form a real day: "20240231" is
                // refused.
                if (date.size() != 8 || !std::all_of(date.begin(), date.end(), [](QChar c) { return c.isDigit(); }) ||
                    !TryEncodeDate(date.left(4).toInt(), date.mid(4, 2).toInt(), date.right(2).toInt(), day))
                    return badDate();
                value = date;
            } else if (dateKind && !value.isEmpty() &&
                       !(type == QLatin1String("7") && value.contains(QLatin1String("<#Param(CURRENT_DATE")))) {
                QString intervalDate;
                // In a security filter a relative interval is stored unresolved inside "<#Param("
                // and ")#>", so it is not tied to today's date. A result of 0 marks text accepted
                // as an interval; other text is tried as an ordinary date.
                if (ReturnSecurityFilter && GenerateIntervalData(value, intervalDate) == 0) {
                    value = QStringLiteral("<#Param(") + value + QStringLiteral(")#>");
                } else if (!value.contains(QLatin1String("<#"))) {
                    // An absolute date is stored in the form GenerateDate returns, whatever way it
                    // was typed. An empty result means the text is no date.
                    const QString date = GenerateDate(value, true);
                    if (date.isEmpty()) return badDate();
                    value = date;
                }
            }
            // Parameters leave as name and value alone; the operator and joiner shown in their
            // rows are not passed on.
            if (type == QLatin1String("8") || type == QLatin1String("9")) {
                params.append(Variant(TVariantArray{Variant(name), Variant(value)}));
                continue;
            }
            const QString field = filterName(i);
            // An empty value must also cover null, which a comparison with an empty text does not
            // match. "=" becomes (F = "" or F is null); any other operator becomes (F op "" and F
            // is not null). The row's own joiner goes on the closing line.
            if (value.isEmpty()) {
                if (op == QLatin1String("=")) {
                    filter << entry(field, op, QString(), QStringLiteral("OR"), QStringLiteral("("))
                           << entry(field, QStringLiteral("is"), QStringLiteral("null"), joiner, QStringLiteral(")"));
                } else {
                    filter << entry(field, op, QString(), QStringLiteral("AND"), QStringLiteral("("))
                           << entry(field, QStringLiteral("is not"), QStringLiteral("null"), joiner,
                                    QStringLiteral(")"));
                }
            } else if (value.contains(u'|')) {
                // A trailing "|" would add an empty condition, so "5|8|" is read as "5|8".
                QString list = value.trimmed();
                while (list.endsWith(u'|')) list.chop(1);
                const QStringList pieces = list.split(u'|');
                if (pieces.size() == 1) {
                    filter << entry(field, op, pieces.first(), joiner);
                } else {
                    // The pieces are joined with OR inside one bracket: "5|8|9" gives F op 5 OR
                    // with "(", F op 8 OR, and F op 9 with ")" and the row's joiner.
                    // FillGridFromFilter recognises this shape and shows one row again, so both
                    // must change together.
                    for (int p = 0; p < pieces.size(); ++p)
                        filter << (p == 0 ? entry(field, op, pieces[p], QStringLiteral("OR"), QStringLiteral("("))
                                       : p + 1 < pieces.size()
                                       ? entry(field, op, pieces[p], QStringLiteral("OR"))
                                       : entry(field, op, pieces[p], joiner, QStringLiteral(")")));
                }
            } else {
                filter << entry(field, op, value, joiner);
            }
        }
    }
    // A last entry never carries a joiner: nothing follows it.
    if (!filter.isEmpty()) {
        // The last filter line can still have a joiner when the rows after it were parameters,
        // which add no line. Its elements are taken out, the fourth is emptied and the line is
        // stored back.
        TVariantArray last = filter.last().Elements();
        last[3] = Variant(QString());
        filter.last() = Variant(last);
    }
    // No criteria is passed as Null and not as an empty array, which the loading code above treats
    // as nothing to show.
    Filter = filter.isEmpty() ? Variant::Null() : Variant(filter);
    Params = params.isEmpty() ? Variant::Null() : Variant(params);
    return true;
}

void TfTableFilter::btnOkClick(TObject *)
{
    try {
        Variant filter, params;
        // A rejected row leaves the window open with the input intact.
        if (!BuildResult(filter, params)) return;
        if (auto *owner = Supports<IBaseIntf>(Owner())) {
            // While the list loads with the values and comes in front, this window, about to close, is no longer
            // the list's selector: brought in front by the list's activation it would take the activation back, and
            // the two windows would hand it to each other without end.
            owner->SetActiveSelector(nullptr);
            // A security filter is handed over by itself; an ordinary one goes together with the
            // report parameters.
            if (ReturnSecurityFilter)
                owner->SetSecurityFilter(filter);
            else
                owner->SetPblFilter(filter, params, false);
            // A list that waits for its values and did not load with them (the server refused the filter, which
            // the list has said) keeps the window and the user's rows for another try.
            if (auto *screen = dynamic_cast<TCustomForm *>(Owner());
                pblOwnerWaits && screen && !screen->Destroying() && !screen->Visible()) {
                // The window stays, so it becomes the owner's selector again after having been
                // detached above.
                owner->SetActiveSelector(this);
                return;
            }
        }
    } catch (const std::exception &e) {
        // An unexpected failure is logged and the window then closes, in contrast to refused
        // input, which returns earlier.
        TELException(errorText(e), "uTableFilter.btnOkClick");
    }
    Close();
}

void TfTableFilter::btnOkKeyDown(TObject *Sender, Word &Key, TShiftState)
{
    if (Key != VK_RETURN) return;
    // Marks the key as handled so that Return does not act a second time after the filter has been
    // applied.
    Key = 0;
    btnOkClick(Sender);
}

// ---------------------------------------------------------------------------------------------------------------
// Life and keys

void TfTableFilter::FormCreate(TObject *)
{
    ReturnSecurityFilter = false;
    pblFreezedRows = 0;
    // Also serves as the help context and topic in acHelpExecute.
    pblForm_Id = 2690;
    Id = CreateUniqueID();
    // Read by FormShow, which adds the window to the main form's list just when this is set.
    pblAddToadvActiveWinTab = true;
}

void TfTableFilter::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    if (pblAddToadvActiveWinTab)
        if (IMainFormIntf *main = mainForm()) main->AddMdiChildInTV(this);
}

void TfTableFilter::FormActivate(TObject *)
{
    // While a selector opened from here is on top, activating this window hands the front place to
    // it.
    if (ActiveSelectorForm) ActiveSelectorForm->BringToFront();
}

// Undoes what showing the window set up: the calendar, the owner's selector, the entry in the main
// form and the preset criterion. An owner already being destroyed is not called.
void TfTableFilter::FormClose(TObject *, TCloseAction &Action)
{
    if (TCustomForm *picker = m_dateSelector.get()) picker->Close();
    if (Owner() && !Owner()->Destroying())
        if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(nullptr);
    if (IMainFormIntf *main = mainForm()) main->DeleteMdiChildFromTV(this);
    uTableFilter::FieldCaption.clear();
    uTableFilter::fieldValue.clear();
    // A screen that waited for its run-time values and did not get a filter that loads it goes too.
    if (pblOwnerWaits)
        if (auto *screen = dynamic_cast<TCustomForm *>(Owner()); screen && !screen->Destroying() && !screen->Visible())
            screen->Close();
    FldList.clear();
    // The window deletes itself after closing, so pointers to it are invalid from then on.
    Action = caFree;
}

void TfTableFilter::FormDestroy(TObject *)
{
    // Covers a window destroyed without being closed, for example together with its owner. After a
    // normal close this repeats the removal done in FormClose.
    if (IMainFormIntf *main = mainForm()) main->DeleteMdiChildFromTV(this);
}

// Keys reach the form before the focused control because the declaration sets KeyPreview. A key
// that is acted on is set to 0 so the control does not handle it too.
void TfTableFilter::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    TWinControl *active = ActiveControl();
    const bool onGrid = active == sgMain.get();
    if (Key == VK_ESCAPE) {
        Key = 0;
        Close();
    } else if (Key == VK_DOWN && (Shift & ssAlt)) {
        // Alt+Down opens the selector or calendar of the current row, either from the value cell
        // or from the value box and its button.
        if (onGrid ? sgMain->Col() == colValue : active == cbxValue.get() || active == btnValue.get()) {
            Key = 0;
            sgMainEllipsClick(sgMain, colValue, sgMain->Row());
        }
    } else if (Key == VK_DOWN && !Shift) {
        // Down on the last row has nowhere to go, so it starts a new criterion; on other rows the
        // key is left to the grid.
        if (onGrid && sgMain->Row() == sgMain->RowCount() - 1) {
            Key = 0;
            const int row = sgMain->Row();
            if (sgMain->Cells(colUnion, row).isEmpty() && row > pblFreezedRows)
                sgMain->SetCells(colUnion, row, SlUnions.value(1));
            AddRow();
        } else if (dynamic_cast<TButton *>(active)) {
            Key = 0;
            // From a button, Down returns to the grid.
            SetActiveControl(sgMain);
        }
    } else if (Key == VK_DELETE && !Shift && onGrid && sgMain->RowCount() > 2) {
        Key = 0;
        // Reached just when more than one data row exists, so the Delete key cannot remove the
        // last remaining one. The joiner above is kept, unlike with the button.
        DeleteRow(sgMain->Row(), false);
    } else if (Key == VK_RETURN && onGrid) {
        Key = 0;
        // Return in the grid moves to the OK button, and a second Return there applies the filter
        // through btnOkKeyDown.
        SetActiveControl(btnOk);
    }
}

void TfTableFilter::btnHelpClick(TObject *Sender)
{
    acHelpExecute(Sender);
}

void TfTableFilter::acHelpExecute(TObject *)
{
    // The form's help context is set to the same number as the topic shown, so both point to one
    // page.
    SetHelpContext(pblForm_Id);
    ShowHelpTopic(pblForm_Id, QStringLiteral("TfTableFilter.acHelpExecute"));
}
