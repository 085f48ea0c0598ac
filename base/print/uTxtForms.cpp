/*
 * Fills a combo with form names and maps the chosen position back to an id through the parallel
 * list FIds.
 */
#include "base/print/uTxtForms.h"

#include "platform/ui/StdCtrls.h"

// ModalResult=0 keeps the OK button from closing the dialog by itself; btnOkClick sets the result.
static const TScreenDeclaration TxtFormsDeclaration(typeid(TfTxtForms), R"~(
object gbNames: TGroupBox in tsBaseSheet Align=alClient Caption=" Налични текстови форми "
object lbNames: TComboBox in gbNames Left=12 Top=28 Width=300 Height=24
on lbNames.OnDblClick lbNamesDblClick
on btnOk.OnClick btnOkClick
set btnOk Caption="OK" ModalResult=0
set btnCancel Caption="Отказ"
)~",
                                                    {SCREEN_HANDLER(TfTxtForms, btnOkClick),
                                                     SCREEN_HANDLER(TfTxtForms, lbNamesDblClick)});

void TfTxtForms::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    SetWidth(340);
    SetHeight(150);
    lbNames->SetStyle(csDropDownList);
}

// Text and id share one index, so both lists must grow together and the combo must stay unsorted.
// ChosenId answers an empty string for index -1.
void TfTxtForms::addItem(const QString &inId, const QString &inItem)
{
    FIds.append(inId);
    lbNames->Items()->Add(inItem);
}

QString TfTxtForms::ChosenId() const
{
    const int i = lbNames->ItemIndex();
    return i >= 0 && i < FIds.size() ? FIds.at(i) : QString();
}

void TfTxtForms::btnOkClick(TObject *)
{
    if (lbNames->ItemIndex() >= 0) SetModalResult(mrOk);
}

void TfTxtForms::lbNamesDblClick(TObject *)
{
    SetModalResult(mrOk);
}
