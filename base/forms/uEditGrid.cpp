/*
 * Shows an editable string grid with pBaseDialog hidden and filters the keys typed into it. The
 * grid starts with 2 columns and 2 rows, and FormShow fits the form to it, so rows should be
 * filled in before showing or ResizeForm called afterwards.
 */
#include "base/forms/uEditGrid.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/uSelectGrid.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsLists.h"

CORVAN_DIALOG(TfEditGrid, "the grid-editing dialog a screen opens by class over rows it hands over", R"~(
set self KeyPreview=true
set pBaseDialog Visible=false
object sgEditGrid: TStringGrid Align=alClient
on sgEditGrid.OnKeyPress sgEditGridKeyPress
on self.OnShow FormShow
on self.OnClose FormClose
)~",
              {SCREEN_HANDLER(TfEditGrid, FormShow), SCREEN_HANDLER(TfEditGrid, FormClose),
               SCREEN_HANDLER(TfEditGrid, edtWeightKeyPress), SCREEN_HANDLER(TfEditGrid, sgEditGridKeyPress)});

void TfEditGrid::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    prtLocaliseCaptions = false;
    SetBorderStyle(bsSingle);
    sgEditGrid->SetColCount(2);
    sgEditGrid->SetRowCount(2);
    sgEditGrid->SetOptions(TGridOptions(sgEditGrid->Options() | goEditing));
}

void TfEditGrid::ResizeForm()
{
    ResizeGridForm(this, sgEditGrid);
}

void TfEditGrid::FormShow(TObject *Sender)
{
    TfChoiceDialog::FormShow(Sender);
    ResizeForm();
}

void TfEditGrid::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfChoiceDialog::FormClose(Sender, Action);
    // Set on every close, Escape included, so the result does not tell how the user left.
    SetModalResult(1);
}

void TfEditGrid::edtWeightKeyPress(TObject *Sender, QChar &Key)
{
    const ushort c = Key.unicode();
    if (c == 3 || c == 16 || c == 18) return;
    const bool digit = c >= '0' && c <= '9';
    bool ok = digit || c == '.';
    // A point is refused once the text already splits into more than one part at points: "12" may
    // take one, "1.2" may not.
    if (c == '.')
        if (auto *edit = dynamic_cast<TCustomEdit *>(Sender))
            ok = GetItemsCountInList(edit->Text(), QStringLiteral(".")) <= 1;
    // An empty character swallows the key.
    if (!ok) Key = QChar();
}

void TfEditGrid::sgEditGridKeyPress(TObject *, QChar &Key)
{
    const ushort c = Key.unicode();
    if (c == VK_ESCAPE) {
        Close();
        return;
    }
    if (c == VK_RETURN || c == VK_BACK || c == '.' || (c >= '0' && c <= '9')) return;
    // Other characters, a letter, a comma or a minus for instance, raise an exception with a
    // message, where edtWeightKeyPress drops them silently.
    throw Exception(MessageTextOr(QStringLiteral("err_ForbiddenChar"), QStringLiteral("Забранен символ.")));
}
