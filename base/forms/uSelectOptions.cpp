#include "base/forms/uSelectOptions.h"

#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/CommonUtilsLists.h"

static const TScreenDeclaration SelectOptionDeclaration(typeid(TfSelectOption), R"~(
set self KeyPreview=true
object rgOptions: TRadioGroup in tsBaseSheet Align=alClient
set btnOk Caption="Ok"
set btnCancel Caption="Отказ" ModalResult=-1
on self.OnKeyDown FormKeyDown
)~",
                                                        {SCREEN_HANDLER(TfSelectOption, FormKeyDown)});

void TfSelectOption::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    SetBorderStyle(bsSingle);
    SetPosition(poDesktopCenter);
    SetWidth(300);
}

int TfSelectOption::DoShowForms(const QString &inOptions, int defPos)
{
    const int count = GetItemsCountInList(inOptions, QStringLiteral(","));
    // Wide enough for the longest option (its radio button, the group's and the dialog's margins beside it).
    int widest = 0;
    for (int i = 0; i < count; ++i) {
        const QString option = GetItemAtPos(inOptions, QStringLiteral(","), i);
        rgOptions->Items()->Add(option);
        widest = qMax(widest, UIService()->TextWidth(option, *rgOptions->Font()));
    }
    SetWidth(qMax(Width(), widest + 70));
    SetHeight(count * 35 + 50);
    rgOptions->SetItemIndex(defPos >= 0 && defPos < rgOptions->Items()->Count() ? defPos : -1);
    return ShowModal() == 1 ? rgOptions->ItemIndex() : -1;
}

void TfSelectOption::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    if (Key == VK_RETURN) SetModalResult(1);
    // The arrows move the choice itself, wherever the focus is (it starts on the buttons): Down the next option,
    // Up the one before, within the list.
    if ((Key == VK_DOWN || Key == VK_UP) && Shift == 0) {
        const int count = rgOptions->Items()->Count();
        if (count > 0) {
            const int at = rgOptions->ItemIndex();
            const int next = at < 0 ? 0 : qBound(0, at + (Key == VK_DOWN ? 1 : -1), count - 1);
            rgOptions->SetItemIndex(next);
        }
        Key = 0;
    }
}

int DoShowSelectOptionsForm(TComponent *Owner, const QString &Options, int DefPos, const QString &Caption)
{
    auto *dialog = New<TfSelectOption>(Owner);
    struct TFree {
        TfSelectOption *D;
        ~TFree() { FreeComponentNow(D); }
    } free{dialog};
    dialog->SetCaption(Caption);
    return dialog->DoShowForms(Options, DefPos);
}
