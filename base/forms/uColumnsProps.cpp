/*
 * Lets the user tick, reorder and fix the columns of a grid, then writes the result to the grid
 * and the settings. FillColumns reads the dataset's fields into the check list when the dialog
 * shows; clicks and drags change only that list, and DoShowGrig carries it over to the fields and
 * the grid on Apply or OK. Entries are matched back to fields by display label, so the labels of
 * the listed fields must differ. SetPblGrid has to be called before the dialog is shown.
 */
#include "base/forms/uColumnsProps.h"

#include "base/connection/DataModule.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "base/forms/Base.h"
#include "base/forms/GridRoutines.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"

static const TScreenDeclaration Declaration(
    typeid(TfColumnsProps), R"~(
set self Caption="Видими колони" Width=340 Height=460
set tsBaseSheet Caption="Настройка"
object lblFixedCol: TLabel in tsBaseSheet Caption="Брой фиксирани колони" Left=8 Top=318 Width=170 Height=20
object cbMarkAll: TCheckBox in tsBaseSheet Caption="От/маркирай всички" Hint="Марткирай всички" Left=8 Top=346 \
    Width=250 Height=22
object btnApply: TButton in pnlDialogButtons Caption="Приложи" Left=196 Top=6 Width=88 Height=24
set btnOk Caption="Ok" ModalResult=0
set btnHelp Visible=false
on cbMarkAll.OnClick cbMarkAllClick
on btnApply.OnClick btnApplyClick
on btnOk.OnClick btnOkClick
on self.OnShow FormShow
on self.OnClose FormClose
)~",
    {SCREEN_HANDLER(TfColumnsProps, lbxColumnsClickCheck), SCREEN_HANDLER(TfColumnsProps, lbxColumnsDblClick),
     SCREEN_HANDLER(TfColumnsProps, cbMarkAllClick), SCREEN_HANDLER(TfColumnsProps, edFixedColChange),
     SCREEN_HANDLER(TfColumnsProps, btnApplyClick), SCREEN_HANDLER(TfColumnsProps, btnOkClick),
     SCREEN_HANDLER(TfColumnsProps, FormShow), SCREEN_HANDLER(TfColumnsProps, FormClose)});

const QString TfColumnsProps::Separator = QStringLiteral(" ");

void TfColumnsProps::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    pblAddToadvActiveWinTab = false;
    pblForm_Id = 2710;
    SetHelpContext(pblForm_Id);
    // The check list and the spin edit are made here: declarations do not know their classes.
    lbxColumns = new TCheckListBox(this);
    lbxColumns->SetName(QStringLiteral("lbxColumns"));
    lbxColumns->SetParent(tsBaseSheet);
    lbxColumns->SetBounds(8, 8, 310, 300);
    lbxColumns->OnClickCheck = TNotifyEvent(this, &TfColumnsProps::lbxColumnsClickCheck);
    lbxColumns->OnDblClick = TNotifyEvent(this, &TfColumnsProps::lbxColumnsDblClick);
    lbxColumns->SetDragReorder(true);
    lbxColumns->OnItemDragOver = TItemDragOverEvent(this, &TfColumnsProps::lbxColumnsItemDragOver);
    lbxColumns->OnGetItemLook = TGetItemLookEvent(this, &TfColumnsProps::lbxColumnsGetItemLook);
    edFixedCol = new TSpinEdit(this);
    edFixedCol->SetName(QStringLiteral("edFixedCol"));
    edFixedCol->SetParent(tsBaseSheet);
    edFixedCol->SetBounds(190, 316, 60, 24);
    edFixedCol->OnChange = TNotifyEvent(this, &TfColumnsProps::edFixedColChange);
    edFixedCol->SetMinValue(0);
    edFixedCol->SetMaxValue(99);
}

void TfColumnsProps::SetPblGrid(TwwDBGrid *Grid)
{
    pblGrid = Grid;
    // The count at opening, which btnOkClick compares with the final one.
    prvFixedCount = Grid ? Grid->FixedCols() : 0;
}

