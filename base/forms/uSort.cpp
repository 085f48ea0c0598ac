/*
 * Turns a sort order text into rows the user can edit and back into text. ShowSortForm runs the
 * whole path: PrepareSortForm loads the field table, the list and the grid, the user moves
 * captions between lbUnsorted and sgSorted, and BuildOrder writes the rows out as the new order. A
 * grid row holds just a caption and a direction word, so the caption is the key back to
 * pblFieldsInfo and slOrder the key to the direction. PrepareSortForm has to run first, as it
 * fills both.
 */
#include "base/forms/uSort.h"

#include "base/connection/DataModule.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

static const TScreenDeclaration
    Declaration(typeid(TfSort), R"~(
set self Caption="Сортиране" Width=560 Height=380
object gbxHolder: TGroupBox in tsBaseSheet Caption="Моля, изберете полета за сортиране" Align=alClient
object lbUnsorted: TListBox in gbxHolder Left=10 Top=22 Width=210 Height=250
object btnTransfToSort: TButton in gbxHolder Left=228 Top=90 Width=36 Height=26 Caption=">"
object btnRemoveFromSort: TButton in gbxHolder Left=228 Top=124 Width=36 Height=26 Caption="<"
object sgSorted: TStringGrid in gbxHolder Left=272 Top=22 Width=260 Height=220
object cbxOrder: TComboBox in gbxHolder Left=272 Top=248 Width=260 Height=24
object acTransfToSort: TAction in alBaseActions Caption=">" Hint="Добави към сортирането"
object acRemoveFromSort: TAction in alBaseActions Caption="<" Hint="Премахни от сортирането"
set btnTransfToSort Action=acTransfToSort
set btnRemoveFromSort Action=acRemoveFromSort
set btnOk Caption="Избор"
on acTransfToSort.OnExecute acTransfToSortExecute
on acRemoveFromSort.OnExecute acRemoveFromSortExecute
on lbUnsorted.OnDblClick lbUnsortedDblClick
on sgSorted.OnDblClick sgSortedDblClick
on cbxOrder.OnChange cbxOrderChange
on self.OnClose FormClose
)~",
                {SCREEN_HANDLER(TfSort, acTransfToSortExecute), SCREEN_HANDLER(TfSort, acRemoveFromSortExecute),
                 SCREEN_HANDLER(TfSort, lbUnsortedDblClick), SCREEN_HANDLER(TfSort, sgSortedDblClick),
                 SCREEN_HANDLER(TfSort, cbxOrderChange), SCREEN_HANDLER(TfSort, FormClose)});

namespace {
using base_helpers::messageText;
}

void TfSort::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    tsBaseSheet->SetTabVisible(false);
    pblAddToadvActiveWinTab = false;
    sgSorted->SetColCount(2);
    // The title row and one data row are the least the grid holds. An empty first cell in row 1
    // stands for "nothing sorted", and the methods that add or remove rows rely on that.
    sgSorted->SetRowCount(2);
    sgSorted->SetFixedCols(0);
    sgSorted->SetFixedRows(1);
    sgSorted->SetColWidths(0, 170);
    sgSorted->SetColWidths(1, 84);
    cbxOrder->SetStyle(csDropDownList);
    sgSorted->OnSelectCell = TSelectCellEvent(this, &TfSort::sgSortedSelectCell);
}

// The dialog is the caller's to free.
void TfSort::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseDialog::FormClose(Sender, Action);
    // Set after the base handler, so hiding wins whatever action that one chose. ShowSortForm
    // still reads the grid once ShowModal has returned.
    Action = caHide;
}

int TfSort::entryByLabel(const QString &Label) const
{
    // The first field with the caption wins, so captions have to differ for BuildOrder to name the
    // right field.
    for (int i = 0; i < pblFieldsInfo.size(); ++i)
        if (pblFieldsInfo[i].DisplayLabel == Label) return i;
    return -1;
}

int TfSort::SortedCount() const
{
    int n = 0;
    for (int r = 1; r < sgSorted->RowCount(); ++r)
        if (!sgSorted->Cells(0, r).isEmpty()) ++n;
    return n;
}

TModalResult TfSort::ShowSortForm(TDataSet *inCDS, QString &outSortOrder)
{
    PrepareSortForm(inCDS, outSortOrder);
    if (ShowModal() != mrOk) return mrCancel;
    // Read only after confirmation, so cancelling leaves the caller's order untouched.
    outSortOrder = BuildOrder();
    return outSortOrder.isEmpty() ? mrCancel : mrOk;
}

