/*
 * Lets the user define general ledger reports and run them: a list of reports, their common
 * columns, an editor of lines with columns of their own, and the result with its preview and
 * print. The windows open one another by form number through RequestForm and hand the report over
 * as a default value named Report_Id, which the line editor keeps in m_reportId and the result
 * adds to its parameters. The line editor holds the columns of the whole report in one client
 * dataset and shows those of the current line by a filter on Master_Id, so code that needs all of
 * them must lift the filter first. The result keeps the parameters it was run with in m_params,
 * from which both the HTML page and the print form take their heading. New lines and columns get
 * their numbers from a MAX aggregate that has to be attached before the first insert.
 */
#include "accounting/reports/uReportScreens.h"

#include "accounting/reports/ReportHtml.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/print/uPrintUtils.h"
#include "base/print/uSelectPF.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/report/RvProject.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIService.h"

#include <QtCore/QDate>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

namespace {

// The platform's Exception carries its text as a QString, so it is taken from there; for other
// exceptions what() is read as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// Opens the sender's own popup menu at its lower left corner: the client point (0, Height) turned
// into screen coordinates. A sender that is no control or has no menu is ignored.
void popupUnder(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
    button->PopupMenu()->Popup(at.X, at.Y);
}

// True while the current record has an edit or insert under way, which has to be posted before the
// dataset is saved; a null dataset counts as not editing.
bool editing(TDataSet *ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// The value of the first default value named Name (any case), Null when none.
Variant defaultOf(const TDefaultValues &Values, const QString &Name)
{
    for (const TDefaultValue &v : Values)
        if (v.FieldName.compare(Name, Qt::CaseInsensitive) == 0) return v.Value;
    return Variant::Null();
}

// The one-entry list by which a report travels between the windows. The line editor reads the
// first entry whatever its name, the result looks the name up, so an entry put before this one
// would mislead the editor.
TDefaultValues reportDefault(const Variant &Report)
{
    TDefaultValues values;
    values.append(TDefaultValue{QStringLiteral("Report_Id"), Report, 0, false});
    return values;
}

// The next number of a dataset's Agg_Line_No aggregate: Step more than the highest, 1 for an empty dataset.
void numberLine(TDataSet *DataSet, int Step)
{
    auto *cds = dynamic_cast<TClientDataSet *>(DataSet);
    TAggregate *agg = cds ? cds->Aggregates().Find(QStringLiteral("Agg_Line_No")) : nullptr;
    TField *no = DataSet ? DataSet->FindField(QStringLiteral("Line_No")) : nullptr;
    // Without the aggregate or a Line_No field the record stays unnumbered and no error is raised,
    // so lineAggregate has to have run on the dataset before.
    if (!agg || !no) return;
    const Variant highest = agg->Value();
    // With Step 100 the numbers run 1, 101, 201: the first is 1 and not Step, and after a highest
    // of 300 comes 400.
    no->SetAsInteger(VarIsNull(highest) ? 1 : highest.ToInt() + Step);
}

// Adds the aggregate that numberLine reads. It may be called again for the same dataset, since an
// aggregate already there is kept and not created twice.
void lineAggregate(TClientDataSet *DataSet)
{
    if (DataSet && DataSet->FindField(QStringLiteral("Line_No")) &&
        !DataSet->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(DataSet, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
}

// A report's or a line's text is read whole in its column: 40 characters wide at the least, whatever width the
// grid's column list (the screen's default columns or the user's saved layout) gives it.
void wideDescription(TwwDBGrid *Grid)
{
    if (!Grid) return;
    QStringList list = Grid->Selected();
    bool changed = false;
    for (QString &line : list) {
        // An entry of the list is tab-separated, with the field's name first and its width second.
        // A width of 25 becomes 40, one of 60 stays, and a width that is no number reads as 0 and
        // so becomes 40 too.
        QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.value(0).compare(QLatin1String("Description"), Qt::CaseInsensitive) != 0 || parts.size() < 2 ||
            parts[1].toInt() >= 40)
            continue;
        parts[1] = QStringLiteral("40");
        line = parts.join(QLatin1Char('\t'));
        changed = true;
    }
    // The list is set only when an entry was widened, so a layout that is wide enough isn't
    // applied a second time.
    if (changed) Grid->SetSelected(list);
    // The field's own width is raised as well, because the grid's list may have no entry for the
    // column; this needs an open dataset, as the fields are looked up in it.
    if (TDataSet *ds = Grid->DataSet(); ds && ds->Active())
        if (TField *f = ds->FindField(QStringLiteral("Description")); f && f->DisplayWidth() < 40) {
            f->SetDisplayWidth(40);
            Grid->SetColumnWidth(f->FieldName(), 40);
        }
}

}   // namespace

// ---- the report list ----------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdAccountReports, R"~(
set self Caption="Счетоводни справки"
object pmFunctions: TPopupMenu
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
object miEdit: TMenuItem in pmFunctions Caption="Редакция"
object miCollumns: TMenuItem in miEdit Caption="Колони"
object miLines: TMenuItem in miEdit Caption="Редове"
object acGenerateReport: TAction in AcListBase Caption="Генериране"
object miGenerate: TMenuItem in pmFunctions Action=acGenerateReport
on btnFunctions.OnClick btnFunctionsClick
on miCollumns.OnClick miCollumnsClick
on miLines.OnClick miLinesClick
on acGenerateReport.OnExecute acGenerateReportExecute
)~",
              {SCREEN_HANDLER(TfEdAccountReports, miCollumnsClick), SCREEN_HANDLER(TfEdAccountReports, miLinesClick),
               SCREEN_HANDLER(TfEdAccountReports, acGenerateReportExecute),
               SCREEN_HANDLER(TfEdAccountReports, btnFunctionsClick)});

TfEdAccountReports::~TfEdAccountReports() = default;

void TfEdAccountReports::DoLoadGridView(TwwDBGrid *Grid)
{
    // The base goes first, so that the widening works on the column list it leaves behind.
    TfBaseEditGridMed::DoLoadGridView(Grid);
    if (Grid == dbgMaster) wideDescription(Grid);
}

