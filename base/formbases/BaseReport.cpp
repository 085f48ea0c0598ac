/*
 * Runs a report screen: it finds the report's catalogue row, asks for a filter and parameters,
 * reads the result and shows totals in the grid's footer. DoShowForm loads the field descriptions
 * first, then opens the dataset directly, applies the filter it was given, or opens the filter
 * window. SetPblFilter merges and checks the parameters, loads the kept footer functions, has the
 * base read the rows and shows a form that is still hidden. Footer functions live twice, as
 * "field=formula" lines in slAggregates and as dataset aggregates named "agg" plus the field, so a
 * change must reach both.
 */
#include "base/formbases/BaseReport.h"

#include "base/connection/DataModule.h"
#include "base/connection/SessionState.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uTableFilter.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/GridRoutines.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDate>

using namespace base_helpers;

// The report's own components and bindings over the browse base's.
static const TScreenDeclaration ReportDeclaration(
    typeid(TfBrReport), R"~(
set self Caption="Report"
object btnFormula: TAdvGlowButton in pButtons Caption="Функции" Align=alLeft Width=90
on btnFormula.OnClick btnFormulaClick
object PageControl1: TPageControl in pGlobalHolder Align=alTop Height=96
tab PageControl1 tsReportInfo "Информация"
object pInfo: TPanel in tsReportInfo Align=alClient
object imgPic: TImage in pInfo Align=alLeft Width=36
object mInfo: TMemo in pInfo Align=alClient ReadOnly=true Text="Информация"
tab PageControl1 tsReportFilters "Филтри"
object pFilter: TPanel in tsReportFilters Align=alClient
object Image1: TImage in pFilter Align=alLeft Width=36
object mFilter: TMemo in pFilter Align=alClient ReadOnly=true
set PageControl1 ActivePage=tsReportInfo
object acAggFunction2: TAction in AcListBase Caption="Функция..."
object acRemoveFunc2: TAction in AcListBase Caption="Махни израза"
object acRemoveAllFunc2: TAction in AcListBase Caption="Махни всички изрази"
on acAggFunction2.OnExecute acAggFunction2Execute
on acRemoveFunc2.OnExecute acRemoveFunc2Execute
on acRemoveAllFunc2.OnExecute acRemoveAllFunc2Execute
set acAggFunction Visible=false
set acRemoveFunc Visible=false
set acRemoveAllFunc Visible=false
set miAggFunction Visible=false
set miRemoveFunc Visible=false
set miRemoveAllFunc Visible=false
object miReportSeparator: TMenuItem in pupGrid Caption="-" Visible=false
object miAggFunction2: TMenuItem in pupGrid Action=acAggFunction2
object miRemoveFunc2: TMenuItem in pupGrid Action=acRemoveFunc2
object miRemoveAllFunc2: TMenuItem in pupGrid Action=acRemoveAllFunc2
on pupGrid.OnPopup pupGridPopup
on pmFuncs.OnPopup pmAggregatesPopup
on acFieldFilter.OnExecute acTableFilterExecute
on acTableFilter.OnExecute acTableFilterExecute
)~",
    {SCREEN_HANDLER(TfBrReport, acRemoveFilterExecute), SCREEN_HANDLER(TfBrReport, dbgMasterUpdateFooter),
     SCREEN_HANDLER(TfBrReport, FormCreate), SCREEN_HANDLER(TfBrReport, cdsMasterAfterOpen),
     SCREEN_HANDLER(TfBrReport, FormShow), SCREEN_HANDLER(TfBrReport, acTableFilterExecute),
     SCREEN_HANDLER(TfBrReport, pupGridPopup), SCREEN_HANDLER(TfBrReport, pmAggregatesPopup),
     SCREEN_HANDLER(TfBrReport, acAggFunction2Execute), SCREEN_HANDLER(TfBrReport, acRemoveFunc2Execute),
     SCREEN_HANDLER(TfBrReport, acRemoveAllFunc2Execute), SCREEN_HANDLER(TfBrReport, btnFormulaClick)});

