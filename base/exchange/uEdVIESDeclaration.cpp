/*
 * Shows a declaration for one period and exports it from the datasets already loaded. The period
 * lives in pblParams: DoShowForm hands it to the base when the caller supplies it and otherwise
 * opens the filter window, while SetPblFilter checks and merges a range given later. The base
 * reads the master, and acGetDetailsExecute then reads the remaining datasets with the same
 * pblParams, so it has to run after they are set. FormShow makes that call the first time,
 * SetPblFilter on later changes.
 */
#include "base/exchange/uEdVIESDeclaration.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uTableFilter.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"

#include <QtCore/QDate>

// The fields are read-only because they show what the server computed. The two OnUpdate lines keep
// the export actions in step with the loaded declaration.
CORVAN_SCREEN(TfEdVIESDeclaration, R"~(
set self Caption="VIES декларация"
object acExportTXT: TAction in AcListBase Caption="Експорт .TXT"
object acExportCSV: TAction in AcListBase Caption="Експорт CSV"
object miExportTXT: TMenuItem in pmDocument Action=acExportTXT
object miExportCSV: TMenuItem in pmDocument Action=acExportCSV
on acExportTXT.OnExecute acExportTXTExecute
on acExportTXT.OnUpdate acExportTXTUpdate
on acExportCSV.OnExecute acExportCSVExecute
on acExportCSV.OnUpdate acExportCSVUpdate
dataset cdsMaster
tab pcMaster tsMainData "Декларация"
section "Декларатор"
field N_Employee_PIN "ЕГН/ЛНЧ" edit ReadOnly=true
field N_Employee_Name "Име" edit ReadOnly=true Width=240
field N_City_Name "Населено място (гр./с.)" edit ReadOnly=true
field N_City_Post_Code "Пощенски код" edit ReadOnly=true
field N_Employee_Address "Адрес" edit ReadOnly=true Width=240
field VIES_Label "В качество на" combo ReadOnly=true
section "Регистрирано лице"
field TaxNo "No по ЗДДС" edit ReadOnly=true
field Name "Име/Наименование" edit ReadOnly=true Width=240
field Address "Адрес" edit ReadOnly=true Width=240
section "Общ оборот"
field Total "Данъчна основа" number ReadOnly=true
field TotalValue_LCY "Данъчна осн. ВОД" number ReadOnly=true
field VIESRowCount "Брой редове" number ReadOnly=true
)~",
              {SCREEN_HANDLER(TfEdVIESDeclaration, acExportTXTExecute),
               SCREEN_HANDLER(TfEdVIESDeclaration, acExportTXTUpdate),
               SCREEN_HANDLER(TfEdVIESDeclaration, acExportCSVExecute),
               SCREEN_HANDLER(TfEdVIESDeclaration, acExportCSVUpdate)});

TfEdVIESDeclaration::~TfEdVIESDeclaration() = default;

// Builds name and value pairs with the days as text. For 1 to 31 March 2024 the values are
// "20240301" and "20240331", the same form that SetPblFilter produces.
Variant TfEdVIESDeclaration::RangeParams(const QString &FirstName, TDateTime First, const QString &SecondName,
                                         TDateTime Second)
{
    return VarArrayOf({VarArrayOf({Variant(FirstName), Variant(FormatDateTime(QStringLiteral("yyyymmdd"), First))}),
                       VarArrayOf({Variant(SecondName), Variant(FormatDateTime(QStringLiteral("yyyymmdd"), Second))})});
}