void TfEdAccountReports::btnFunctionsClick(TObject *Sender)
{
    popupUnder(Sender);
}

// Opens the columns that belong to the report as a whole, told by an empty Master_Id: the operator
// "is" with the text null makes the condition "Master_Id is null". The report's id also goes along
// as a default value, for the records added there.
void TfEdAccountReports::miCollumnsClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
    const Variant id = cdsMaster->FieldByName(QStringLiteral("Id"))->Value();
    RequestForm(
        1130, {so_Normal},
        FilterRows()
            .Where(QStringLiteral("G_LReportColumns.Report_Id"), QStringLiteral("="), id)
            .And(QStringLiteral("G_LReportColumns.Master_Id"), QStringLiteral("is"), Variant(QStringLiteral("null"))),
        Variant::Null(), Variant::Null(), nullptr, reportDefault(id), this, this);
}

// Opens the lines of the current report. The id is passed twice: as the filter that selects the
// lines and as the default value from which the editor learns its report, even when the report has
// no lines yet.
void TfEdAccountReports::miLinesClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
    const Variant id = cdsMaster->FieldByName(QStringLiteral("Id"))->Value();
    RequestForm(1120, {so_Normal}, FilterRows().Where(QStringLiteral("Report_Id"), QStringLiteral("="), id),
                Variant::Null(), Variant::Null(), nullptr, reportDefault(id), this, this);
}

// Runs the current report. No filter is passed, only the report's id as a default value, which
// TfBrAccountReportResult::SetPblFilter turns into a parameter.
void TfEdAccountReports::acGenerateReportExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
    RequestForm(50330, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                reportDefault(cdsMaster->FieldByName(QStringLiteral("id"))->Value()), this, this);
}

// ---- the common columns -------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdReportColumns, R"~(
set self Caption="Общи колони на справка"
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdReportColumns, cdsMasterAfterInsert)});

TfEdReportColumns::~TfEdReportColumns() = default;

// The aggregate is attached here so that it exists by the time cdsMasterAfterInsert asks for the
// next number.
void TfEdReportColumns::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS == cdsMaster) lineAggregate(cdsMaster);
}

// Numbers a new column one after the highest, so 3 is followed by 4. A failure is logged and not
// passed on, so the insert itself goes ahead.
void TfEdReportColumns::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        numberLine(DataSet, 1);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdReportColumns.cdsMasterAfterInsert");
    }
}

// ---- the line editor ----------------------------------------------------------------------------------------------

CORVAN_DIALOG(TfReportGenerator, "the line editor of a GL report, opened by the report list's lines command", R"~(
set self Caption="Редове на справка" Width=980 Height=620
object cdsDetail: TIncClientDataSet
object dsColumns: TDataSource DataSet=cdsDetail
object pDetail: TPanel in tsMaster Align=alBottom Height=200
object splDetail: TSplitter in tsMaster Align=alBottom Height=4
object dbgDetail: TwwDBGrid in pDetail Align=alClient DataSource=dsColumns
object pmFunctions: TPopupMenu
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
object acAddLineColumns: TAction in AcListBase Caption="Добави колони към реда"
object miAddLineColumns: TMenuItem in pmFunctions Action=acAddLineColumns
object miEditCommonColumns: TMenuItem in pmFunctions Caption="Настройка общи колони"
object acGenerateReport: TAction in AcListBase Caption="Генериране"
object miGenerate: TMenuItem in pmFunctions Action=acGenerateReport
object acToggleMasterDetail: TAction in AcListBase Caption="Редове / колони" ShortCut=F4
on btnFunctions.OnClick btnFunctionsClick
on acToggleMasterDetail.OnExecute acToggleMasterDetailExecute
on acAddLineColumns.OnExecute acAddLineColumnsExecute
on miEditCommonColumns.OnClick miEditCommonColumnsClick
on acGenerateReport.OnExecute acGenerateReportExecute
on cdsMaster.AfterInsert cdsMasterAfterInsert
on cdsDetail.AfterInsert cdsDetailAfterInsert
)~",
              {SCREEN_HANDLER(TfReportGenerator, acAddLineColumnsExecute),
               SCREEN_HANDLER(TfReportGenerator, miEditCommonColumnsClick),
               SCREEN_HANDLER(TfReportGenerator, acGenerateReportExecute),
               SCREEN_HANDLER(TfReportGenerator, btnFunctionsClick),
               SCREEN_HANDLER(TfReportGenerator, acToggleMasterDetailExecute),
               SCREEN_HANDLER(TfReportGenerator, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfReportGenerator, cdsDetailAfterInsert)});

TfReportGenerator::~TfReportGenerator() = default;

// acGetDetailsExecute disables the columns' grid for a line without columns, so on such a line the
// shortcut leaves the focus where it is.
void TfReportGenerator::acToggleMasterDetailExecute(TObject *)
{
    // From the columns back to the lines; from anywhere else to the columns, when they can take the focus.
    if (dbgDetail->Focused()) {
        if (dbgMaster->CanFocus()) dbgMaster->SetFocus();
    } else if (dbgDetail->Enabled() && dbgDetail->CanFocus()) {
        dbgDetail->SetFocus();
    }
}

void TfReportGenerator::btnFunctionsClick(TObject *Sender)
{
    popupUnder(Sender);
}

// Shows the lines through the base first and loads the columns afterwards, since their filter
// needs the current line. While the base runs, the columns are not loaded for this report yet.
TModalResult TfReportGenerator::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                           const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                           const TDefaultValues &DefValues, const Variant &)
{
    const TModalResult result = TfBaseEditGrid::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords,
                                                           DefValues, Variant::Null());
    // Without default values the report known from before is kept; otherwise the first value is
    // taken to be the report's id.
    if (!DefValues.isEmpty()) m_reportId = VarToStr(DefValues.first().Value);
    loadColumns();
    return result;
}