void TfSort::PrepareSortForm(TDataSet *inCDS, const QString &SortOrder)
{
    // Position 0 is ascending and 1 descending; the rest of the class relies on these positions.
    // It must be set before the grid is filled, because the rows store these words.
    slOrder = QStringList{messageText("c_OrderBul_Asc", "Възходящ"), messageText("c_OrderBul_Desc", "Низходящ")};
    sgSorted->SetCells(0, 0, messageText("sg_Caption_FieldName", "Поле"));
    sgSorted->SetCells(1, 0, messageText("sg_Caption_Order", "Подредба"));
    SetCaption(QStringLiteral("Сортиране"));
    lbUnsorted->SetSorted(true);
    lbUnsorted->Items()->Clear();
    cbxOrder->Items()->Assign(slOrder);
    pblFieldsInfo.clear();
    for (int i = 0; inCDS && i < inCDS->Fields().size(); ++i) {
        TField *f = inCDS->Fields()[i];
        TIPSortGroup g;
        g.FieldName = f->Origin().isEmpty() ? f->FieldName() : f->Origin();   // the server knows it by this name
        g.CDSFieldName = f->FieldName();
        g.DisplayLabel = f->DisplayLabel();
        g.Index = f->Index();
        g.Visible = f->Visible();
        // Hidden fields are recorded too, though not offered in the list, so that an order that
        // already sorts by one can still be matched and written back.
        pblFieldsInfo.append(g);
        if (g.Visible) lbUnsorted->Items()->Add(g.DisplayLabel);
    }
    if (lbUnsorted->Items()->Count() > 0) lbUnsorted->SetItemIndex(0);
    if (!SortOrder.trimmed().isEmpty()) {
        FillGridFromOrder(SortOrder);
        AddSortedItems(SortOrder);
    }
    showDirectionOf(sgSorted->Row());
}