TModalResult TfEdVIESDeclaration::DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                                             const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                                             const TDefaultValues &DefValues, const Variant &Params)
{
    // The first default value is the start and the second the end, by position; further ones are
    // ignored. They become parameters here, so the base gets an empty list of defaults.
    if (DefValues.size() >= 2)
        return TfBaseEditDocument::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, {},
                                              RangeParams(DefValues[0].FieldName, VarToDateTime(DefValues[0].Value),
                                                          DefValues[1].FieldName, VarToDateTime(DefValues[1].Value)));
    // A ready parameter array is passed on as it stands.
    if (VarIsArray(Params))
        return TfBaseEditDocument::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, {}, Params);
    // From the navigation: the base prepares the screen without reading it (the run-time parameter path), then the
    // user gives the range. Without the read right or a catalogue entry the base refuses as usual.
    const bool ask = pblFormRights.ReadRight && GetFromDataObject(QString::number(Form_Id), 0) != nullptr;
    // Set before the base call, because the base chooses its path by it. It is also cleared when
    // there is nothing to ask.
    prvHasRuntimeParameter = ask;
    // This result comes from preparing the screen. It is returned even though the range is asked
    // for afterwards, so it says nothing about the user's answer.
    const TModalResult result =
        TfBaseEditDocument::DoShowForm(Form_Id, ShowOption, Filter, RestrictFilter, SelectedRecords, {}, Params);
    if (!ask) return result;
    try {
        Variant descr;
        if (!DM || !DM->GetServerMethods() || pblUsedCDS.isEmpty())
            throw Exception(QStringLiteral("ParentConnection is not assigned"));
        // Index 0 is the master. Its descriptions must be stored before acTableFilterExecute runs,
        // since that hands them to the window.
        DM->GetServerMethods()->GetFieldsDescription(pblForm_Id, 0, descr);
        pblUsedCDS[0].vFieldsDescr = descr;
        acTableFilterExecute(this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVIESDeclaration.DoShowForm"));
        MessageDlgEx(QString::fromUtf8(e.what()), mtError, MsgButtons({mbOK}), 0);
        // The screen is still hidden at this point, so without closing it a form the user cannot
        // see would remain.
        Close();
    }
    return result;
}

void TfEdVIESDeclaration::acTableFilterExecute(TObject *)
{
    try {
        auto *window = New<TfTableFilter>(this);
        window->SetCaption(Caption());
        window->cdsLocal = dynamic_cast<TClientDataSet *>(cdsMaster.get());
        // The descriptions, filter and parameters in force are all handed over before InitStrGrid
        // and DoShowReportFilter are called.
        window->OleFieldDescr = pblUsedCDS.isEmpty() ? Variant::Null() : pblUsedCDS[0].vFieldsDescr;
        window->lcPblFilter = pblFilter;
        window->lcPblParams = pblParams;
        // A screen not shown yet goes when the window is closed without a range.
        window->pblOwnerWaits = !Visible();
        window->InitStrGrid();
        window->DoShowReportFilter();
        // Remembered only once the window has opened. The reference is weak, so it does not keep a
        // closed window alive.
        m_paramWindow = window;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVIESDeclaration.acTableFilterExecute"));
    }
}

// Works in three steps: turn the period values into yyyymmdd, merge them with the parameters in
// force, then let the base read. A bad date returns during the first step, before pblParams is
// touched, so the old range stays valid.
void TfEdVIESDeclaration::SetPblFilter(const Variant &Filter, const Variant &varParams, bool doGetAllFilter)
{
    Variant params = varParams;
    if (VarIsArray(params))
        for (int i = params.LowBound(); i <= params.HighBound(); ++i) {
            Variant row = params[i];
            // A usable row holds at least a name and a value; anything shorter is left as it is.
            if (!VarIsArray(row) || row.HighBound() - row.LowBound() < 1) continue;
            const QString name = VarToStr(row[row.LowBound()]);
            // Only the two period parameters are checked as dates. Others pass through unchanged.
            if (name.compare(QLatin1String("pStartPeriod"), Qt::CaseInsensitive) != 0 &&
                name.compare(QLatin1String("pEndPeriod"), Qt::CaseInsensitive) != 0)
                continue;
            const Variant value = row[row.LowBound() + 1];
            QString day;
            if (value.VarType() == varDate) {
                day = FormatDateTime(QStringLiteral("yyyymmdd"), VarToDateTime(value));
            } else {
                const QString text = VarToStr(value).trimmed();
                // Eight characters are not enough, the day must exist: "20240229" is taken as is,
                // while "20230229" fails here and goes to GenerateDate.
                if (text.size() == 8 && QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid()) {
                    day = text;
                } else if (!text.isEmpty()) {
                    try {
                        day = GenerateDate(text, true);
                    } catch (const std::exception &) {}
                    // The converted text is checked again, and an exception from GenerateDate
                    // leaves it empty. Both ways end in the message below, as does a blank value.
                    if (day.size() != 8 || !QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid()) day.clear();
                }
            }
            if (day.isEmpty()) {
                MessageDlgEx(name + QStringLiteral(" - ") +
                                 MessageTextOr(QStringLiteral("err_ReportParamNotDate"),
                                               QStringLiteral("стойността не е дата")) +
                                 QStringLiteral(": \"") + VarToStr(value) + QStringLiteral("\""),
                             mtError, MsgButtons({mbOK}), 0);
                return;
            }
            row[row.LowBound() + 1] = Variant(day);
            params[i] = row;
        }
    // A range given again replaces the one in force (the base would add it after it).
    TVariantArray merged = VarIsArray(pblParams) ? pblParams.Elements() : TVariantArray();
    if (VarIsArray(params))
        for (int i = params.LowBound(); i <= params.HighBound(); ++i) {
            const Variant &p = params[i];
            bool replaced = false;
            // Names are compared without regard to case and only the first match is replaced. A
            // name not found is appended after the loop.
            for (Variant &old : merged)
                if (!replaced && VarIsArray(old) && VarIsArray(p) &&
                    VarToStr(old[old.LowBound()]).compare(VarToStr(p[p.LowBound()]), Qt::CaseInsensitive) == 0) {
                    old = p;
                    replaced = true;
                }
            if (!replaced) merged.append(p);
        }
    const Variant before = pblParams;
    // Emptied so that the base starts from the merged list alone. If the base leaves no array
    // behind, the saved value is put back afterwards.
    pblParams = Variant::Null();
    // Taken before the base call, which may show the screen for the first time. In that case
    // FormShow reads the lines, and reading them here as well would request them twice.
    const bool shown = Visible();
    TfBaseEditDocument::SetPblFilter(Filter, merged.isEmpty() ? Variant::Null() : Variant(merged), doGetAllFilter);
    if (!VarIsArray(pblParams)) pblParams = before;
    if (shown) acGetDetailsExecute(this);
}