// Fetches the columns of the whole report in one request, the common ones and those of each line,
// and then narrows the view to the current line. Moving between lines therefore changes only the
// filter and asks the server nothing.
void TfReportGenerator::loadColumns()
{
    try {
        // The second entry of pblUsedCDS describes the columns' dataset; without it or without a
        // server connection the columns stay as they are.
        if (pblUsedCDS.size() < 2 || !DM || !DM->ServerCalls()) return;
        cdsDetail->Close();
        TCDSOptions &e = pblUsedCDS[1];
        Variant descr;
        // Any answer but 0 leaves the dataset closed. acGetDetailsExecute and
        // acAddLineColumnsExecute check for that and then do nothing.
        if (DM->ServerCalls()->RequestData(
                pblForm_Id, 1, e.ProviderName,
                FilterRows().Where(QStringLiteral("Report_Id"), QStringLiteral("="), Variant(m_reportId)), QString(),
                Variant::Null(), descr, 1) != 0)
            return;
        // Field descriptions are replaced only when the server sent some, so those of an earlier
        // request stay in use.
        if (!VarIsNull(descr)) e.vFieldsDescr = descr;
        ShowRequestedData(e);
        lineAggregate(cdsDetail);
        // The order matters: loadTemplate needs all the columns and leaves the filter off and the
        // dataset at its end, and acGetDetailsExecute then puts the current line's filter back.
        loadTemplate();
        acGetDetailsExecute(nullptr);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.LoadMainColumnsValues");
    }
}

// Remembers the report's common columns as lists of field and value, the pattern from which
// acAddLineColumnsExecute gives a line its own columns. The caller has to set the line's filter
// again afterwards.
void TfReportGenerator::loadTemplate()
{
    m_template.clear();
    if (!cdsDetail->Active()) return;
    // Fields that must not be copied into a new column. Line_No and Master_Id are set by
    // cdsDetailAfterInsert, and copied values would overwrite them: an empty Master_Id would turn
    // the line's column into a common one. The names are in lower case because the field names are
    // lowered before the comparison.
    static const QStringList skipped{QStringLiteral("id"),
                                     QStringLiteral("line_no"),
                                     QStringLiteral("master_id"),
                                     QStringLiteral("comp_id"),
                                     QStringLiteral("c_datetime"),
                                     QStringLiteral("c_user_id"),
                                     QStringLiteral("c_businessgroup_id")};
    // Under a line's filter the common columns are out of sight, as their Master_Id is empty, and
    // the template would come out empty.
    cdsDetail->SetFiltered(false);
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
        if (!cdsDetail->FieldByName(QStringLiteral("Master_Id"))->IsNull()) continue;
        QList<std::pair<QString, Variant>> entry;
        for (TField *f : cdsDetail->Fields())
            if (!skipped.contains(f->FieldName().toLower())) entry.append({f->FieldName(), f->Value()});
        m_template.append(entry);
    }
}

// Shows the columns of the current line only: for a line with id 57 the filter is Master_Id=57.
void TfReportGenerator::acGetDetailsExecute(TObject *)
{
    if (!cdsDetail->Active()) return;
    TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    // An unsaved line has no id yet; -1 then stands in, so that neither the common columns nor
    // those of another line are shown as its own.
    const QString line = id && !id->IsNull() ? id->AsString() : QStringLiteral("-1");
    cdsDetail->SetFilter(QStringLiteral("Master_Id=") + line);
    cdsDetail->SetFiltered(true);
    // A line without columns gets a disabled grid, so columns can't be typed in there;
    // acAddLineColumnsExecute enables it again.
    dbgDetail->SetEnabled(cdsDetail->RecordCount() > 0);
}

// Keeps the columns in step with the line. The checks are needed because the lines can scroll
// while the columns are not loaded yet, for example during the base's DoShowForm.
void TfReportGenerator::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditGrid::cdsMasterAfterScroll(DataSet);
    if (cdsDetail && cdsDetail->Active()) acGetDetailsExecute(nullptr);
}

// Only the lines get their aggregate here; that of the columns is attached in loadColumns, after
// their data has arrived.
void TfReportGenerator::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS == cdsMaster) lineAggregate(cdsMaster);
}

void TfReportGenerator::DoLoadGridView(TwwDBGrid *Grid)
{
    TfBaseEditGrid::DoLoadGridView(Grid);
    if (Grid == dbgMaster) wideDescription(Grid);
}

// A new line is numbered 100 above the highest, which leaves numbers free for lines in between,
// and is tied to the report. With no report known, Report_Id stays as the insert left it.
void TfReportGenerator::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        numberLine(DataSet, 100);
        if (TField *r = DataSet->FindField(QStringLiteral("Report_Id")); r && !m_reportId.isEmpty())
            r->SetAsString(m_reportId);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.cdsMasterAfterInsert");
    }
}

// Completes a new column with its number, its report and the line it belongs to. It also runs for
// each column that acAddLineColumnsExecute appends, before the template's values are written.
void TfReportGenerator::cdsDetailAfterInsert(TDataSet *DataSet)
{
    try {
        numberLine(DataSet, 100);
        // When the editor was opened without a report, the current line says which one it is.
        if (TField *r = DataSet->FindField(QStringLiteral("Report_Id")))
            r->SetAsString(m_reportId.isEmpty() ? cdsMaster->FieldByName(QStringLiteral("Report_Id"))->AsString()
                                                : m_reportId);
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        // A line without an id can't be linked to, so Master_Id is left alone; this is why
        // acAddLineColumnsExecute saves a new line first.
        if (TField *m = DataSet->FindField(QStringLiteral("Master_Id")); m && id && !id->IsNull())
            m->SetValue(id->Value());
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.cdsDetailAfterInsert");
    }
}