QString TfSort::BuildOrder() const
{
    QStringList items;
    for (int r = 1; r < sgSorted->RowCount(); ++r) {
        const int e = entryByLabel(sgSorted->Cells(0, r));
        // The empty caption is tested separately, since a field with an empty label would
        // otherwise match an unused row.
        if (e < 0 || sgSorted->Cells(0, r).isEmpty()) continue;
        // The direction is recognised by its displayed word. A row for T.A with the second word of
        // slOrder gives "T.A DESC"; any other word gives ASC.
        const bool desc = sgSorted->Cells(1, r) == slOrder.value(1);
        items << pblFieldsInfo[e].FieldName + (desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    }
    return items.join(QStringLiteral(", "));
}

void TfSort::FillGridFromOrder(const QString &SortOrder)
{
    try {
        for (const QString &raw : SortOrder.split(u',')) {
            const QString item = raw.trimmed();
            if (item.isEmpty()) continue;
            // Splits at the first blank: "T.A DESC" has it at 3, giving field "T.A" and direction
            // "DESC". Without a blank the whole item is the field and the direction ascending.
            const qsizetype blank = item.indexOf(u' ');
            const QString field = blank < 0 ? item : item.left(blank);
            const QString dir = blank < 0 ? QString() : item.mid(blank + 1).trimmed();
            int row = 1;
            // The empty row 1 is used up first; after that each item appends a row.
            if (!sgSorted->Cells(0, 1).isEmpty()) {
                row = sgSorted->RowCount();
                sgSorted->SetRowCount(row + 1);
            }
            sgSorted->SetCells(1, row,
                               dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ? slOrder.value(1)
                                                                                            : slOrder.value(0));
            for (const TIPSortGroup &g : pblFieldsInfo)
                if (g.FieldName.compare(field, Qt::CaseInsensitive) == 0) {
                    sgSorted->SetCells(0, row, g.DisplayLabel);
                    // A hidden field is not in the list, so nothing is deleted for it, but its row
                    // stays.
                    const int at = lbUnsorted->Items()->IndexOf(g.DisplayLabel);
                    if (at >= 0) lbUnsorted->Items()->Delete(at);
                    break;
                }
            // The caption cell is filled only by a match above, so an empty one means the field
            // was not found. Setting the count back to row drops the row just appended; row 1 has
            // to stay and is only blanked.
            if (sgSorted->Cells(0, row).isEmpty()) {
                // A field the dataset does not have: its row is not kept.
                if (row == 1)
                    sgSorted->SetCells(1, 1, QString());
                else
                    sgSorted->SetRowCount(row);
            }
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfSort.FillGridFromOrder");
    }
}

QStringList TfSort::SortOrderToStringList(const QString &SortOrder) const
{
    QStringList out;
    // Removes every blank, also those inside an item: "T.A, T.B DESC" gives "T.A" and "T.BDESC".
    for (QString item : SortOrder.split(u',')) out << item.remove(u' ');
    return out;
}

void TfSort::AddSortedItems(const QString &SortOrder)
{
    for (const QString &item : SortOrderToStringList(SortOrder))
        for (const TIPSortGroup &g : pblFieldsInfo)
            if (!g.FieldName.isEmpty() && item.compare(g.FieldName, Qt::CaseInsensitive) == 0) {
                const int at = lbUnsorted->Items()->IndexOf(g.DisplayLabel);
                // A caption no longer in the list, such as one FillGridFromOrder has already
                // placed, is passed over.
                if (at < 0) continue;
                // The move works on the list's selected entry, so the entry is selected first. The
                // new row starts as ascending.
                lbUnsorted->SetItemIndex(at);
                acTransfToSortExecute(this);
            }
}

void TfSort::acTransfToSortExecute(TObject *)
{
    try {
        const int at = lbUnsorted->ItemIndex();
        if (at < 0 || at >= lbUnsorted->Items()->Count()) return;
        int row = 1;
        if (!sgSorted->Cells(0, 1).isEmpty()) {
            row = sgSorted->RowCount();
            sgSorted->SetRowCount(row + 1);
        }
        sgSorted->SetCells(0, row, lbUnsorted->Items()->Strings(at));
        sgSorted->SetCells(1, row, slOrder.value(0));
        // Deleted only after its text has been copied to the grid, because at would then point to
        // another entry.
        lbUnsorted->Items()->Delete(at);
        if (lbUnsorted->Items()->Count() > 0) lbUnsorted->SetItemIndex(0);
        showDirectionOf(sgSorted->Row());
    } catch (...) {
        // a failed move leaves both lists as they were
    }
}

void TfSort::acRemoveFromSortExecute(TObject *)
{
    if (SortedCount() == 0) return;
    // Row 0 holds the titles and is never removed.
    const int row = qMax(1, sgSorted->Row());
    const QString caption = sgSorted->Cells(0, row);
    if (caption.isEmpty()) return;
    // The list is sorted, so the caption returns to its alphabetical place, not to the end.
    lbUnsorted->Items()->Add(caption);
    if (sgSorted->RowCount() < 3) {
        sgSorted->SetCells(0, row, QString());
        sgSorted->SetCells(1, row, QString());
    } else {
        // Closes the gap by copying each later row one up. With rows 1 to 3 and row 2 removed, row
        // 3 is copied to 2 and the count goes from 4 to 3.
        for (int r = row; r + 1 < sgSorted->RowCount(); ++r) sgSorted->SetRows(r, sgSorted->Rows(r + 1));
        sgSorted->SetRowCount(sgSorted->RowCount() - 1);
    }
    showDirectionOf(sgSorted->Row());
}

void TfSort::sgSortedSelectCell(TObject *, int, int ARow, bool &CanSelect)
{
    CanSelect = true;
    SetActiveControl(sgSorted);
    // Uses the row being selected, as the grid's current row may still be the earlier one during
    // this event.
    showDirectionOf(ARow);
}

void TfSort::showDirectionOf(int Row)
{
    const bool sorted = Row >= 1 && Row < sgSorted->RowCount() && !sgSorted->Cells(0, Row).isEmpty();
    // The box was filled from slOrder, so a word's position there is also its position in the box.
    // An index of -1 shows no direction.
    cbxOrder->SetItemIndex(sorted ? int(slOrder.indexOf(sgSorted->Cells(1, Row))) : -1);
}

void TfSort::cbxOrderChange(TObject *)
{
    const int row = sgSorted->Row();
    if (row < 1 || row >= sgSorted->RowCount() || sgSorted->Cells(0, row).isEmpty() || cbxOrder->ItemIndex() < 0)
        return;
    sgSorted->SetCells(1, row, slOrder.value(cbxOrder->ItemIndex()));
}