void TfEdVIESDeclaration::FormShow(TObject *Sender)
{
    TfBaseEditDocument::FormShow(Sender);
    acGetDetailsExecute(this);
}

void TfEdVIESDeclaration::acGetDetailsExecute(TObject *)
{
    Screen()->SetCursor(crHourGlass);
    try {
        // Starts at 1 because the master at index 0 is read by the base.
        for (int i = 1; i < pblUsedCDS.size(); ++i) {
            TCDSOptions &e = pblUsedCDS[i];
            if (!e.CDS || !DM || !DM->GetServerMethods()) continue;
            Variant descr;
            // The last argument is 1 only while no descriptions are held for this dataset, so
            // later reads ask for the data alone. A non-zero result skips this dataset and the
            // loop goes on with the next.
            if (DM->GetServerMethods()->RequestData(pblForm_Id, i, e.ProviderName, Variant::Null(), QString(),
                                                    pblParams, descr, VarIsNull(e.vFieldsDescr) ? 1 : 0) != 0)
                continue;
            if (!VarIsNull(descr)) e.vFieldsDescr = descr;
            ShowRequestedData(e);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdVIESDeclaration.acGetDetailsExecute"));
    }
    // Reached after success and after a caught exception alike, so the hourglass does not stay on.
    Screen()->SetCursor(crDefault);
}

namespace {
// Relies on the row count in the master, not on counting the detail rows. A closed dataset or a
// missing field counts as no lines.
bool hasLines(TDataSet *Master)
{
    TField *count = Master && Master->Active() ? Master->FindField(QStringLiteral("VIESRowCount")) : nullptr;
    return count && count->AsInteger() > 0;
}
}   // namespace

void TfEdVIESDeclaration::acExportTXTUpdate(TObject *)
{
    // Evaluated on each action update, so the button follows a newly read range without being
    // told.
    acExportTXT->SetEnabled(hasLines(cdsMaster));
}

void TfEdVIESDeclaration::acExportCSVUpdate(TObject *)
{
    acExportCSV->SetEnabled(hasLines(cdsMaster));
}

void TfEdVIESDeclaration::acExportTXTExecute(TObject *)
{
    ExportData(etTXT);
}

void TfEdVIESDeclaration::acExportCSVExecute(TObject *)
{
    ExportData(etCSV);
}

void TfEdVIESDeclaration::ExportData(TExportType AExportType)
{
    auto *dlg = new TSaveDialog(this);
    if (AExportType == etTXT) {
        // The default extension is added when the user types a name without one: "march" becomes
        // "march.txt".
        dlg->SetDefaultExt(QStringLiteral("txt"));
        dlg->SetFilter(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
    } else {
        dlg->SetDefaultExt(QStringLiteral("CSV"));
        dlg->SetFilter(QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*"));
    }
    const bool chosen = dlg->Execute();
    // The name is read before the dialog is freed, and the cancel test comes after, so the dialog
    // is released on both ways out.
    const QString name = dlg->FileName();
    FreeComponentNow(dlg);
    if (!chosen) return;
    // Writes from the datasets as loaded; nothing is requested from the server again.
    vies::ExportDeclaration(name, cdsMaster, cdsDetail, AExportType, false);
}