// Gives the current line its own copy of the common columns, one for each entry of the template:
// with three common columns the line gets three. A line that already has columns is left
// unchanged.
void TfReportGenerator::acAddLineColumnsExecute(TObject *)
{
    try {
        if (!cdsDetail->Active() || !cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
        // The columns link to the line by its id: a new line is saved first.
        if (cdsMaster->FieldByName(QStringLiteral("Id"))->IsNull()) {
            acSave->Execute();
            // Still no id means that the line wasn't saved, and without it the new columns would
            // have nothing to link to.
            if (cdsMaster->FieldByName(QStringLiteral("Id"))->IsNull()) return;
        }
        acGetDetailsExecute(nullptr);
        // The filter was just set to this line, so the count covers its own columns alone and
        // running the command twice doubles nothing.
        if (cdsDetail->RecordCount() > 0) return;
        for (const auto &entry : m_template) {
            // Append fires cdsDetailAfterInsert, which sets the number, the report and the line;
            // the loop then adds the template's values, passing over fields the dataset doesn't
            // have.
            cdsDetail->Append();
            for (const auto &[field, value] : entry)
                if (TField *f = cdsDetail->FindField(field)) f->SetValue(value);
            cdsDetail->Post();
        }
        // The grid was disabled by acGetDetailsExecute above, when the line had no columns.
        dbgDetail->SetEnabled(true);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.acAddLineColumnsExecute");
    }
}

// A column still being edited is posted first, so that it is among the changes to save. The base
// then saves with the line's filter lifted, and the filter returns to the state it had.
void TfReportGenerator::acSaveExecute(TObject *Sender)
{
    const bool filtered = cdsDetail->Filtered();
    if (editing(cdsDetail)) cdsDetail->Post();
    cdsDetail->SetFiltered(false);
    TfBaseEditGrid::acSaveExecute(Sender);
    cdsDetail->SetFiltered(filtered);
    // Reloading closes the columns and would lose unsaved changes, so it happens only when neither
    // dataset has any left. It brings in the columns as the server now holds them and rebuilds the
    // template.
    if (cdsDetail->ChangeCount() == 0 && cdsMaster->ChangeCount() == 0) loadColumns();
}

// Deletes from whichever grid has the focus: a whole line from the lines' grid, or columns of the
// current line from the columns' grid. With the focus in no grid the command is meant for the
// lines.
void TfReportGenerator::acDeleteRecordExecute(TObject *Sender)
{
    try {
        TWinControl *focused = ActiveControl();
        auto *grid = dynamic_cast<TwwDBGrid *>(focused);
        // While a cell is being edited the focus may be in a control inside the grid, so the
        // parent is tried as well.
        if (!grid && focused) grid = dynamic_cast<TwwDBGrid *>(focused->Parent());
        TDataSet *ds = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
        if (!ds) grid = nullptr;
        const QString refusal = RightMessage("err_DeleteNotAllowed",
                                             QStringLiteral("Забранено е изтриването на записи за форма с код : %s"));
        if (grid) {
            // The dataset's Tag selects the detail rights; a Tag of 0 or less grants none. The
            // user SYSADMIN, in whatever case it is written, passes without the delete right.
            const int index = int(ds->Tag());
            const TDetailCDSRights rights = index > 0 ? GetDetailCDSRight(index) : TDetailCDSRights(0);
            if (LocalData.UserId.toUpper() != QLatin1String("SYSADMIN") && !(rights & drDelete)) {
                MessageDlgEx(refusal, mtError, MsgButtons({mbOK}), HelpContext());
                return;
            }
        }
        if (!grid || ds == static_cast<TDataSet *>(cdsMaster.get())) {
            if (!pblFormRights.DeleteRight) {
                MessageDlgEx(refusal, mtError, MsgButtons({mbOK}), HelpContext());
                return;
            }
            // Deleting a line goes on only if CheckDataModification agrees, and the deletion
            // itself is the base's work.
            if (CheckDataModification(false, true, false)) TfBaseEditGrid::acDeleteRecordExecute(Sender);
            return;
        }
        // The columns of the current line: the line is edited, the marked columns (else the current one) go.
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        if (!editing(cdsMaster)) cdsMaster->Edit();
        if (grid->SelectedCount() > 0) {
            QList<TBookmark> marks;
            // The bookmarks are gathered before the first deletion, because deleting moves the
            // current record and may change the selection that is being read. Each is checked
            // again before use, as its record may be gone by then.
            for (int i = 0; i < grid->SelectedCount(); ++i) marks << grid->SelectedBookmark(i);
            for (const TBookmark &b : marks)
                if (ds->BookmarkValid(b)) {
                    ds->GotoBookmark(b);
                    ds->Delete();
                }
        } else if (!ds->IsEmpty() || ds->State() == dsInsert) {
            ds->Delete();
        }
        // With saving after deletion switched on, the deletion goes to the server at once;
        // otherwise it waits in the change log for the next save.
        if (pblSaveAfterDeleteRow && cdsDetail->ChangeCount() > 0 && pblUsedCDS.size() > 1) {
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            TVariantArray packet;
            // The packet holds one pair, the columns' provider name and their changes, so edits of
            // the lines are not sent along.
            packet.append(VarArrayOf({Variant(pblUsedCDS[1].ProviderName), cdsDetail->Delta()}));
            if (server && server->UpdateClientData(Variant(packet), Variant::Null()) == 0) {
                // Only after the server's answer of 0 are the changes taken as settled; were they
                // kept in the log, the next save would send the same deletions again. On any other
                // answer they stay pending.
                cdsDetail->MergeChangeLog();
                acRefresh->Execute();
                grid->UnselectAll();
            }
        }
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.acDeleteRecordExecute");
    }
}

// A change of a line's Account_Filter passes by the base's handling and reaches only the handler
// the field had before, if there was one. Changes of other fields, and of the same name in another
// dataset, go to the base.
void TfReportGenerator::FieldOnChange(TField *Sender)
{
    if (Sender && Sender->DataSet() == static_cast<TDataSet *>(cdsMaster.get()) &&
        Sender->FieldName().compare(QLatin1String("Account_Filter"), Qt::CaseInsensitive) == 0) {
        if (const TChangeFields *entry = ChangeFieldsEntry(Sender); entry && entry->OldOnChange)
            entry->OldOnChange(Sender);
        return;
    }
    TfBaseEditGrid::FieldOnChange(Sender);
}

// Adds accounts to a line's filter text, separated by a vertical bar: 411 in the field and 401 and
// 501 picked give 411|401|501, while an empty field gets 401|501 with no leading bar. Accounts
// already in the text are not looked for, so one picked again is written again.
void TfReportGenerator::AppendAccounts(const QStringList &Accounts, const QString &TargetField)
{
    if (Accounts.isEmpty() || !cdsMaster->Active()) return;
    // The flag is raised for the writing and then set back to its former value, not simply to
    // false, so that a call from within another field change doesn't end that one early. The error
    // path has to restore it too.
    const bool inChange = pblInFieldChange;
    pblInFieldChange = true;
    try {
        // An edit already under way is continued; otherwise the current line is opened, or a first
        // one is added to an empty report.
        if (!editing(cdsMaster)) {
            if (cdsMaster->RecordCount() == 0)
                cdsMaster->Append();
            else
                cdsMaster->Edit();
        }
        // A target name that the lines don't have falls back to Account_Filter; FieldByName is
        // used there because that field is required.
        TField *target = cdsMaster->FindField(TargetField.isEmpty() ? QStringLiteral("Account_Filter") : TargetField);
        if (!target) target = cdsMaster->FieldByName(QStringLiteral("Account_Filter"));
        const QString joined = Accounts.join(u'|');
        target->SetAsString(target->AsString().isEmpty() ? joined : target->AsString() + u'|' + joined);
        cdsMaster->Post();
    } catch (const std::exception &e) {
        pblInFieldChange = inChange;
        throw;
    }
    pblInFieldChange = inChange;
}

// Takes the records picked in another window and hands the first value of each to AppendAccounts.
// An empty selection changes nothing and still counts as success; false means that an error was
// logged.
bool TfReportGenerator::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &, bool)
{
    try {
        QStringList accounts;
        QString target;
        for (const TRecordLine &record : inSelectedRecords) {
            if (record.isEmpty()) continue;
            accounts << VarToStr(record.first().FieldValue);
            // The first record that names a field decides the target for all of them.
            if (target.isEmpty() && record.first().cdsField) target = record.first().cdsField->FieldName();
        }
        AppendAccounts(accounts, target);
        return true;
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "fTableFilter.ProcessSelectedRecords");
        return false;
    }
}

