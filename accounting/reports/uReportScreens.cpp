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
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"
#include "platform/ui/UIService.h"

#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

namespace {

QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

void popupUnder(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
    button->PopupMenu()->Popup(at.X, at.Y);
}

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
    if (!agg || !no) return;
    const Variant highest = agg->Value();
    no->SetAsInteger(VarIsNull(highest) ? 1 : highest.ToInt() + Step);
}

void lineAggregate(TClientDataSet *DataSet)
{
    if (DataSet && DataSet->FindField(QStringLiteral("Line_No")) &&
        !DataSet->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(DataSet, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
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

void TfEdAccountReports::btnFunctionsClick(TObject *Sender)
{
    popupUnder(Sender);
}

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

void TfEdAccountReports::miLinesClick(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
    const Variant id = cdsMaster->FieldByName(QStringLiteral("Id"))->Value();
    RequestForm(1120, {so_Normal}, FilterRows().Where(QStringLiteral("Report_Id"), QStringLiteral("="), id),
                Variant::Null(), Variant::Null(), nullptr, reportDefault(id), this, this);
}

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

void TfEdReportColumns::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS == cdsMaster) lineAggregate(cdsMaster);
}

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
on btnFunctions.OnClick btnFunctionsClick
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
               SCREEN_HANDLER(TfReportGenerator, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfReportGenerator, cdsDetailAfterInsert)});

TfReportGenerator::~TfReportGenerator() = default;

void TfReportGenerator::btnFunctionsClick(TObject *Sender)
{
    popupUnder(Sender);
}

TModalResult TfReportGenerator::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                           const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                           const TDefaultValues &DefValues, const Variant &)
{
    const TModalResult result = TfBaseEditGrid::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords,
                                                           DefValues, Variant::Null());
    if (!DefValues.isEmpty()) m_reportId = VarToStr(DefValues.first().Value);
    loadColumns();
    return result;
}

void TfReportGenerator::loadColumns()
{
    try {
        if (pblUsedCDS.size() < 2 || !DM || !DM->ServerCalls()) return;
        cdsDetail->Close();
        TCDSOptions &e = pblUsedCDS[1];
        Variant descr;
        if (DM->ServerCalls()->RequestData(
                pblForm_Id, 1, e.ProviderName,
                FilterRows().Where(QStringLiteral("Report_Id"), QStringLiteral("="), Variant(m_reportId)), QString(),
                Variant::Null(), descr, 1) != 0)
            return;
        if (!VarIsNull(descr)) e.vFieldsDescr = descr;
        ShowRequestedData(e);
        lineAggregate(cdsDetail);
        loadTemplate();
        acGetDetailsExecute(nullptr);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.LoadMainColumnsValues");
    }
}

void TfReportGenerator::loadTemplate()
{
    m_template.clear();
    if (!cdsDetail->Active()) return;
    static const QStringList skipped{QStringLiteral("id"),
                                     QStringLiteral("line_no"),
                                     QStringLiteral("master_id"),
                                     QStringLiteral("comp_id"),
                                     QStringLiteral("c_datetime"),
                                     QStringLiteral("c_user_id"),
                                     QStringLiteral("c_businessgroup_id")};
    cdsDetail->SetFiltered(false);
    for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next()) {
        if (!cdsDetail->FieldByName(QStringLiteral("Master_Id"))->IsNull()) continue;
        QList<std::pair<QString, Variant>> entry;
        for (TField *f : cdsDetail->Fields())
            if (!skipped.contains(f->FieldName().toLower())) entry.append({f->FieldName(), f->Value()});
        m_template.append(entry);
    }
}

void TfReportGenerator::acGetDetailsExecute(TObject *)
{
    if (!cdsDetail->Active()) return;
    TField *id = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Id")) : nullptr;
    const QString line = id && !id->IsNull() ? id->AsString() : QStringLiteral("-1");
    cdsDetail->SetFilter(QStringLiteral("Master_Id=") + line);
    cdsDetail->SetFiltered(true);
    dbgDetail->SetEnabled(cdsDetail->RecordCount() > 0);
}

void TfReportGenerator::cdsMasterAfterScroll(TDataSet *DataSet)
{
    TfBaseEditGrid::cdsMasterAfterScroll(DataSet);
    if (cdsDetail && cdsDetail->Active()) acGetDetailsExecute(nullptr);
}

void TfReportGenerator::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGrid::AttachDynamicEvents(DS);
    if (DS == cdsMaster) lineAggregate(cdsMaster);
}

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

void TfReportGenerator::cdsDetailAfterInsert(TDataSet *DataSet)
{
    try {
        numberLine(DataSet, 100);
        if (TField *r = DataSet->FindField(QStringLiteral("Report_Id")))
            r->SetAsString(m_reportId.isEmpty() ? cdsMaster->FieldByName(QStringLiteral("Report_Id"))->AsString()
                                                : m_reportId);
        TField *id = cdsMaster->FindField(QStringLiteral("Id"));
        if (TField *m = DataSet->FindField(QStringLiteral("Master_Id")); m && id && !id->IsNull())
            m->SetValue(id->Value());
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.cdsDetailAfterInsert");
    }
}

