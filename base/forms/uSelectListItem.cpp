/*
 * Offers captions with check boxes and returns the ids behind the checked ones. AddListItems
 * stores each id as the first subitem of its list item, and GetSelectedItemsId reads it back from
 * there, so the dialog must still exist when the ids are asked for.
 */
#include "base/forms/uSelectListItem.h"

#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

// Cancel ends the dialog with the Cancel result (the checked entries are then not read).
static const TScreenDeclaration SelectListItemDeclaration(typeid(TfSelectListItem), R"~(
object gbxHolder: TGroupBox in tsBaseSheet Align=alClient Caption="Списък "
object lvSelectListItem: TListView in gbxHolder Align=alClient
set btnOk Caption="Ok"
set btnCancel Caption="Отказ"
)~");

void TfSelectListItem::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    prtLocaliseCaptions = false;
    lvSelectListItem->SetCheckboxes(true);
    lvSelectListItem->SetViewStyle(vsReport);
    lvSelectListItem->AddColumn(QStringLiteral("Описание"), 347);
    // Width 0 hides the ids from the user while the items still carry them.
    lvSelectListItem->AddColumn(QStringLiteral("Id"), 0);
    SetBorderStyle(bsSingle);   // held at its size
    SetWidth(380);
    SetHeight(270);
}

void TfSelectListItem::AddListItems(const Variant &vItemList)
{
    if (!VarIsArray(vItemList)) return;
    lvSelectListItem->Clear();
    for (int i = VarArrayLowBound(vItemList); i <= VarArrayHighBound(vItemList); ++i) {
        const Variant &row = vItemList[i];
        // Rows without both id and caption are skipped. A row of 7 and "Name" shows "Name" and
        // later yields "7".
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) continue;
        TListItem *item = lvSelectListItem->Add();
        item->Caption = VarToStr(row[VarArrayLowBound(row) + 1]);
        item->SubItems << VarToStr(row[VarArrayLowBound(row)]);
        lvSelectListItem->ItemChanged(item);
    }
}

std::unique_ptr<TStringList> TfSelectListItem::GetSelectedItemsId() const
{
    // With nothing checked the caller gets an empty list, not null.
    auto ids = std::make_unique<TStringList>();
    for (int i = 0; i < lvSelectListItem->Count(); ++i)
        if (TListItem *item = lvSelectListItem->Items(i); item->Checked) ids->Add(item->SubItems.value(0));
    return ids;
}