void TfReportGenerator::acGenerateReportExecute(TObject *)
{
    // The report the editor was opened for comes first; only when it is unknown is the current
    // line asked. With no line either, the text passed on is empty.
    const QString report = m_reportId.isEmpty() && cdsMaster->Active() && cdsMaster->RecordCount() > 0
        ? cdsMaster->FieldByName(QStringLiteral("Report_Id"))->AsString()
        : m_reportId;
    RequestForm(50330, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                reportDefault(Variant(report)), this, this);
}

void TfReportGenerator::miEditCommonColumnsClick(TObject *)
{
    // Chosen in the same way as for generating, so both commands act on the same report.
    const QString report = m_reportId.isEmpty() && cdsMaster->Active() && cdsMaster->RecordCount() > 0
        ? cdsMaster->FieldByName(QStringLiteral("Report_Id"))->AsString()
        : m_reportId;
    RequestForm(1130, {so_Normal},
                FilterRows()
                    .Where(QStringLiteral("Report_Id"), QStringLiteral("="), Variant(report))
                    .And(QStringLiteral("Master_Id"), QStringLiteral("is"), Variant(QStringLiteral("null"))),
                Variant::Null(), Variant::Null(), nullptr, reportDefault(Variant(report)), this, this);
}

// ---- the result ---------------------------------------------------------------------------------------------------

CORVAN_DIALOG(TfBrAccountReportResult,
              "the result of a GL report, opened by the generate command of the report list and the line editor", R"~(
set self Caption="Резултат от справка"
)~");

TfBrAccountReportResult::~TfBrAccountReportResult() = default;

