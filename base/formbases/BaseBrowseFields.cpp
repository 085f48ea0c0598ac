/*
 * Runs a modal list box and reports whether the user confirmed an entry. Both SelectField
 * overloads create the dialog, fill its list, show it and free it again; they differ in who fills
 * the list. The key and double-click handlers end the modal loop by setting ModalResult, which
 * ShowModal hands back to the overload.
 */
#include "base/formbases/BaseBrowseFields.h"

#include "base/forms/BaseHelpers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

// One list box filling the dialog.
static const TScreenDeclaration BrFieldsDeclaration(typeid(TfBrFields), R"~(
set self Caption="Полета" KeyPreview=true
object lbFields: TListBox Align=alClient
on self.OnKeyPress FormKeyPress
on lbFields.OnDblClick lbFieldsDblClick
)~",
                                                    {SCREEN_HANDLER(TfBrFields, FormKeyPress),
                                                     SCREEN_HANDLER(TfBrFields, lbFieldsDblClick)});

TfBrFields::TfBrFields(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poMainFormCenter);
    SetBorderStyle(bsDialog);
    SetBounds(0, 0, 179, 434);
}

void TfBrFields::AfterConstruction()
{
    // Must come first: the declaration supplies lbFields, which the next call makes the active
    // control so that the keyboard works at once.
    ApplyScreenDeclarations(this);
    SetActiveControl(lbFields);
    TForm::AfterConstruction();
}

void TfBrFields::FormKeyPress(TObject *, QChar &Key)
{
    // With no item chosen Enter does nothing and the dialog stays open, so mrOk implies a valid
    // ItemIndex.
    if (Key == QChar(VK_RETURN) && lbFields->ItemIndex() >= 0)
        SetModalResult(mrOk);
    else if (Key == QChar(VK_ESCAPE))
        SetModalResult(mrCancel);
}

void TfBrFields::lbFieldsDblClick(TObject *)
{
    if (lbFields->ItemIndex() >= 0) SetModalResult(mrOk);
}

bool SelectField(QString &FieldName, const Variant &Fields)
{
    if (!VarIsArray(Fields)) return false;
    auto *dialog = New<TfBrFields>(nullptr);
    bool chosen = false;
    try {
        const int low = VarArrayLowBound(Fields, 1), high = VarArrayHighBound(Fields, 1);
        TItemList *items = dialog->lbFields->Items();
        items->BeginUpdate();
        for (int i = low; i <= high; ++i) {
            const Variant row = Fields[i];
            // A row may also be a bare name. For example ["Code", "Код"] shows "Код" and yields
            // "Code", while ["Code"] has no second element and shows "Code".
            const Variant name = VarIsArray(row) ? row[VarArrayLowBound(row, 1)] : row;
            const Variant caption = VarIsArray(row) && VarArrayHighBound(row, 1) > VarArrayLowBound(row, 1)
                ? row[VarArrayLowBound(row, 1) + 1]
                : Variant::Null();
            // A row with neither text still gets an item, which keeps list positions in step with
            // the rows for the lookup after ShowModal.
            items->Add(!VarIsNull(caption)    ? VarToStr(caption)
                           : !VarIsNull(name) ? VarToStr(name)
                                              : QStringLiteral("n/a"));
        }
        items->EndUpdate();
        if (dialog->ShowModal() == mrOk) {
            const int index = dialog->lbFields->ItemIndex();
            const Variant row = Fields[index];
            FieldName = VarToStr(VarIsArray(row) ? row[VarArrayLowBound(row, 1)] : row);
            chosen = true;
        }
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), "uBrFields.SelectField");
        chosen = false;
    }
    // The dialog has no owner, so it is freed here, also after a logged exception.
    dialog->Free();
    return chosen;
}

bool SelectField(QString &, const std::function<void(TListBox *)> &Fill)
{
    if (!Fill) return false;
    auto *dialog = New<TfBrFields>(nullptr);
    bool chosen = false;
    try {
        // Runs inside the try, so a std::exception thrown by the callback is logged and gives
        // False.
        Fill(dialog->lbFields);
        chosen = dialog->ShowModal() == mrOk;
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), "uBrFields.SelectField");
        chosen = false;
    }
    dialog->Free();
    return chosen;
}