void TfReportGenerator::acAddLineColumnsExecute(TObject *)
{
    try {
        if (!cdsDetail->Active() || !cdsMaster->Active() || cdsMaster->RecordCount() == 0) return;
        // The columns link to the line by its id: a new line is saved first.
        if (cdsMaster->FieldByName(QStringLiteral("Id"))->IsNull()) {
            acSave->Execute();
            if (cdsMaster->FieldByName(QStringLiteral("Id"))->IsNull()) return;
        }
        acGetDetailsExecute(nullptr);
        if (cdsDetail->RecordCount() > 0) return;
        for (const auto &entry : m_template) {
            cdsDetail->Append();
            for (const auto &[field, value] : entry)
                if (TField *f = cdsDetail->FindField(field)) f->SetValue(value);
            cdsDetail->Post();
        }
        dbgDetail->SetEnabled(true);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfReportGenerator.acAddLineColumnsExecute");
    }
}

void TfReportGenerator::acSaveExecute(TObject *Sender)
{
    const bool filtered = cdsDetail->Filtered();
    if (editing(cdsDetail)) cdsDetail->Post();
    cdsDetail->SetFiltered(false);
    TfBaseEditGrid::acSaveExecute(Sender);
    cdsDetail->SetFiltered(filtered);
    if (cdsDetail->ChangeCount() == 0 && cdsMaster->ChangeCount() == 0) loadColumns();
}

void TfReportGenerator::AppendAccounts(const QStringList &Accounts, const QString &TargetField)
{
    if (Accounts.isEmpty() || !cdsMaster->Active()) return;
    const bool inChange = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (!editing(cdsMaster)) {
            if (cdsMaster->RecordCount() == 0)
                cdsMaster->Append();
            else
                cdsMaster->Edit();
        }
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

bool TfReportGenerator::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &, bool)
{
    try {
        QStringList accounts;
        QString target;
        for (const TRecordLine &record : inSelectedRecords) {
            if (record.isEmpty()) continue;
            accounts << VarToStr(record.first().FieldValue);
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
    const QString report = m_reportId.isEmpty() && cdsMaster->Active() && cdsMaster->RecordCount() > 0
        ? cdsMaster->FieldByName(QStringLiteral("Report_Id"))->AsString()
        : m_reportId;
    RequestForm(50330, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr,
                reportDefault(Variant(report)), this, this);
}

void TfReportGenerator::miEditCommonColumnsClick(TObject *)
{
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

void TfBrAccountReportResult::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    Variant params = varParams;
    const Variant report = defaultOf(pblDefaultValues, QStringLiteral("report_id"));
    if (!VarIsNull(report)) {
        TVariantArray rows = params.IsArray() ? params.Elements() : TVariantArray();
        rows.append(VarArrayOf({Variant(QStringLiteral("Report_id")), report}));
        params = Variant(rows);
    }
    m_params = params;
    TfBrReport::SetPblFilter(Filter, params, doGetAllFilter);
}

void TfBrAccountReportResult::cdsMasterAfterOpen(TDataSet *DataSet)
{
    TfBrReport::cdsMasterAfterOpen(DataSet);
    for (TField *f : cdsMaster->Fields()) f->SetTag(f->Tag() | ftbVisible);
}

QString TfBrAccountReportResult::FileName()
{
    return GetInitialDir() + QStringLiteral("Report.html");
}

bool TfBrAccountReportResult::GenerateHTMLfromDS(TDataSet *DataSet)
{
    try {
        auto param = [&](const char *name, int position) {
            const TVariantArray rows = m_params.IsArray() ? m_params.Elements() : TVariantArray();
            for (const Variant &r : rows)
                if (r.IsArray() && VarToStr(r[r.LowBound()]).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                    return r[r.LowBound() + 1];
            if (position < rows.size() && rows[position].IsArray())
                return rows[position][rows[position].LowBound() + 1];
            return Variant::Null();
        };
        auto text = [](const Variant &v) {
            if (v.VarType() == varDate) return FormatDateTime(QStringLiteral("dd.mm.yyyy"), v.ToDateTime());
            return VarToStr(v);
        };
        reports::THtmlHeader header{LocalData.CompanyName, text(param("Object", 2)), text(param("Report", 3)),
                                    text(param("StartDate", 0)), text(param("EndDate", 1))};
        if (header.Report.trimmed().isEmpty())
            header.Report = VarToStr(defaultOf(pblDefaultValues, QStringLiteral("report_id")));
        const QByteArray page = reports::ReportHtml(DataSet, header);
        QSaveFile file(FileName());
        if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit())
            throw Exception(QStringLiteral("%1: %2").arg(FileName(), file.errorString()));
        return true;
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfBrAccountReportResult.GenerateHTMLfromDS");
        return false;
    }
}

void TfBrAccountReportResult::acPreviewExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->RecordCount() == 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_ReportIsEmpty"),
                                   QStringLiteral("Справката няма редове за избрания период.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    GenerateHTMLfromDS(cdsMaster);
    if (ShellOpen)
        ShellOpen(QStringLiteral("open"), FileName());
    else if (UIService())
        UIService()->OpenUrl(QUrl::fromLocalFile(FileName()).toString());
}

void TfBrAccountReportResult::acPrintExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->RecordCount() == 0) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_ReportIsEmpty"),
                                   QStringLiteral("Справката няма редове за избрания период.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    GenerateHTMLfromDS(cdsMaster);
    if (ShellOpen)
        ShellOpen(QStringLiteral("print"), FileName());
    else if (UIService())
        UIService()->OpenUrl(QUrl::fromLocalFile(FileName()).toString());
}