// Prepares the parameters, rows of a name and a value, before the base gets them: a missing Object
// row is added, the object is checked and the report is filled in. With the report ОПР as default
// value and Report left empty, the rows end up with ОПР both under Report and under an added
// Report_id.
void TfBrAccountReportResult::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    TVariantArray rows = varParams.IsArray() ? varParams.Elements() : TVariantArray();
    // The query names the object: a report run without one is run for all objects.
    bool hasObject = false;
    for (const Variant &r : rows)
        if (r.IsArray() && VarToStr(r[r.LowBound()]).compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0)
            hasObject = true;
    if (!hasObject) rows.append(VarArrayOf({Variant(QStringLiteral("Object")), Variant::Null()}));
    // The object is a business group of the company: another value is said and the rows stay as they are.
    for (const Variant &r : rows)
        if (r.IsArray() && VarToStr(r[r.LowBound()]).compare(QLatin1String("Object"), Qt::CaseInsensitive) == 0) {
            // An empty object means all objects and isn't looked up.
            const QString object = VarToStr(r[r.LowBound() + 1]).trimmed();
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            Variant found;
            if (!object.isEmpty() && server &&
                server->RequestValue(
                    0, QStringLiteral("N_BusinessGroup"), QStringLiteral("Id"),
                    FilterRows()
                        .Where(QStringLiteral("Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
                        .And(QStringLiteral("Id"), QStringLiteral("="), Variant(object)),
                    found, false) <= 0) {
                MessageDlgEx(MessageTextOr(QStringLiteral("err_ReportObjectUnknown"),
                                           QStringLiteral("Обектът \"%s\" не е обект на фирмата."))
                                 .replace(QStringLiteral("%s"), object),
                             mtError, MsgButtons({mbOK}), 0);
                // Leaving here skips the base call and keeps the former m_params, so the heading
                // still matches the rows on the screen.
                return;
            }
        }
    const Variant report = defaultOf(pblDefaultValues, QStringLiteral("report_id"));
    if (!VarIsNull(report)) {
        // The report left empty in the parameter window is the one run: the conditions page names it.
        for (Variant &r : rows)
            if (r.IsArray() && VarToStr(r[r.LowBound()]).compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0 &&
                VarToStr(r[r.LowBound() + 1]).trimmed().isEmpty())
                r = VarArrayOf({r[r.LowBound()], report});
        rows.append(VarArrayOf({Variant(QStringLiteral("Report_id")), report}));
    }
    const Variant params(rows);
    // Kept for Header, so that the page and the print name the same period, object and report as
    // the query.
    m_params = params;
    // A packet size of -1 makes a client dataset fetch all its rows at once, so the record count,
    // the page and the print cover the whole result. It is set before the base call, which goes on
    // with the query.
    if (auto *master = dynamic_cast<TClientDataSet *>(cdsMaster.get())) master->SetPacketRecords(-1);
    TfBrReport::SetPblFilter(Filter, params, doGetAllFilter);
}

// Corrects what the base made of the fields, so it has to run after it. The visibility bit is
// added to the Tag without touching its other bits; PrintFormDefinition wants both that bit and a
// visible field.
void TfBrAccountReportResult::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBrReport::cdsMasterAfterOpen(DataSet);
    for (TField *f : cdsMaster->Fields()) {
        f->SetTag(f->Tag() | ftbVisible);
        // The report's own columns (named after the report's columns, without a description of their own) are its
        // figures: shown whatever the reading of the parameters made of them; the lines' flags stay hidden.
        const QString name = f->FieldName();
        if (name.compare(QLatin1String("Bold"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("Italic"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("Underline"), Qt::CaseInsensitive) != 0)
            f->SetVisible(true);
        // The report's own columns have no description: amounts as the described measures are shown.
        if ((f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftBCD) &&
            f->DisplayFormat().isEmpty())
            f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // The lines' text no wider than 40 characters, so that the amounts stay in sight.
        if (f->FieldName().compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0 && f->DisplayWidth() > 40)
            f->SetDisplayWidth(40);
    }
    // Called once the loop has made the fields visible, because the grid's list is completed from
    // the visible ones.
    ShowEveryColumn(dbgMaster);
}

// Loading a layout can bring back a list without the report's own columns, so they are added again
// after the base has run.
void TfBrAccountReportResult::DoLoadGridView(TwwDBGrid *Grid)
{
    TfBrReport::DoLoadGridView(Grid);
    ShowEveryColumn(Grid);
}

// Completes the grid's column list from the dataset: entries already there keep their place, and
// visible fields they lack are added at the end. It does nothing for another grid or before the
// rows are read.
void TfBrAccountReportResult::ShowEveryColumn(TwwDBGrid *Grid)
{
    if (!Grid || Grid->DataSet() != cdsMaster.get() || !cdsMaster->Active()) return;
    // Without a list of its own the grid takes the fields visible when it was bound, before the report's columns
    // were made visible: the list names every visible field.
    QStringList list = Grid->Selected();
    // The names are collected in lower case, so that a difference in case doesn't list a field
    // twice.
    QStringList listed;
    for (QString &line : list) {
        QStringList parts = line.split(QLatin1Char('\t'));
        listed << parts.value(0).toLower();
        // A column without a title takes its field's label; the lines' text no wider than 40 characters, so that
        // the amounts stay in sight.
        if (TField *f = cdsMaster->FindField(parts.value(0)); f && parts.size() >= 3 && parts[2].isEmpty())
            parts[2] = f->DisplayLabel();
        if (parts.value(0).compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0 && parts.size() >= 2 &&
            parts[1].toInt() > 40)
            parts[1] = QStringLiteral("40");
        line = parts.join(QLatin1Char('\t'));
    }
    // An added entry consists of name, width, title and a closing T, joined by tabs. The width is
    // at least 12, so a field 8 characters wide is listed with 12 and one of 20 keeps its 20.
    for (TField *f : cdsMaster->Fields())
        if (f->Visible() && !listed.contains(f->FieldName().toLower()))
            list << QStringList{f->FieldName(), QString::number(std::max(12, f->DisplayWidth())), f->DisplayLabel(),
                                QStringLiteral("T")}
                        .join(QLatin1Char('\t'));
    // Setting the list only when it differs spares the grid a needless rebuild, as this runs both
    // after opening and after loading a layout.
    if (list != Grid->Selected()) Grid->SetSelected(list);
}

// The name is fixed, so each preview replaces the page before it. The folder and the name are
// joined without a separator, which GetInitialDir therefore has to supply.
QString TfBrAccountReportResult::FileName()
{
    return GetInitialDir() + QStringLiteral("Report.html");
}

namespace {

// Finds a parameter by its name and gives it as text for the heading; the first row of that name
// counts, even when its value is empty. The day 20240331 comes out as 31.03.2024, while eight
// digits that form no valid day, such as 20241345, are returned unchanged.
QString paramText(const Variant &Params, const char *Name, int Position)
{
    const TVariantArray rows = Params.IsArray() ? Params.Elements() : TVariantArray();
    Variant v = Variant::Null();
    bool found = false;
    for (const Variant &r : rows)
        if (!found && r.IsArray() && VarToStr(r[r.LowBound()]).compare(QLatin1String(Name), Qt::CaseInsensitive) == 0) {
            v = r[r.LowBound() + 1];
            found = true;
        }
    // Only when no row has the name is the row at the given position used, provided there is one.
    if (!found && Position < rows.size() && rows[Position].IsArray()) v = rows[Position][rows[Position].LowBound() + 1];
    // A real date value is formatted here; the text form of a day is dealt with below.
    if (v.VarType() == varDate) return FormatDateTime(QStringLiteral("dd.mm.yyyy"), v.ToDateTime());
    const QString text = VarToStr(v);
    // The server's days (yyyymmdd) as the user reads them.
    if (text.size() == 8 && text.toInt() > 0 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid())
        return text.mid(6, 2) + u'.' + text.mid(4, 2) + u'.' + text.left(4);
    return text;
}

// Tells the user when there is nothing to show and returns true, so the caller has only to stop. A
// dataset that isn't open counts as empty.
bool emptyResult(TDataSet *Master)
{
    if (Master && Master->Active() && Master->RecordCount() > 0) return false;
    MessageDlgEx(
        MessageTextOr(QStringLiteral("inf_ReportIsEmpty"), QStringLiteral("Справката няма редове за избрания период.")),
        mtInformation, MsgButtons({mbOK}), 0);
    return true;
}

}   // namespace

// Gathers the heading shared by the HTML page and the print form. The numbers are the places used
// when a parameter has no row of its name: start, end, object, report.
reports::THtmlHeader TfBrAccountReportResult::Header() const
{
    reports::THtmlHeader header{LocalData.CompanyName, paramText(m_params, "Object", 2),
                                paramText(m_params, "Report", 3), paramText(m_params, "StartDate", 0),
                                paramText(m_params, "EndDate", 1)};
    // If the parameters don't name the report, the default value the window was opened with does.
    if (header.Report.trimmed().isEmpty())
        header.Report = VarToStr(defaultOf(pblDefaultValues, QStringLiteral("report_id")));
    return header;
}

bool TfBrAccountReportResult::GenerateHTMLfromDS(TDataSet *DataSet)
{
    try {
        const QByteArray page = reports::ReportHtml(DataSet, Header());
        // QSaveFile writes to a temporary file and puts it in place at commit, so a failed or
        // short write leaves the former page whole. Each of the three failures ends in the same
        // exception, which is logged below and returned as false.
        QSaveFile file(FileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
            throw Exception(QStringLiteral("%1: %2").arg(FileName(), file.errorString()));
        return true;
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfBrAccountReportResult.GenerateHTMLfromDS");
        return false;
    }
}

// Builds the print form as JSON from the fields visible now, since a report's columns are known
// only once it has run. It consists of a title, column heads, a detail band for the rows and a
// footer with the page number.
QByteArray TfBrAccountReportResult::PrintFormDefinition() const
{
    // Landscape A4: 277 mm between the margins; the line number and the description take their share, the
    // amounts the rest, no narrower than 22 mm (a wide report makes the page wider).
    QList<TField *> fields;
    for (TField *f : cdsMaster->Fields())
        if (f->Visible() && (f->Tag() & ftbVisible) &&
            f->FieldName().compare(QLatin1String("Bold"), Qt::CaseInsensitive) != 0 &&
            f->FieldName().compare(QLatin1String("Italic"), Qt::CaseInsensitive) != 0 &&
            f->FieldName().compare(QLatin1String("Underline"), Qt::CaseInsensitive) != 0)
            fields << f;
    const double room = 277.0;
    double fixed = 0;
    int amounts = 0;
    for (TField *f : fields) {
        if (f->FieldName().compare(QLatin1String("Line_No"), Qt::CaseInsensitive) == 0)
            fixed += 16;
        else if (f->FieldName().compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0)
            fixed += 90;
        else
            ++amounts;
    }
    // With Line_No and Description taking 106 mm, 171 mm remain: four amounts get 42.75 mm each,
    // while ten would get 17.1 and are raised to 22. The width then grows to 106 + 220 = 326 mm.
    const double each = amounts > 0 ? std::max(22.0, (room - fixed) / amounts) : 0;
    const double width = std::max(room, fixed + each * amounts);
    auto font = [](int size, bool bold) {
        return QJsonObject{{QStringLiteral("name"), QStringLiteral("DejaVu Sans")},
                           {QStringLiteral("size"), size},
                           {QStringLiteral("bold"), bold}};
    };
    // An empty text is replaced by a space, so the element is written with some text in any case.
    auto text = [&](const QString &name, double x, double y, double w, double h, const QString &t, int size, bool bold,
                    const char *align = "left") {
        return QJsonObject{{QStringLiteral("kind"), QStringLiteral("text")},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("x"), x},
                           {QStringLiteral("y"), y},
                           {QStringLiteral("width"), w},
                           {QStringLiteral("height"), h},
                           {QStringLiteral("text"), t.isEmpty() ? QStringLiteral(" ") : t},
                           {QStringLiteral("align"), QString::fromLatin1(align)},
                           {QStringLiteral("font"), font(size, bold)}};
    };
    const reports::THtmlHeader h = Header();
    QJsonArray title;
    double y = 0;
    // Each line moves y down by 6 mm, and the height of the title band is taken from where y ends:
    // 34 mm with an object, 28 mm without.
    auto titleLine = [&](const QString &t, int size, bool bold) {
        title.append(text(QStringLiteral("Title%1").arg(title.size() + 1), 0, y, width, 6, t, size, bold));
        y += 6;
    };
    titleLine(h.Company, 11, true);
    if (!h.Object.trimmed().isEmpty()) titleLine(QStringLiteral("Обект : ") + h.Object, 9, false);
    titleLine(QStringLiteral("Справка : ") + h.Report, 9, false);
    titleLine(QStringLiteral("Начална дата : ") + h.StartDate, 9, false);
    titleLine(QStringLiteral("Крайна дата : ") + h.EndDate, 9, false);
    QJsonArray heads, cells;
    double x = 0;
    for (int i = 0; i < fields.size(); ++i) {
        TField *f = fields[i];
        // Everything that isn't a text field is set to the right, the line number included, and
        // its head follows suit.
        const bool number = f->DataType() != TFieldType::ftString && f->DataType() != TFieldType::ftWideString;
        // These widths have to agree with the sums above, or the columns would no longer fill the
        // computed width.
        const double w = f->FieldName().compare(QLatin1String("Line_No"), Qt::CaseInsensitive) == 0 ? 16
            : f->FieldName().compare(QLatin1String("Description"), Qt::CaseInsensitive) == 0        ? 90
                                                                                                    : each;
        // Head and cell share x and width, so they stand under each other; the 1 mm taken off
        // keeps neighbouring columns apart.
        heads.append(text(QStringLiteral("Head%1").arg(i + 1), x, 0, w - 1, 7, f->DisplayLabel(), 8, true,
                          number ? "right" : "left"));
        QJsonObject cell{{QStringLiteral("kind"), QStringLiteral("data")},
                         {QStringLiteral("name"), QStringLiteral("Cell%1").arg(i + 1)},
                         {QStringLiteral("x"), x},
                         {QStringLiteral("y"), 0},
                         {QStringLiteral("width"), w - 1},
                         {QStringLiteral("height"), 6},
                         {QStringLiteral("field"), f->FieldName()},
                         {QStringLiteral("view"), QStringLiteral("dscMaster")},
                         {QStringLiteral("align"), number ? QStringLiteral("right") : QStringLiteral("left")},
                         {QStringLiteral("font"), font(8, false)}};
        if (f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftBCD)
            cell.insert(QStringLiteral("format"), QStringLiteral("#,##0.00"));
        cells.append(cell);
        x += w;
    }
    heads.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("line")},
                             {QStringLiteral("name"), QStringLiteral("Rule")},
                             {QStringLiteral("x"), 0},
                             {QStringLiteral("y"), 7.5},
                             {QStringLiteral("width"), width},
                             {QStringLiteral("height"), 0}});
    const QJsonObject footer{{QStringLiteral("kind"), QStringLiteral("data")},
                             {QStringLiteral("name"), QStringLiteral("PageNo")},
                             {QStringLiteral("x"), width - 30},
                             {QStringLiteral("y"), 0},
                             {QStringLiteral("width"), 30},
                             {QStringLiteral("height"), 5},
                             {QStringLiteral("expr"), QStringLiteral("page")},
                             {QStringLiteral("align"), QStringLiteral("right")},
                             {QStringLiteral("font"), font(7, false)}};
    QJsonObject page{{QStringLiteral("orientation"), QStringLiteral("landscape")},
                     {QStringLiteral("margins"), QJsonArray{10, 10, 10, 10}}};
    // A report wider than the room gets a page size of its own: the 326 mm of ten amounts plus two
    // margins of 10 give 346 by 210 mm. The orientation is removed because the width and height
    // already settle the shape.
    if (width > room) {
        page.insert(QStringLiteral("width"), width + 20);
        page.insert(QStringLiteral("height"), 210);
        page.remove(QStringLiteral("orientation"));
    } else {
        page.insert(QStringLiteral("size"), QStringLiteral("A4"));
    }
    const QJsonObject report{{QStringLiteral("name"), QStringLiteral("Result")},
                             {QStringLiteral("description"), QStringLiteral("dscMaster;cdsMaster")},
                             {QStringLiteral("page"), page},
                             {QStringLiteral("bands"),
                              QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("title")},
                                                     {QStringLiteral("name"), QStringLiteral("Heading")},
                                                     {QStringLiteral("height"), y + 4},
                                                     {QStringLiteral("elements"), title}},
                                         QJsonObject{{QStringLiteral("kind"), QStringLiteral("pageHeader")},
                                                     {QStringLiteral("name"), QStringLiteral("Columns")},
                                                     {QStringLiteral("height"), 9},
                                                     {QStringLiteral("elements"), heads}},
                                         QJsonObject{{QStringLiteral("kind"), QStringLiteral("detail")},
                                                     {QStringLiteral("name"), QStringLiteral("Lines")},
                                                     {QStringLiteral("height"), 6},
                                                     {QStringLiteral("view"), QStringLiteral("dscMaster")},
                                                     {QStringLiteral("elements"), cells}},
                                         QJsonObject{{QStringLiteral("kind"), QStringLiteral("pageFooter")},
                                                     {QStringLiteral("name"), QStringLiteral("Footer")},
                                                     {QStringLiteral("height"), 6},
                                                     {QStringLiteral("elements"), QJsonArray{footer}}}}}};
    const QJsonObject form{{QStringLiteral("format"), QStringLiteral("corvan-print-form")},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("name"), Caption()},
                           {QStringLiteral("reports"), QJsonArray{report}}};
    return QJsonDocument(form).toJson(QJsonDocument::Compact);
}

