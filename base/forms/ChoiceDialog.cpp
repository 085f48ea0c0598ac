/*
 * Binds the create, show and close handlers of the dialog base to its screen declaration, and
 * registers the control classes its dialogs declare while static objects are initialised, before
 * such a dialog is built.
 */
#include "base/forms/ChoiceDialog.h"

#include "base/connection/MultiLangCaptions.h"
#include "base/forms/uEdSetQuantity.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

static const TScreenDeclaration ChoiceDialogDeclaration(typeid(TfChoiceDialog), R"~(
set btnHelp Visible=false
on self.OnCreate FormCreate
on self.OnShow FormShow
on self.OnClose FormClose
)~",
                                                        {SCREEN_HANDLER(TfChoiceDialog, FormCreate),
                                                         SCREEN_HANDLER(TfChoiceDialog, FormShow),
                                                         SCREEN_HANDLER(TfChoiceDialog, FormClose)});

// The controls the dialogs declare beyond the screen model's usual set.
namespace {
template <class T> void registerOnce()
{
    // A class name that is already registered is left alone, so another unit may have registered
    // the same control first.
    if (!GetClass(TComponent::ClassNameOf(typeid(T)))) RegisterComponentClass<T>();
}
struct TChoiceControlClasses {
    TChoiceControlClasses()
    {
        registerOnce<TListView>();
        registerOnce<TStringGrid>();
        registerOnce<TAdvStringGrid>();
        registerOnce<TAdvSpinEdit>();
    }
} const choiceControlClasses;
}   // namespace

void TfChoiceDialog::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    tsBaseSheet->SetTabVisible(false);
    // The page is selected explicitly because its tab was just hidden, and its content must still
    // show.
    pconControls->SetActivePage(tsBaseSheet);
}

void TfChoiceDialog::FormCreate(TObject *Sender)
{
    TfBaseCommon::FormCreate(Sender);
    pblAddToadvActiveWinTab = false;
}

void TfChoiceDialog::FormShow(TObject *)
{
    // The flag is read on show, so a derived dialog has to clear it before then.
    if (!prtLocaliseCaptions) return;
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfChoiceDialog::FormClose(TObject *, TCloseAction &Action)
{
    Action = caHide;
}
