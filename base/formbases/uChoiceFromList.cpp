/*
 * Puts a list box into the dialog inherited from TfChoiceDialog and lets the user pick one line
 * with a button or a double click. Both ways end in mrOk, after which ChosenItem gives the text of
 * the line.
 */
#include "base/formbases/uChoiceFromList.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TfChoiceFromList *fChoiceFromList = nullptr;

// The buttons keep the names they always had: btnCancel confirms, btnOk cancels.
static const TScreenDeclaration ChoiceFromListDeclaration(typeid(TfChoiceFromList), R"~(
set self Caption="Избор от списък"
object pChoiceFromList: TPanel in tsBaseSheet Align=alClient
object lbItems: TListBox in pChoiceFromList Align=alClient
set btnCancel Caption="OK" Default=true Cancel=false ModalResult=0 Left=8
set btnOk Caption="Cancel" Default=false Cancel=true ModalResult=2 Left=102
on btnCancel.OnClick btnCancelClick
on lbItems.OnDblClick lbItemsDblClick
)~",
                                                          {SCREEN_HANDLER(TfChoiceFromList, btnCancelClick),
                                                           SCREEN_HANDLER(TfChoiceFromList, lbItemsDblClick)});

void TfChoiceFromList::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    SetWidth(360);
    SetHeight(320);
}

// The declaration gives this button ModalResult 0, so mrOk comes from here. The selection is not
// tested: mrOk can arrive with ChosenItem empty.
void TfChoiceFromList::btnCancelClick(TObject *)
{
    SetModalResult(mrOk);
}

void TfChoiceFromList::lbItemsDblClick(TObject *)
{
    // ItemIndex is -1 while nothing is selected, and a double click then leaves the dialog open.
    if (lbItems->ItemIndex() >= 0) SetModalResult(mrOk);
}

QString TfChoiceFromList::ChosenItem() const
{
    const int index = lbItems->ItemIndex();
    return index >= 0 ? lbItems->Items()->Strings(index) : QString();
}
