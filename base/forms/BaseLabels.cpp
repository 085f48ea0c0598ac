// TfBase: label printing. Label forms are print forms marked isLabelForm, registered under the list's FormID (a
// card's odd FormID uses the even one below); they always go to the label printer of the client's settings, one
// print run per record of the label data, with a copy count per record.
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
// A dataset holding the current record of Source alone: what one label's print run reads.
std::unique_ptr<TClientDataSet> currentRecordOf(TDataSet *Source)
{
    auto copy = std::make_unique<TClientDataSet>(nullptr);
    for (TField *f : Source->Fields()) copy->AddFieldDef(f->FieldName(), f->DataType(), f->Size());
    copy->CreateDataSet();
    copy->Append();
    for (TField *f : Source->Fields()) copy->FieldByName(f->FieldName())->SetValue(f->Value());
    copy->Post();
    return copy;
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
                if (!project->Execute()) throw Exception(project->LastError());
            };
            TIncClientDataSet *labels = CreatedCDS.isEmpty() ? nullptr : CreatedCDS.last();
            if (labels && labels->Active()) {
                // One print run per record, reading that record alone.
                TRvDataSetConnection *con = connectionOf(labels);
                TField *quantity = labels->FindField(QStringLiteral("Quantity"));
                for (labels->First(); !labels->Eof(); labels->Next()) {
                    TDataSet *current = labels;
                    SetLabelRaveParams(project, current);
                    const int copies = Select && quantity ? quantity->AsInteger() : Copies;
                    if (copies < 1) continue;   // a record of no quantity has no label
                    const std::unique_ptr<TClientDataSet> one = currentRecordOf(labels);
                    if (con) con->SetDataSet(one.get());
                    try {
                        print(copies);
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