namespace {
// Footer text of a column that has a function but no value to show. A column whose function was
// removed gets an empty string instead, so the two cases look different.
const QString kNull = QStringLiteral("|-|");

// Element i of a row (array), as text; empty past its end.
QString item(const Variant &row, int i)
{
    // The index counts from the row's low bound, whatever that bound is. In a row of three
    // elements i = 2 is the last one, and i = 3 gives an empty text, so short rows can be read
    // without a check by the caller. A value that is no array gives an empty text too.
    if (!VarIsArray(row) || i > VarArrayHighBound(row) - VarArrayLowBound(row)) return QString();
    return VarToStr(row[VarArrayLowBound(row) + i]);
}

// A day as the server keeps it ("yyyymmdd") as the user reads it ("dd.mm.yyyy"); any other text as it is.
QString shownDay(const QString &text)
{
    // The length is tested first, so only an eight-character text is tried as a date. "20240315"
    // becomes "15.03.2024", while "20241301" has no month 13 and comes back unchanged.
    const QDate day = text.size() == 8 ? QDate::fromString(text, QStringLiteral("yyyyMMdd")) : QDate();
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : text;
}

// Turns a variant list into one that can be looped over without care for its bounds. Null or any
// other value that is no array gives an empty list, so callers need no test of their own.
QList<Variant> rowsOf(const Variant &list)
{
    QList<Variant> rows;
    if (!VarIsArray(list)) return rows;
    for (int i = list.LowBound(); i <= list.HighBound(); ++i) rows.append(list[i]);
    return rows;
}

// A missing dataset or an unknown name is quietly accepted, which lets callers drop an aggregate
// before creating it without asking whether it exists.
void dropAggregate(TClientDataSet *ds, const QString &name)
{
    if (!ds) return;
    if (TAggregate *agg = ds->Aggregates().Find(name)) ds->Aggregates().Remove(agg);
}

// Decides which columns dbgMasterDrawDataCell formats as numbers. The field must not be null,
// since its type is read at once.
bool isNumberField(const TField *f)
{
    switch (f->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

// A date parameter's value as "yyyymmdd": already so, or a date the user's way of typing reads; empty for none.
QString dateParam(const Variant &value)
{
    // The two mask languages differ: FormatDateTime takes "mm" as the month, while Qt's masks need
    // "MM" for it because "mm" means minutes there.
    if (VarType(value) == varDate) return FormatDateTime(QStringLiteral("yyyymmdd"), VarToDateTime(value));
    const QString text = VarToStr(value).trimmed();
    if (text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid()) return text;
    // Text that GenerateDate refuses with an exception ends as an empty result, the same as text
    // it turns into something other than a valid eight-digit day. CheckReportParams takes that
    // empty result as "not a date".
    try {
        const QString day = GenerateDate(text, true);
        if (day.size() == 8 && QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid()) return day;
    } catch (const std::exception &) {}
    return QString();
}
}   // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creation and preparing

void TfBrReport::FormCreate(TObject *Sender)
{
    // The base goes first, then the list of footer functions is created if there is none yet. The
    // other methods test slAggregates for null and do nothing with footers until it exists.
    TfBaseBrowse::FormCreate(Sender);
    if (!slAggregates) slAggregates = new TStringList;
    // A report reads its whole result at once, so the footer functions cover every row.
    if (auto *master = dynamic_cast<TClientDataSet *>(cdsMaster.get())) master->SetPacketRecords(-1);
    if (PageControl1 && tsReportInfo) PageControl1->SetActivePage(tsReportInfo);
}

void TfBrReport::FormShow(TObject *Sender)
{
    TfBaseBrowse::FormShow(Sender);
    SetSelectorFieldsProp(nullptr);
    // Set after the base's FormShow, so this value stands whatever the base chose for the grid.
    if (dbgMaster) dbgMaster->SetReadOnly(false);
}

void TfBrReport::CustomUpdateActionState()
{
    TfBaseBrowse::CustomUpdateActionState();
    // Must follow the base's update, which could otherwise enable the action again.
    if (acRemoveFilter) acRemoveFilter->SetEnabled(false);
}

// Returns 2 when the form is not registered and 0 in the other cases. An error also ends in 0: the
// handler at the end logs it, shows it and closes the form, so the result does not tell the caller
// whether the report ran.
TModalResult TfBrReport::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                    const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                    const TDefaultValues &DefValues, const Variant &Params)
{
    THourGlass wait;
    try {
        pblForm_Id = Form_Id;
        if (!pblFormRights.ReadRight)
            throw Exception(
                RightMessage("err_ReadNotAllowed", QStringLiteral("Нямате право да разглеждате екран %s.")));
        // Parameters, filter and restriction are taken over only when they are arrays. A Null
        // argument leaves what the form already holds.
        if (VarIsArray(Params)) pblParams = Params;
        if (VarIsArray(Filter)) pblFilter = Filter;
        pblShowOption = ShowOption;
        pblSelectedRecords = SelectedRecords;
        pblDefaultValues = DefValues;
        if (VarIsArray(RestrictFilter)) pblRestrictFilter = RestrictFilter;
        // Comes after the passed restriction is stored, so the security filter of the user's
        // rights is combined with it and not overwritten by it.
        pblRestrictFilter = GetAllFilter(pblRestrictFilter, pblFormRights.SecurityFilter);

        TFormData *entry = nullptr;
        if (DM && DM->Gl_FormData) {
            const int at = DM->Gl_FormData->IndexOf(QString::number(Form_Id));
            if (at >= 0) entry = static_cast<TFormData *>(DM->Gl_FormData->Objects(at));
        }
        // The form is not in the catalogue list held by DM, so its description is read from the
        // server and added there under the form's id. The columns are taken by position, with
        // column 3 left out, and the last one counts as true only when it is "1". A change in the
        // order of the server's columns would put values into the wrong members.
        if (!entry) {
            Variant descr;
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (!server || server->GetFormsDescription(QString::number(Form_Id), 0, descr) < 1 || !VarIsArray(descr)) {
                MessageDlgEx(
                    messageText("err_NoRegisteredForm", QStringLiteral("Формата не е регистрирана в базата данни")),
                    mtError, MsgButtons({mbOK}), 0);
                return 2;
            }
            const Variant row = descr[descr.LowBound()];
            entry = AddFormData(QString::number(Form_Id),
                                TFormData(item(row, 0), item(row, 1), item(row, 2), item(row, 4).toInt(), item(row, 5),
                                          item(row, 6), item(row, 7).toInt(), item(row, 8), item(row, 9), item(row, 10),
                                          item(row, 11) == QLatin1String("1")));
        }
        if (!entry) throw Exception(QStringLiteral("Екран %1 не е в каталога.").arg(Form_Id));
        LoadColorOptionsFromXML(prtColorOptions, entry->LineColors);
        prtSingleColorApply = entry->SingleColorApply;
        prtFormCaption = entry->Caption;
        prtCaptionFields = entry->CaptionFields;
        SetCaption(prtFormCaption);
        SetFormCaption(prtFormCaption, prtCaptionFields);

        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server || pblUsedCDS.isEmpty()) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // Field descriptions have to be in place before the branches below: the filter window is
        // built from them, CheckReportParams finds the parameters in them and DescribeFilter takes
        // its captions from them.
        Variant fields;
        server->GetFieldsDescription(pblForm_Id, 0, fields);
        pblUsedCDS[0].vFieldsDescr = fields;

        Variant comment;
        const Variant where = VarArrayOf(
            {FilterRow(QStringLiteral("Form_Id"), QStringLiteral("="), Variant(Form_Id), QStringLiteral("AND")),
             FilterRow(QStringLiteral("Ds_Index"), QStringLiteral("="), Variant(0), QString())});
        // The info page gets its text only when a row was found and its comment is not null.
        // Otherwise the memo keeps the text given in the screen declaration.
        if (server->RequestValue(0, QStringLiteral("S_QueryList"), QStringLiteral("Comment"), where, comment, false) >
                0 &&
            !VarIsNull(comment))
            mInfo->SetText(VarIsArray(comment) ? item(comment, 0) : VarToStr(comment));

        // Reconnecting asks for the data with the filter and parameters as they stand and opens
        // the dataset directly. It bypasses this class's SetPblFilter, so no parameter is checked
        // on this path.
        if (ShowOption.Contains(so_ReconnectForm)) {
            Variant descr;
            if (server->RequestData(pblForm_Id, 0, pblUsedCDS[0].ProviderName, pblFilter, pblSortOrder, pblParams,
                                    descr, 1) == 0) {
                pblUsedCDS[0].vFieldsDescr = descr;
                pblUsedCDS[0].CDS->Open();
            }
        } else if (ShowOption.Contains(so_HideReportFilterOnShow)) {
            // SetPblFilter returns nothing and handles its own exceptions, and a refused parameter
            // makes it leave before the form is shown. Visibility afterwards is therefore how
            // failure is noticed here.
            SetPblFilter(pblFilter, pblParams, false);
            // A report that could not run with what it was given is not kept hidden.
            if (!Visible()) Close();
        } else {
            acTableFilterExecute(this);
        }
        return 0;
    } catch (const std::exception &e) {
        const QString message = errorText(e);
        TELException(message, "TfBase.DoShowForm");
        MessageDlgEx(message, mtError, MsgButtons({mbOK}), HelpContext());
        if (cdsMaster && editing(cdsMaster->State())) {
            // The scroll handler is taken off before the cancel, so that a move of the cursor
            // caused by Cancel runs no handler on a form about to close.
            cdsMaster->AfterScroll = nullptr;
            cdsMaster->Cancel();
        }
        Close();
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Filter window and applying it

TCustomForm *TfBrReport::ReportFilterWindow() const
{
    return m_filterWindow.get();
}

// Serves both filter actions, which the screen declaration binds to it. The window receives the
// dataset, the descriptions and the current filter and parameters before InitStrGrid and
// DoShowReportFilter run. m_filterWindow is set last, so an exception on the way leaves it
// pointing where it did before.
void TfBrReport::acTableFilterExecute(TObject *)
{
    try {
        auto *window = New<TfTableFilter>(this);
        window->SetCaption(Caption());
        window->cdsLocal = dynamic_cast<TClientDataSet *>(cdsMaster.get());
        window->OleFieldDescr = pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr;
        window->lcPblFilter = pblFilter;
        window->lcPblParams = pblParams;
        // A report not shown yet goes when its filter window is closed without a filter.
        window->pblOwnerWaits = !Visible();
        window->InitStrGrid();
        window->DoShowReportFilter();
        m_filterWindow = window;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrReport.acTableFilterExecute");
    }
}

// The declaration already binds the action to acTableFilterExecute; this override gives a direct
// call of the method the same result.
void TfBrReport::acFieldFilterExecute(TObject *Sender)
{
    acTableFilterExecute(Sender);
}

// Goes through the field descriptions, not the given parameters, so a parameter that was not given
// at all is noticed as well. Descriptions whose column 2 is neither "8" nor "9" are passed over.
// The first bad value shows a message and ends the check; pblParams is written only after every
// parameter has passed.
bool TfBrReport::CheckReportParams(const Variant &Params)
{
    const Variant descr = pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr;
    Variant checked = Params;
    for (const Variant &d : rowsOf(descr)) {
        const QString kind = item(d, 2).trimmed();
        if (kind != QLatin1String("8") && kind != QLatin1String("9")) continue;
        const QString name = item(d, 0), caption = item(d, 1).isEmpty() ? name : item(d, 1);
        int at = -1;
        // The loop does not stop at a match, so if a name occurs twice the last row counts. Names
        // are compared without regard to case.
        if (VarIsArray(checked))
            for (int i = checked.LowBound(); i <= checked.HighBound(); ++i)
                if (item(checked[i], 0).compare(name, Qt::CaseInsensitive) == 0) at = i;
        const Variant value = at >= 0 ? checked[at][checked[at].LowBound() + 1] : Variant::Null();
        const bool empty = VarIsNull(value) || VarIsEmpty(value) || VarToStr(value).trimmed().isEmpty();
        if (empty) {
            // Column 3 equal to "1" marks a parameter that must have a value. An empty one without
            // that mark is accepted and skips the date check below.
            if (item(d, 3).trimmed() != QLatin1String("1")) continue;
            MessageDlgEx(caption + QStringLiteral(" - ") +
                             messageText("err_TblFilterMissingValueForExpression",
                                         QStringLiteral("Няма въведена стойност за логическото условие")),
                         mtError, MsgButtons({mbOK}), HelpContext());
            return false;
        }
        // Kind "9" is a date. Its value is rewritten in place, so the query gets "yyyymmdd"
        // whichever way the date was typed or passed.
        if (kind == QLatin1String("9")) {
            const QString day = dateParam(value);
            if (day.isEmpty()) {
                MessageDlgEx(caption + QStringLiteral(" - ") +
                                 messageText("err_ReportParamNotDate", QStringLiteral("стойността не е дата")) +
                                 QStringLiteral(": \"") + VarToStr(value) + QStringLiteral("\""),
                             mtError, MsgButtons({mbOK}), HelpContext());
                return false;
            }
            checked[at][checked[at].LowBound() + 1] = Variant(day);
        }
    }
    // Without an array there is nothing to store, and the parameters held so far stay.
    pblParams = VarIsArray(checked) ? checked : pblParams;
    return true;
}

void TfBrReport::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    try {
        // The parameters in force are the given ones over the earlier ones of the same names (a parameter given
        // again replaces its old value instead of following it); they are checked before any read.
        QList<Variant> merged = rowsOf(pblParams);
        // Rows are replaced whole, by name. With From=20240101 and To=20240131 in force, a new
        // To=20240229 leaves From alone and takes the place of the old To. New names go to the
        // end, and of two rows with the same new name the later one wins, because the first is
        // already in the merged list.
        for (const Variant &p : rowsOf(varParams)) {
            bool replaced = false;
            for (Variant &old : merged)
                if (!replaced && item(old, 0).compare(item(p, 0), Qt::CaseInsensitive) == 0) {
                    old = p;
                    replaced = true;
                }
            if (!replaced) merged.append(p);
        }
        Variant params = Variant::Null();
        if (!merged.isEmpty()) {
            params = VarArrayCreate(0, int(merged.size()) - 1);
            for (int i = 0; i < merged.size(); ++i) params[i] = merged[i];
        }
        // CheckReportParams writes pblParams itself, so the earlier value is kept for a refusal.
        // In that case nothing is read, and a form not yet shown stays hidden.
        const Variant before = pblParams;
        if (!CheckReportParams(params)) {
            pblParams = before;
            return;
        }
        // The checked list goes to the base as an argument while pblParams is empty, so the base
        // cannot meet the same rows a second time in that member.
        const Variant checked = pblParams;
        pblParams = Variant::Null();

        // The footer functions the user keeps for the screen, before the rows are read.
        if (slAggregates && DM && DM->xmlSettings()) {
            // The stored functions are one text: "Amount=SUM(Amount);Qty=AVG(Qty)" gives two
            // lines, and a piece without "=" is dropped, such as the empty one after a closing
            // semicolon. The list must be filled before the base reads the rows, because
            // cdsMasterAfterOpen creates the aggregates from it.
            TStringList node;
            GetNodeFromXml(DM->xmlSettings(), QStringLiteral("Form_Id") + QString::number(pblForm_Id), node);
            slAggregates->Clear();
            for (const QString &line : node.Values(QStringLiteral("AggregateExprs")).split(QLatin1Char(';')))
                if (line.contains(QLatin1Char('='))) slAggregates->Add(line.trimmed());
        }

        TfBase::SetPblFilter(Filter, checked, doGetAllFilter);
        // Runs after the base, so the text describes the filter and parameters as the base left
        // them.
        DescribeFilter();
        if (PageControl1 && tsReportFilters && cdsMaster && cdsMaster->Active())
            PageControl1->SetActivePage(tsReportFilters);

        // A first run shows the form only now, after the read. On later runs the form is already
        // visible and keeps its place and window state.
        if (!Visible()) {
            if (InAnySelectionMode()) {
                if (auto *owner = Supports<IBaseIntf>(Owner())) owner->SetActiveSelector(this);
                if (pblShowOption.Contains(so_ShowModal)) {
                    // A modal form cannot be an MDI child, so the style is made normal before
                    // ShowModal.
                    SetFormStyle(fsNormal);
                    ShowModal();
                } else {
                    BecomeMDIChild();
                    Show();
                }
            } else {
                BecomeMDIChild();
                if (pblShowOption.Contains(so_ShowMaximized)) {
                    SetWindowState(wsMaximized);
                } else if (WindowState() == wsNormal) {
                    TCustomForm *main = Application()->MainForm();
                    // Cascades the windows: with three MDI children the step is 2, which puts this
                    // one at top 58 and left 44. qMax keeps the step at 0 when there is no main
                    // form or no child is counted.
                    const int step = qMax(0, (main ? main->MDIChildCount() : 0) - 1);
                    SetTop(step * 29);
                    SetLeft(step * 22);
                }
                Show();
            }
        }
        dbgMasterUpdateFooter(dbgMaster);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrReport.SetPblFilter");
    }
}

// Writes one line for each parameter and filter row that has a description; rows without one do
// not appear. A parameter described as "From date" with kind "9" and the value 20240101 reads "
// From date = 01.01.2024".
void TfBrReport::DescribeFilter()
{
    if (!mFilter) return;
    const QList<Variant> descr = rowsOf(pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr);
    QStringList lines;
    for (const Variant &p : rowsOf(pblParams)) {
        const QString name = item(p, 0);
        if (name.isEmpty()) continue;
        for (const Variant &d : descr)
            if (item(d, 0) == name) {
                const QString value = item(d, 2).trimmed() == QLatin1String("9") ? shownDay(item(p, 1)) : item(p, 1);
                lines << QStringLiteral(" ") + item(d, 1) + QStringLiteral(" = ") + value;
                break;
            }
    }
    for (const Variant &f : rowsOf(pblFilter)) {
        const QString field = item(f, 0);
        if (field.isEmpty()) continue;
        // Filter rows hold field, operator and value, and their field is matched with column 13 of
        // the description, not column 0 as for parameters. The date kind is "7" here, where
        // parameters use "9".
        for (const Variant &d : descr)
            if (item(d, 13) == field) {
                const QString value = item(d, 2).trimmed() == QLatin1String("7") ? shownDay(item(f, 2)) : item(f, 2);
                lines << QStringLiteral(" ") + item(d, 1) + QStringLiteral(" ") + item(f, 1) + QStringLiteral(" ") +
                        value;
                break;
            }
    }
    mFilter->SetText(lines.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------------------------------------------
// Data, footers and cells

void TfBrReport::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBaseBrowse::cdsMasterAfterOpen(DataSet);
    try {
        auto *master = dynamic_cast<TClientDataSet *>(cdsMaster.get());
        if (!master || !slAggregates) return;
        master->SetAggregatesActive(true);
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = QStringLiteral("agg") + slAggregates->Names(i);
            // A line "Amount=SUM(Amount)" becomes the aggregate "aggAmount" with the formula
            // "SUM(Amount)". One that exists already is kept, so opening the dataset again does
            // not create it twice.
            if (!master->Aggregates().Find(name)) CreateDynamicAggregate(master, name, slAggregates->ValueFromIndex(i));
        }
        // The call paints nothing: it sets alignment and number format on every numeric column
        // once, right after the open.
        for (TField *f : master->Fields()) dbgMasterDrawDataCell(dbgMaster, f);
        dbgMasterUpdateFooter(dbgMaster);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrReport.cdsMasterAfterOpen");
    }
}

void TfBrReport::dbgMasterUpdateFooter(TObject *Sender)
{
    TfBaseBrowse::dbgMasterUpdateFooter(Sender);
    try {
        auto *master = dynamic_cast<TClientDataSet *>(cdsMaster.get());
        // With no aggregates the footers stay as the base has just written them.
        if (!master || !dbgMaster || !slAggregates || master->Aggregates().Count() == 0) return;
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            TAggregate *agg = master->Aggregates().Find(QStringLiteral("agg") + name);
            const Variant value = agg ? agg->Value() : Variant::Null();
            const QString text = VarIsNull(value) || VarIsEmpty(value) ? QString() : VarToStr(value);
            dbgMaster->SetFooterValue(name, text.isEmpty() ? kNull : text);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrReport.dbgMasterUpdateFooter");
    }
}

// Changes properties of the column and the field, so one call per field is enough to affect all
// its rows. An empty display format removes the field's own mask. A sender that is no grid, a null
// field and a field that is no number are ignored.
void TfBrReport::dbgMasterDrawDataCell(TObject *Sender, TField *Field)
{
    auto *grid = dynamic_cast<TwwDBGrid *>(Sender);
    if (!grid || !Field || !isNumberField(Field)) return;
    grid->SetColumnAlignment(Field->FieldName(), taCenter);
    Field->SetDisplayFormat(QString());
}

void TfBrReport::pupGridPopup(TObject *)
{
    TField *selected = dbgMaster ? dbgMaster->SelectedField() : nullptr;
    // The action is enabled only for a column that has a function in slAggregates;
    // acRemoveFunc2Execute makes the same test again before it removes anything.
    acRemoveFunc2->SetEnabled(selected && slAggregates && slAggregates->IndexOfName(selected->FieldName()) >= 0);
}

void TfBrReport::btnFormulaClick(TObject *)
{
    if (pupGrid) {
        pupGridPopup(pupGrid);
        pupGrid->SetPopupComponent(dbgMaster);
        pupGrid->Popup(btnFormula->Left(), btnFormula->Top() + btnFormula->Height());
    }
}

void TfBrReport::acAggFunction2Execute(TObject *)
{
    auto *master = dynamic_cast<TClientDataSet *>(cdsMaster.get());
    if (!master || !dbgMaster || !slAggregates) return;
    TField *selected = dbgMaster->SelectedField();
    const QString formula = selected ? slAggregates->Values(selected->FieldName()) : QString();
    auto *dialog = New<TfAggregateFormula>(this);
    try {
        dialog->SelectDataSet(master);
        if (selected) dialog->cbFields->SetItemIndex(dialog->cbFields->Items()->IndexOfObject(selected));
        // For "SUM(Amount)" the bracket is at 3 and "SUM" is chosen in the function box. With no
        // formula, or nothing before the bracket, the box is left as the dialog set it.
        const int open = int(formula.indexOf(QLatin1Char('(')));
        if (open > 0) dialog->cbFx->SetItemIndex(dialog->cbFx->Items()->IndexOf(formula.left(open).trimmed()));
        dialog->edFormula->SetText(formula);
        if (dialog->Execute()) {
            const QString text = dialog->edFormula->Text();
            const int from = int(text.indexOf(QLatin1Char('('))), to = int(text.indexOf(QLatin1Char(')')));
            // The field is what stands between the first "(" and the first ")": in "SUM(Amount)"
            // these are at 3 and 10, which gives "Amount". The function then belongs to that
            // field, even if another column was selected. Missing or reversed brackets give an
            // empty name, which is refused below like an unknown field, with nothing changed.
            const QString fieldName = from >= 0 && to > from ? text.mid(from + 1, to - from - 1).trimmed() : QString();
            if (!master->FindField(fieldName)) {
                MessageDlgEx(QStringLiteral("Няма такова поле: ") + QuotedStr(fieldName), mtError, MsgButtons({mbOK}),
                             HelpContext());
            } else {
                // The old aggregate goes first because the new one takes the same name. The line
                // in slAggregates is set right after, so the footer update finds both.
                dropAggregate(master, QStringLiteral("agg") + fieldName);
                master->SetAggregatesActive(true);
                CreateDynamicAggregate(master, QStringLiteral("agg") + fieldName, text);
                slAggregates->SetValues(fieldName, text);
                if (!editing(master->State())) master->GetNextPacket();
                dbgMasterUpdateFooter(dbgMaster);
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrReport.acAggFunction2Execute");
    }
    // Stands after the handler, so the dialog is released after a caught error as well as after a
    // cancel.
    dialog->Free();
}

void TfBrReport::acRemoveFunc2Execute(TObject *)
{
    if (!dbgMaster || !slAggregates) return;
    TField *selected = dbgMaster->SelectedField();
    if (!selected) return;
    const QString name = selected->FieldName();
    const int i = slAggregates->IndexOfName(name);
    if (i < 0) return;
    // The footer is emptied here because dbgMasterUpdateFooter visits only the columns listed in
    // slAggregates and would not touch this one again. The line is deleted last, so index i still
    // fits.
    dbgMaster->SetFooterValue(name, QString());
    dropAggregate(dynamic_cast<TClientDataSet *>(cdsMaster.get()), QStringLiteral("agg") + name);
    slAggregates->Delete(i);
}

void TfBrReport::acRemoveAllFunc2Execute(TObject *)
{
    if (!slAggregates) return;
    try {
        for (int i = 0; i < slAggregates->Count(); ++i) {
            const QString name = slAggregates->Names(i);
            if (dbgMaster) dbgMaster->SetFooterValue(name, QString());
            dropAggregate(dynamic_cast<TClientDataSet *>(cdsMaster.get()), QStringLiteral("agg") + name);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrReport.acRemoveAllFunc2Execute");
    }
    // The names are needed throughout the loop, so the list is emptied after it. Being outside the
    // try block, this also happens when the loop was cut short by an error.
    slAggregates->Clear();
}

static void Initialization()
{
    RegisterFormClass<TfBrReport>(
        QStringLiteral("the base of the report screens: a catalogue row may name it for a plain report, packages "
                       "derive their reports from it"));
}
// A static object carries the registration, so it does not wait for other code to use the class.
static const TUnitSection unit("uBrReport", Initialization);
