// TfBase: label printing. Label forms are print forms marked isLabelForm, registered under the list's FormID (a
// card's odd FormID uses the even one below); they always go to the label printer of the client's settings. One
// run prints the labels of the records the user chose (marked in the screen's grid, else the current record) as one
// print job, many labels to a sheet as the form lays them out, each record as many times as its copy count.
#include "base/forms/Base.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/print/ImageListBox.h"
#include "base/print/uPrintUtils.h"
#include "base/print/uSelectPF.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvProject.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>
#include <memory>

using namespace base_helpers;

namespace {
Variant row4(const QString &Field, const QString &Op, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join)});
}

// The label printer for the scope; the report printer chosen before comes back after it.
struct TLabelPrinter {
    TLabelPrinter() : previous(CurrentReportPrinter()) { SetCurrentReportPrinter(LocalData.LabelPrinterName); }
    ~TLabelPrinter() { SetCurrentReportPrinter(previous); }
    TLabelPrinter(const TLabelPrinter &) = delete;
    TLabelPrinter &operator=(const TLabelPrinter &) = delete;
    QString previous;
};
}   // namespace

void TfBase::PrintLabel(bool Select)
{
    try {
        CheckPrintRight();
        const int formId = PrintFormId();
        const Variant filter = VarArrayOf(
            {row4(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="),
                  Variant(QuotedStr(LocalData.CompanyID)), QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="), Variant(formId),
                  QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0), QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.isLabelForm"), QStringLiteral("="), Variant(1),
                  QStringLiteral("AND")),
             row4(QStringLiteral("S_AppPrintForms.DefaultPF"), QStringLiteral("="), Variant(1), QString())});
        Variant row;
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_AppPrintForms"), QStringLiteral("PrintForm_Id"),
                                                 filter, row, false) < 1) {
            MessageDlgEx(messageText("err_NotRegistredPF", QStringLiteral("Няма регистрирана принт форма")), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        const QString id = VarIsArray(row) ? VarToStr(row[VarArrayLowBound(row)]) : VarToStr(row);
        TLabelPrinter printer;
        SetLabelRaveProject(id, formId, Select, QString(), 1);
        RememberPrintForm(FormSettingsNodeName(), id);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.PrintLabel");
    }
}

void TfBase::acPrintLabelSelectExecute(TObject *)
{
    TfSelectPF *dialog = nullptr;
    try {
        CheckPrintRight();
        const int formId = PrintFormId();
        Variant rows;
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_AppPrintForms"),
                                                 QStringLiteral("PrintForm_Id, PFDescr"), PrintFormFilter(formId, true),
                                                 rows, true) < 1 ||
            !VarIsArray(rows)) {
            MessageDlgEx(messageText("err_NotRegistredPF", QStringLiteral("Няма регистрирана принт форма")), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        dialog = New<TfSelectPF>(this);
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant &r = rows[i];
            if (VarIsArray(r) && VarArrayHighBound(r) - VarArrayLowBound(r) >= 1)
                dialog->AddPrintForm(VarToStr(r[VarArrayLowBound(r) + 1]), VarToStr(r[VarArrayLowBound(r)]));
        }
        const QString node = FormSettingsNodeName();
        const QString remembered = RememberedPrintForm(node);
        if (!remembered.isEmpty()) dialog->SelectById(remembered);
        dialog->ShowPrintForEachQuantity(true);
        if (dialog->ShowModal() == mrOk) {
            SetReportDestination(dialog->Preview());
            TLabelPrinter printer;
            if (dialog->SelectedIndex() < 0 && dialog->Count() > 0) dialog->lbPrintForms->SetItemIndex(0);
            const TIdStore *chosen = dialog->SelectedItem();
            if (!chosen) throw Exception(QStringLiteral("No label form was chosen"));
            const QString id = chosen->id;
            if (dialog->PrintForEachQuantity())
                SetLabelRaveProject(id, formId, true, QString(), 1);
            else
                SetLabelRaveProject(id, formId, false, QString(), dialog->Copies());
            RememberPrintForm(node, id);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBase.acPrintLabelSelectExecute");
    }
    if (dialog) FreeComponentNow(dialog);
}

