/*
 * Declares the vehicle model grid's extra controls and handles their clicks. The button's handler
 * drops down the popup menu, and the menu entry's handler opens the options screen for the grid's
 * current row. That row supplies both the filter and the defaults handed to the new screen.
 */
#include "service/vehicles/uBrVehicleModel.h"

#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The handlers named in the "on" lines are matched by the SCREEN_HANDLER list below, so a renamed
// handler must change in both places.
CORVAN_SCREEN(TfBrVehicleModel, R"~(
set self Caption="Модели автомобили"
object btnFunctions: TButton in pMainHolder Caption="Функции" Align=alLeft Width=110
object pmFunction: TPopupMenu
object miShipInvoice: TMenuItem in pmFunction Caption="Опции" Visible=false
on btnFunctions.OnClick btnFunctionsClick
on miShipInvoice.OnClick miShipInvoiceClick
)~",
              {SCREEN_HANDLER(TfBrVehicleModel, btnFunctionsClick),
               SCREEN_HANDLER(TfBrVehicleModel, miShipInvoiceClick)});

TfBrVehicleModel::~TfBrVehicleModel() = default;

void TfBrVehicleModel::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The point (0, Height) is the button's bottom left corner, so the menu opens just under it; a
    // sender that is no control gives the screen's origin.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmFunction->Popup(at.X, at.Y);
}

// The options of the current model, new ones taking its model, make and description.
void TfBrVehicleModel::miShipInvoiceClick(TObject *)
{
    try {
        auto text = [this](const char *name) {
            TField *f = cdsMaster->FindField(QLatin1String(name));
            // A field missing from the dataset yields an empty text instead of a null dereference.
            return f ? f->AsString() : QString();
        };
        TDefaultValues defaults{{QStringLiteral("Model_Id"), Variant(text("Id"))},
                                {QStringLiteral("Make_Id"), Variant(text("Make_Id"))},
                                {QStringLiteral("ModelDescr"), Variant(text("ModelDescr"))}};
        TShowOption options;
        options.Include(so_Normal);
        // Model Ids repeat between companies, so the filter needs both parts: for model 11 in
        // company 1 it asks for Model_Id = 11 and Comp_Id = 1.
        RequestForm(
            3100, options, Variant::Null(),
            FilterRows()
                .Where(QStringLiteral("N_ModelOptions.Model_Id"), QStringLiteral("="), Variant(text("Id")))
                .And(QStringLiteral("N_ModelOptions.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID)),
            Variant::Null(), nullptr, defaults, this, this);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfBrVehicleModel.miShipInvoiceClick"));
    }
}