// Loads the generated form into the print engine, connects the data and runs it. It returns true
// only when the engine has finished without an error; errors are shown to the user and logged
// here, so the caller needn't report them.
bool TfBrAccountReportResult::RunPrintForm()
{
    bool printed = false;
    TRvProject *project = DM->RvProject();
    TRvSystem *engine = DM->RvSystem;
    try {
        // Turns the wait cursor on for the length of the try block. On an exception the destructor
        // runs before the handler, so the error message appears under the normal cursor.
        struct TWait {
            TWait() { Screen()->SetCursor(crHourGlass); }
            ~TWait() { Screen()->SetCursor(crDefault); }
        } wait;
        OpenPrintProject(project, PrintFormDefinition(), Caption());
        engine->SystemPreview.FormState = 2;
        // A form without a report that can be selected ends with a message and leaves printed at
        // false.
        if (project->ReportList().isEmpty() || !project->SelectReport(0)) {
            ShowPrintFormLoadError();
        } else if (ConnectPFDataSets(pblForm_Id, QString()) == 0) {
            TDataSet *last = nullptr;
            SetRaveParams(project, last);
            // Clears the one bit that allows the setup dialog and keeps the other options; printer
            // and copies are set by the next lines instead.
            engine->SystemSetups &= uint16_t(~ssAllowSetup);
            engine->SystemPrinter.Copies = 1;
            engine->SystemPrinter.Collate = true;
            engine->SystemPrinter.Printer = CurrentReportPrinter();
            // The engine reports failure by its return value, which is turned into an exception
            // here so that all failures take the same path.
            if (!project->Execute()) throw Exception(project->LastError());
            printed = true;
        }
    } catch (const std::exception &e) {
        ShowPrintRunError(errorTextOf(e));
        TELException(errorTextOf(e), "TfBrAccountReportResult.RunPrintForm");
    }
    // The clean-up stands after the handler and so runs after success and after a caught error
    // alike. The result goes back to its first row, since printing moves through the dataset the
    // grid shows.
    project->Close();
    DestroyCreatedDataSets();
    cdsMaster->First();
    return printed;
}

void TfBrAccountReportResult::acPreviewExecute(TObject *)
{
    if (emptyResult(cdsMaster)) return;
    GenerateHTMLfromDS(cdsMaster);
    // A ShellOpen handler, when one is set, receives the file in place of the desktop; without one
    // the page is opened as a local file address through the UI service, if there is one.
    if (ShellOpen)
        ShellOpen(QStringLiteral("open"), FileName());
    else if (UIService())
        UIService()->OpenUrl(QUrl::fromLocalFile(FileName()).toString());
}

void TfBrAccountReportResult::acPrintExecute(TObject *)
{
    // The right to print is checked before the result is looked at, and the destination is set
    // before RunPrintForm starts the engine.
    CheckPrintRight();
    if (emptyResult(cdsMaster)) return;
    SetReportDestination(false);
    RunPrintForm();
}