void TfColumnsProps::FillColumns()
{
    lbxColumns->Items()->Clear();
    prvColumns.clear();
    TDataSet *ds = pblGrid ? pblGrid->DataSet() : nullptr;
    // Without a grid or dataset the list stays empty and has no separator either, so
    // SeparatorIndex gives -1.
    if (!ds) return;
    const QList<TDBGridColumn> shown = pblGrid->Columns();
    for (TField *f : ds->Fields()) {
        // The tag bit decides whether a field is offered at all; its Visible property only decides
        // the tick.
        if (!(f->Tag() & ftbVisible)) continue;
        const int at = lbxColumns->Items()->Add(f->DisplayLabel());
        lbxColumns->SetChecked(at, f->Visible());
        TColRec rec;
        rec.DisplayLabel = f->DisplayLabel();
        rec.Size = f->DisplayWidth();
        // The dataset's display width is the fallback and the grid's own column width wins: a
        // field 20 wide whose grid column is 35 is kept with Size 35.
        for (const TDBGridColumn &c : shown)
            if (c.FieldName.compare(f->FieldName(), Qt::CaseInsensitive) == 0) rec.Size = c.DisplayWidth;
        prvColumns.insert(rec.DisplayLabel, rec);
    }
    if (lbxColumns->Items()->Count() > 0) lbxColumns->SetItemIndex(0);
    edFixedCol->SetValue(pblGrid->FixedCols());
    // The separator enters the list only here; until then the rows stand in the dataset's field
    // order.
    SortList();
    updateMarkAll();
}

int TfColumnsProps::SeparatorIndex() const
{
    return lbxColumns->Items()->IndexOf(Separator);
}

void TfColumnsProps::SortList()
{
    TItemList *items = lbxColumns->Items();
    // The selection is remembered by text, because the rows are rebuilt below and their positions
    // change.
    const QString current = lbxColumns->ItemIndex() >= 0 ? items->Strings(lbxColumns->ItemIndex()) : QString();
    QStringList shown, hidden;
    for (int i = 0; i < items->Count(); ++i) {
        // The old separator is dropped and a new one added later, so repeated sorting never leaves
        // two.
        if (items->Strings(i) == Separator) continue;
        (lbxColumns->Checked(i) ? shown : hidden) << items->Strings(i);
    }
    // Only the hidden entries are sorted; the ticked ones keep the user's order. Ticked A,
    // unticked C, ticked D, unticked B become A, D, separator, B, C.
    hidden.sort(Qt::CaseInsensitive);
    items->Clear();
    for (const QString &s : shown) lbxColumns->SetChecked(items->Add(s), true);
    const int separator = items->Add(Separator);
    lbxColumns->SetChecked(separator, false);
    lbxColumns->SetItemEnabled(separator, false);   // the separator is no column: it cannot be ticked
    for (const QString &s : hidden) lbxColumns->SetChecked(items->Add(s), false);
    lbxColumns->SetItemIndex(current.isEmpty() ? 0 : items->IndexOf(current));
}

void TfColumnsProps::updateMarkAll()
{
    // A list without columns counts as fully ticked.
    bool allTicked = true;
    for (int i = 0; i < lbxColumns->Items()->Count(); ++i)
        if (lbxColumns->Items()->Strings(i) != Separator && !lbxColumns->Checked(i)) allTicked = false;
    // The flag makes cbMarkAllClick return at once if setting the box fires its click event;
    // otherwise this update could change the ticks it only reports.
    prMarkAll = true;
    cbMarkAll->SetChecked(allTicked);
    prMarkAll = false;
}

void TfColumnsProps::lbxColumnsClickCheck(TObject *)
{
    updateMarkAll();
}

void TfColumnsProps::lbxColumnsDblClick(TObject *)
{
    const int i = lbxColumns->ItemIndex();
    if (i < 0 || lbxColumns->Items()->Strings(i) == Separator) return;
    lbxColumns->SetChecked(i, !lbxColumns->Checked(i));
    updateMarkAll();
}

void TfColumnsProps::cbMarkAllClick(TObject *)
{
    if (prMarkAll) return;
    // The new state comes from the entries and not from the box: with 3 of 5 ticked a click ticks
    // all 5, and the next click clears all 5. The rows stay in place until SortList runs.
    bool anyUnticked = false;
    for (int i = 0; i < lbxColumns->Items()->Count(); ++i)
        if (lbxColumns->Items()->Strings(i) != Separator && !lbxColumns->Checked(i)) anyUnticked = true;
    for (int i = 0; i < lbxColumns->Items()->Count(); ++i)
        if (lbxColumns->Items()->Strings(i) != Separator) lbxColumns->SetChecked(i, anyUnticked);
    updateMarkAll();
}

void TfColumnsProps::edFixedColChange(TObject *)
{
    if (edFixedCol->Value() < 0) edFixedCol->SetValue(0);
    lbxColumns->RedrawItems();   // the band of fixed columns follows the count
}

void TfColumnsProps::lbxColumnsItemDragOver(TObject *, int From, int To, bool &Accept)
{
    // The entry is moved while the mouse is still dragging, not on the drop, so the list shows the
    // new order at once.
    Accept = DragEntry(From, To);
}

