/*
 * Builds the screen from a text description that ties the function button and its menu item to
 * their handlers, and fills the current record's template from a dialog. miAddTemplateClick waits
 * for the dialog's result, writes it through cdsMaster and then runs the save action.
 */
#include "base/formbases/uComplianceItems.h"

#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace {
constexpr int kTemplateDialogFormId = 4100;
}

CORVAN_SCREEN(TfComplianceItems, R"~(
set self Caption="Шаблони за теглови баркод"
set tsMaster Caption="Кодове"
object pmFunction: TPopupMenu
object miAddTemplate: TMenuItem in pmFunction Caption="Добавяне на шаблон за теглови баркод"
object btnFunction: TButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunction
on btnFunction.OnClick PopUpButtonClick
on miAddTemplate.OnClick miAddTemplateClick
)~",
              {SCREEN_HANDLER(TfComplianceItems, miAddTemplateClick),
               SCREEN_HANDLER(TfComplianceItems, PopUpButtonClick)});

TfComplianceItems::~TfComplianceItems() = default;

void TfComplianceItems::miAddTemplateClick(TObject *)
{
    try {
        TDialogParams params;
        params.HintCaption = QStringLiteral("Създаване на теголви баркод");
        params.HintText = QStringLiteral("Теглови баркод");
        params.BaseSheetCaption = QStringLiteral("Довавяне на шаблон за теглови баркод");
        params.BorderStyle = bsDialog;
        Variant result = Variant::Null();
        TSelectionList none;
        // The composed template comes back in result; any answer but OK leaves before the dataset
        // is touched.
        if (RequestForm(kTemplateDialogFormId, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), &none,
                        {}, this, this, &params, &result) != mrOk)
            return;
        // A record already in edit is used as it is, so its pending changes are saved along with
        // the template.
        if (!base_helpers::editing(cdsMaster->State())) cdsMaster->Edit();
        cdsMaster->FieldByName(QStringLiteral("BarCodeTemplate"))->SetAsString(VarToStr(result));
        acSave->Execute();
    } catch (const std::exception &e) {
        // An exception from the dialog, the field or the save ends here in the log and doesn't
        // reach the menu.
        TELException(base_helpers::errorText(e), "TfComplianceItems.miAddTemplateClick");
    }
}
