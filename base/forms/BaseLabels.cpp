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
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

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
        if (!pblFormRights.PrintRight)
            throw Exception(
                RightMessage(QStringLiteral("err_PrintNotAllowed"),
                             QStringLiteral("Текущият потребител няма права за печат за форма с код : %s")));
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
        if (!pblFormRights.PrintRight)
            throw Exception(
                RightMessage(QStringLiteral("err_PrintNotAllowed"),
                             QStringLiteral("Текущият потребител няма права за печат за форма с код : %s")));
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