void TfColumnsProps::lbxColumnsGetItemLook(TObject *, int Index, TListItemLook &Look)
{
    const int separator = SeparatorIndex();
    if (Index == separator)
        Look.Separator = true;
    else if (Index < edFixedCol->Value() && (separator < 0 || Index < separator))
        Look.Color = clScrollBar;
}

bool TfColumnsProps::DragEntry(int From, int To)
{
    // A drag over no entry, or from the separator, ends (the entry under the previous mouse position is no column).
    TItemList *items = lbxColumns->Items();
    if (From < 0 || From >= items->Count() || To < 0 || To >= items->Count() || From == To) return false;
    if (items->Strings(From) == Separator) return false;
    items->Move(From, To);
    lbxColumns->SetItemIndex(To);
    // The separator is looked up after the move, since a drag across it shifts it. In A, B,
    // separator, C, dragging C from 3 to 1 puts the separator at 3, and 1 < 3 ticks C. Dragging A
    // from 0 to 2 instead puts it at 1, so A is unticked.
    lbxColumns->SetChecked(To, To < SeparatorIndex());
    updateMarkAll();
    return true;
}

void TfColumnsProps::DoShowGrig()
{
    TDataSet *ds = pblGrid ? pblGrid->DataSet() : nullptr;
    if (!ds) return;
    try {
        TItemList *items = lbxColumns->Items();
        QStringList selected;
        for (int p = 0; p < items->Count(); ++p) {
            if (items->Strings(p) == Separator) continue;
            for (TField *f : ds->Fields())
                if ((f->Tag() & ftbVisible) && f->DisplayLabel() == items->Strings(p)) {
                    const bool shown = lbxColumns->Checked(p);
                    f->SetVisible(shown);
                    // Position p also counts the separator, so it can run one past the last field:
                    // 5 fields, all listed, make 6 rows, and row 5 is capped to index 4.
                    f->SetIndex(qMin(p, int(ds->Fields().size()) - 1));
                    const int width = prvColumns.value(f->DisplayLabel()).Size;
                    if (shown) {
                        selected << QStringLiteral("%1\t%2\t%3").arg(f->FieldName()).arg(width).arg(f->DisplayLabel());
                        pblGrid->SetColumnWidth(f->FieldName(), width);
                        pblGrid->SetColumnVisible(f->FieldName(), true);
                    }
                    // Leaves the field loop as soon as the entry's field is found; SetIndex may
                    // just have reordered the fields this loop walks.
                    break;
                }
        }
        // A grid with its own column list shows the list: it becomes the ticked columns in their order.
        if (!pblGrid->Selected().isEmpty()) pblGrid->SetSelected(selected);
        pblGrid->SetFixedCols(edFixedCol->Value());
        // A tick set by a click leaves its row where it was; now the row moves to its side of the
        // separator. Ticked rows keep their relative order, so the list still agrees with what the
        // grid received.
        SortList();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfColumnsProps.DoShowGrig");
    }
}

void TfColumnsProps::btnApplyClick(TObject *)
{
    DoShowGrig();
    // The view is stored under the screen number and the grid's Tag, so grids of one screen need
    // different tags to be kept apart. Form_Id is not this dialog's own pblForm_Id, and it stays 0
    // unless set from outside.
    if (DM && DM->xmlSettings() && pblGrid) SaveGridView(DM->xmlSettings(), Form_Id, int(pblGrid->Tag()), pblGrid);
}

void TfColumnsProps::btnOkClick(TObject *Sender)
{
    btnApplyClick(Sender);
    // Apply leaves prvFixedCount alone, so a count changed and already applied still reaches this
    // node on OK. An unchanged count writes nothing here.
    if (edFixedCol->Value() != prvFixedCount && DM && DM->xmlSettings()) {
        TStringList node;
        node.Add(QStringLiteral("FixedColls=%1").arg(edFixedCol->Value()));
        SaveNodeToXml(DM->xmlSettings(), QStringLiteral("Form_Id") + QString::number(Form_Id), node, false);
    }
    // btnOk is declared with ModalResult=0, so the dialog ends only here, after the view is saved.
    SetModalResult(mrOk);
}

void TfColumnsProps::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    // The list is refilled on each show, so ticks and moves that were not applied are dropped when
    // a hidden dialog is shown again.
    FillColumns();
}

void TfColumnsProps::FormClose(TObject *Sender, TCloseAction &Action)
{
    TfBaseDialog::FormClose(Sender, Action);
    Action = caHide;   // the caller frees the dialog
}
