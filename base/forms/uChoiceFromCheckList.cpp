/*
 * Turns the choice dialog into a check list: the declaration places a list view, AfterConstruction
 * gives it check boxes and report style, and CheckedCaptions reads the ticks on request.
 */
#include "base/forms/uChoiceFromCheckList.h"

#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

static const TScreenDeclaration ChoiceFromCheckListDeclaration(typeid(TfChoiceFromCheckList), R"~(
set self Caption=""
object clbItems: TListView in tsBaseSheet Align=alTop Height=196
set btnOk Caption="OK"
set btnCancel Caption="Cancel"
)~");

void TfChoiceFromCheckList::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    clbItems->SetCheckboxes(true);
    clbItems->SetViewStyle(vsReport);
    SetWidth(300);
    SetHeight(270);
}

// With nothing ticked the result is empty; two ticked entries with equal captions give that string
// twice.
QStringList TfChoiceFromCheckList::CheckedCaptions() const
{
    QStringList out;
    for (int i = 0; i < clbItems->Count(); ++i)
        if (clbItems->Items(i)->Checked) out << clbItems->Items(i)->Caption;
    return out;
}