namespace {
// The most labels one run prints (a record's quantity or the copy count beyond it is cut to it).
constexpr int kMaxLabels = 10000;

// The key values ("Id") of the records the user chose on the screen: those marked in a grid over Master, else the
// current record; none when the master has no Id or no record.
QStringList chosenKeys(TComponent *Screen, TDataSet *Master)
{
    QStringList keys;
    if (!Master || !Master->Active() || Master->IsEmpty()) return keys;
    TField *id = Master->FindField(QStringLiteral("Id"));
    if (!id) return keys;
    for (int i = 0; i < Screen->ComponentCount(); ++i) {
        auto *grid = dynamic_cast<TwwDBGrid *>(Screen->Components(i));
        if (!grid || grid->DataSet() != Master || grid->SelectedCount() == 0) continue;
        const TBookmark here = Master->GetBookmark();
        Master->DisableControls();
        try {
            for (int m = 0; m < grid->SelectedCount(); ++m) {
                const TBookmark mark = grid->SelectedBookmark(m);
                if (!Master->BookmarkValid(mark)) continue;
                Master->GotoBookmark(mark);
                keys << id->AsString();
            }
            if (Master->BookmarkValid(here)) Master->GotoBookmark(here);
        } catch (...) {
            Master->EnableControls();
            throw;
        }
        Master->EnableControls();
        return keys;
    }
    keys << id->AsString();
    return keys;
}

// Whether the label data holds the screen's records: it has an Id and one of its records has a chosen key.
bool holdsChosenRecords(TDataSet *Source, const QStringList &Keys)
{
    TField *id = Keys.isEmpty() ? nullptr : Source->FindField(QStringLiteral("Id"));
    if (!id) return false;
    for (Source->First(); !Source->Eof(); Source->Next())
        if (Keys.contains(id->AsString())) return true;
    return false;
}

// The labels of one run: the chosen records of the label data when it holds the screen's records, else every
// record of it (data of its own, as lines or quantities), each as many times as its count says, in the data's
// order.
std::unique_ptr<TClientDataSet> labelSheet(TDataSet *Source, const QStringList &Keys, bool PerQuantity, int Copies)
{
    auto sheet = std::make_unique<TClientDataSet>(nullptr);
    for (TField *f : Source->Fields()) sheet->AddFieldDef(f->FieldName(), f->DataType(), f->Size());
    sheet->CreateDataSet();
    TField *id = holdsChosenRecords(Source, Keys) ? Source->FindField(QStringLiteral("Id")) : nullptr;
    TField *quantity = PerQuantity ? Source->FindField(QStringLiteral("Quantity")) : nullptr;
    int total = 0;
    for (Source->First(); !Source->Eof() && total < kMaxLabels; Source->Next()) {
        if (id && !Keys.contains(id->AsString())) continue;
        const int count = std::min(quantity ? quantity->AsInteger() : Copies, kMaxLabels - total);
        for (int n = 0; n < count; ++n) {   // a record of no quantity has no label
            sheet->Append();
            for (TField *f : Source->Fields()) sheet->FieldByName(f->FieldName())->SetValue(f->Value());
            sheet->Post();
        }
        total += std::max(count, 0);
    }
    sheet->First();
    return sheet;
}

// The data module's connection that reads DataSet, or none.
TRvDataSetConnection *connectionOf(TDataSet *DataSet)
{
    for (int i = 0; i < DM->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<TRvDataSetConnection *>(DM->Components(i)); c && c->DataSet() == DataSet) return c;
    return nullptr;
}
}   // namespace

void TfBase::SetLabelRaveProject(const QString &PF_Id, int Form_Id, bool Select, const QString &Doc_Id, int Copies)
{
    TRvProject *project = DM->RvProject();
    TRvSystem *engine = DM->RvSystem;
    std::unique_ptr<TIncClientDataSet> form;
    try {
        THourGlass wait;
        form.reset(OpenPrintForm(PF_Id, Form_Id, QString(), true));
        const QByteArray definition = form->FieldByName(QStringLiteral("PrintForm"))->AsBytes();
        const QString name = form->FieldByName(QStringLiteral("PFDescr"))->AsString();
        form->Close();
        OpenPrintProject(project, definition, name);
        if (project->ReportList().isEmpty() || !project->SelectReport(0)) {
            ShowPrintFormLoadError();
        } else if (ConnectPFDataSets(Form_Id, Doc_Id) == 0) {
            engine->SystemSetups &= uint16_t(~ssAllowSetup);
            engine->SystemPrinter.Collate = true;
            engine->SystemPrinter.Printer = CurrentReportPrinter();
            auto print = [&](int copies) {
                engine->SystemPrinter.Copies = uint16_t(std::min(copies, 9999));
                // A run the user stopped (the status window's Cancel) prints nothing and is no fault.
                if (!project->Execute() && !engine->Aborted()) throw Exception(project->LastError());
            };
            TIncClientDataSet *labels = CreatedCDS.isEmpty() ? nullptr : CreatedCDS.last();
            if (labels && labels->Active()) {
                // One print job: the chosen records' labels placed on the sheets as the form lays them out.
                const std::unique_ptr<TClientDataSet> sheet =
                    labelSheet(labels, chosenKeys(this, cdsMaster), Select, Copies);
                if (!sheet->IsEmpty()) {
                    TRvDataSetConnection *con = connectionOf(labels);
                    if (con) con->SetDataSet(sheet.get());
                    try {
                        TDataSet *current = sheet.get();
                        SetLabelRaveParams(project, current);
                        print(1);
                    } catch (...) {
                        if (con) con->SetDataSet(labels);
                        throw;
                    }
                    if (con) con->SetDataSet(labels);
                }
            } else {
                TDataSet *none = nullptr;
                SetLabelRaveParams(project, none);
                if (Copies >= 1) print(Copies);
            }
        }
    } catch (const std::exception &e) {
        ShowPrintRunError(errorText(e));
        TELException(errorText(e), "TfBase.SetLabelRaveProject");
    }
    project->Close();
    form.reset();
    DestroyCreatedDataSets();
}
