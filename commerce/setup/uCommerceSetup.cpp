/*
 * Builds the e-shop setup card from a screen text with three radio buttons and keeps the buttons,
 * their dependent controls and the field SendOrderOption in step. The click handlers and FormShow
 * both go through ChooseOption, which draws the option first and then, outside the show, puts
 * cdsMaster into edit and writes it. InFormShow parts the two cases: while it is set, ChooseOption
 * stops after drawing.
 */
#include "commerce/setup/uCommerceSetup.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The constructor of the constant object below runs during static initialisation, so the class
// name TRadioButton used in the screen text can be resolved. The GetClass test leaves an existing
// registration as it is.
struct TCommerceSetupControlClasses {
    TCommerceSetupControlClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TRadioButton)))) RegisterComponentClass<TRadioButton>();
    }
} const commerceSetupControlClasses;
}   // namespace

CORVAN_SCREEN(TfCommerceSetup, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Настройка"
section "Числени серии"
field eShopSeries_Id "Серия за eShop поръчки" edit
field PromotionSeries_Id "Серия за промоции" edit
field ServiceBG_Id "Бизнес група" edit
field SubDocumentCode "Подвид на документа" edit
field EShopMaxQty "Максимално количество" edit
tab pcMaster tsSendOrders "Изпращане на поръчки"
section "Поръчки към база"
field AllOrdersTo "Всички поръчки към" edit Width=240
object rbCurrentBase: TRadioButton in tsSendOrders Left=16 Top=80 Width=220 Height=22 Caption="Към текуща база"
object rbAllOrdersTo: TRadioButton in tsSendOrders Left=16 Top=106 Width=220 Height=22 Caption="Всички поръчки към:"
object rbDelivery: TRadioButton in tsSendOrders Left=16 Top=132 Width=220 Height=22 Caption="За доставка в :"
on rbCurrentBase.OnClick rbCurrentBaseClick
on rbAllOrdersTo.OnClick rbAllOrdersToClick
on rbDelivery.OnClick rbDeliveryClick
)~",
              {SCREEN_HANDLER(TfCommerceSetup, rbCurrentBaseClick), SCREEN_HANDLER(TfCommerceSetup, rbAllOrdersToClick),
               SCREEN_HANDLER(TfCommerceSetup, rbDeliveryClick)});

TfCommerceSetup::~TfCommerceSetup() = default;

int TfCommerceSetup::ShownOption() const
{
    if (rbCurrentBase->Checked()) return 0;
    if (rbAllOrdersTo->Checked()) return 1;
    if (rbDelivery->Checked()) return 2;
    return -1;
}

void TfCommerceSetup::showOption(int Option)
{
    rbCurrentBase->SetChecked(Option == 0);
    rbAllOrdersTo->SetChecked(Option == 1);
    rbDelivery->SetChecked(Option == 2);
    // The class has no member for this editor or its label, so both are looked up by name; the
    // label is sought only when the editor was found.
    if (auto *editor = dynamic_cast<TControl *>(FindComponent(QStringLiteral("edAllOrdersTo")))) {
        editor->SetVisible(Option == 1);
        if (auto *label = dynamic_cast<TControl *>(FindComponent(QStringLiteral("lblAllOrdersTo"))))
            label->SetVisible(Option == 1);
    }
    pDetailHolder->SetVisible(Option == 2);
}

int TfCommerceSetup::RecordOption() const
{
    TField *f = cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("SendOrderOption")) : nullptr;
    const int option = f && !cdsMaster->IsEmpty() && !f->IsNull() ? f->AsInteger() : 0;
    // A stored 7 becomes -1, which showOption draws as three unchecked buttons with the editor and
    // the grid hidden.
    return option >= 0 && option <= 2 ? option : -1;
}

void TfCommerceSetup::ChooseOption(int Option)
{
    showOption(Option);
    // The buttons are already drawn here. An option outside 0 to 2 is shown as none chosen and
    // never written, so an odd stored value survives the opening of the card.
    if (InFormShow || Option < 0 || Option > 2) return;
    if (cdsMaster->State() != dsEdit && cdsMaster->State() != dsInsert) {
        try {
            if (cdsMaster->IsEmpty())
                cdsMaster->Append();
            else
                cdsMaster->Edit();
        } catch (...) {
            // Refused (no edit right, the record held): the card goes on showing the record's own option.
            showOption(RecordOption());
            throw;
        }
    }
    TField *f = cdsMaster->FieldByName(QStringLiteral("SendOrderOption"));
    // An equal value is not written again, but a Null field is written even for option 0, so that
    // the choice is really stored.
    if (f->IsNull() || f->AsInteger() != Option) f->SetAsInteger(Option);
}

void TfCommerceSetup::rbCurrentBaseClick(TObject *)
{
    ChooseOption(0);
}

void TfCommerceSetup::rbAllOrdersToClick(TObject *)
{
    ChooseOption(1);
}

void TfCommerceSetup::rbDeliveryClick(TObject *)
{
    ChooseOption(2);
}

void TfCommerceSetup::FormShow(TObject *Sender)
{
    TfBaseEditMasterDetail::FormShow(Sender);
    InFormShow = true;
    ChooseOption(RecordOption());
    InFormShow = false;
}
