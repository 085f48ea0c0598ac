/*
 * Runs a borderless pick list that reports to the calling screen by component name. Create2 stores
 * the owner, the caller's name and the output map and places the pop-up. FormShow then measures
 * the grid, so its columns and rows have to be filled before the pop-up is shown. Enter or a
 * double click goes through SelectRecord; another key press closes the list, after FormKeyPress
 * has passed a text character on to the caller, and so does losing activation.
 */
#include "base/forms/uSelectGrid.h"

#include "base/forms/ScreenRegistration.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

CORVAN_DIALOG(TfSelectGrid, "the row-choice dialog a screen opens by class to let the user pick rows", R"~(
set self KeyPreview=true
set pBaseDialog Visible=false
object sgSelect: TStringGrid Align=alClient
on sgSelect.OnDblClick sgSelectDblClick
on sgSelect.OnKeyPress sgSelectKeyPress
on self.OnShow FormShow
on self.OnDeactivate FormDeactivate
on self.OnKeyPress FormKeyPress
)~",
              {SCREEN_HANDLER(TfSelectGrid, FormShow), SCREEN_HANDLER(TfSelectGrid, FormDeactivate),
               SCREEN_HANDLER(TfSelectGrid, FormKeyPress), SCREEN_HANDLER(TfSelectGrid, sgSelectDblClick),
               SCREEN_HANDLER(TfSelectGrid, sgSelectKeyPress)});

void ResizeGridForm(TCustomForm *Form, TStringGrid *Grid)
{
    const int workWidth = Screen()->WorkAreaWidth(), workHeight = Screen()->WorkAreaHeight();
    int width = 40;
    for (int c = 0; c < Grid->ColCount(); ++c) width += Grid->ColWidths(c);
    // The cap comes before the shift below, so workWidth - width cannot be negative.
    if (width > workWidth) width = workWidth;
    Form->SetWidth(width);
    if (Form->Left() + width > workWidth) Form->SetLeft(workWidth - width);
    // The grid's top within the window.
    const int gridTop = Grid->ClientToScreen(TPoint{0, 0}).Y - Form->ClientToScreen(TPoint{0, 0}).Y;
    if (Grid->RowCount() > 0) {
        // Two rows of 22 give 2 * 24 + 22 + 25 = 95 plus gridTop. A form with Top 500 in a work
        // area 1000 high gets 500 at most.
        const int wanted = Grid->RowCount() * (Grid->DefaultRowHeight() + 2) + Grid->RowHeights(0) + gridTop + 25;
        Form->SetHeight(workHeight < wanted + Form->Top() ? workHeight - Form->Top() : wanted);
    } else {
        Form->SetHeight(Grid->DefaultRowHeight() * 2 + gridTop + 27);
    }
}

void TfSelectGrid::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    prtLocaliseCaptions = false;
    SetBorderStyle(bsNone);
    // Keeps the Left and Top that Create2 sets.
    SetPosition(poDesigned);
    sgSelect->SetColCount(2);
    sgSelect->SetRowCount(2);
    sgSelect->SetFixedCols(0);
    sgSelect->SetDefaultRowHeight(22);
    for (int r = 0; r < sgSelect->RowCount(); ++r) sgSelect->SetRowHeights(r, 22);
    sgSelect->SetOptions(sgSelect->Options() | goRowSelect);
}

TfSelectGrid *TfSelectGrid::Create2(TComponent *Owner, TComponent *Caller, const Variant &OutFields)
{
    auto *popup = New<TfSelectGrid>(Owner);
    popup->AOwner = Owner;
    if (auto *control = dynamic_cast<TControl *>(Caller)) {
        const TPoint origin = control->ClientToScreen(TPoint{0, 0});
        popup->SetLeft(origin.X - 2);
        popup->SetTop(origin.Y + 18);
    }
    popup->AOutFields = OutFields;
    // Kept as a name, not a pointer: FormKeyPress looks the control up again through AOwner and
    // passes nothing on if it is not found.
    popup->pblCallerName = Caller ? Caller->Name() : QString();
    return popup;
}

void TfSelectGrid::ResizeForm()
{
    ResizeGridForm(this, sgSelect);
}

void TfSelectGrid::FormShow(TObject *Sender)
{
    TfChoiceDialog::FormShow(Sender);
    ResizeForm();
}

void TfSelectGrid::FormDeactivate(TObject *)
{
    Close();
}

void TfSelectGrid::sgSelectDblClick(TObject *)
{
    SelectRecord();
}

void TfSelectGrid::FormKeyPress(TObject *, QChar &Key)
{
    if (Key.unicode() == VK_RETURN) {
        Key = QChar();
        SelectRecord();
        return;
    }
    const ushort c = Key.unicode();
    const bool handBack = c == ' ' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9') ||
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xFF);
    if (handBack && AOwner)
        if (auto *edit = dynamic_cast<TCustomEdit *>(AOwner->FindComponent(pblCallerName))) {
            // The character goes to the end of the text, not to the caret. The edit's own key
            // handler is then called by hand, with a copy, since the key itself was pressed in the
            // pop-up.
            edit->SetText(edit->Text() + Key);
            edit->SetSelStart(int(edit->Text().size()));
            QChar typed = Key;
            if (edit->OnKeyPress) edit->OnKeyPress(edit, typed);
        }
    Key = QChar();
    Close();
}

void TfSelectGrid::SelectRecord()
{
    if (VarIsArray(AOutFields) && AOwner)
        for (int i = VarArrayLowBound(AOutFields); i <= VarArrayHighBound(AOutFields); ++i) {
            const Variant &row = AOutFields[i];
            // A map row needs both a name and a column: "eName", "1" puts column 1 of the current
            // row into eName. Positions count from the array's low bound, so its base does not
            // matter.
            if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) continue;
            TComponent *target = AOwner->FindComponent(VarToStr(row[VarArrayLowBound(row)]));
            if (!dynamic_cast<TEdit *>(target) && !dynamic_cast<TMemo *>(target)) continue;
            const int col = StrToInt(VarToStr(row[VarArrayLowBound(row) + 1]));
            static_cast<TControl *>(target)->SetText(sgSelect->Cells(col, sgSelect->Row()));
        }
    Close();
}
