/*
 * Runs a grid whose cells get their editor, their colours and the right to be edited from event
 * handlers. Text reaches a cell either through EnterCellText, which checks and stores it, or
 * through the base grid's own editor, which ends in cellTyped; both then go through afterEntry for
 * the change events. The cells share the one drop-down list in m_comboItems, so OnSelectCell has
 * to run for a cell before its items are read. A handler may free the grid, hence the weak
 * references around some of the events.
 */
#include "base/formbases/uColorOptionsGrid.h"

#include "platform/ui/Menus.h"

TColorOptionsGrid::TColorOptionsGrid(TComponent *AOwner) : TAdvStringGrid(AOwner)
{
    // A cell typed in the window arrives here after it is stored.
    OnSetEditText = TSetEditEvent(this, &TColorOptionsGrid::cellTyped);
}

TColorGridEditor TColorOptionsGrid::EditorType(int col, int row)
{
    TColorGridEditor kind = TColorGridEditor::edNormal;
    OnGetEditorType(this, col, row, kind);
    return kind;
}

void TColorOptionsGrid::afterEntry(int col, int row, const QString &text)
{
    // Either handler may free the grid, so it is checked again before each event.
    TWeak<TColorOptionsGrid> self(this);
    // A text missing from the list is reported with index -1.
    if (EditorType(col, row) == TColorGridEditor::edComboList && self)
        OnComboChange(this, col, row, int(m_comboItems.indexOf(text)), text);
    if (self) OnCellsChanged(this, col, row);
}

void TColorOptionsGrid::cellTyped(TObject *, int ACol, int ARow, const QString &Value)
{
    afterEntry(ACol, ARow, Value);
}

bool TColorOptionsGrid::EnterCellText(int col, int row, const QString &text)
{
    if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount()) return false;
    bool can = true;
    // This event takes the row first and the column second, unlike OnGetEditorType and
    // OnSelectCell.
    OnCanEditCell(this, row, col, can);
    if (!can) return false;
    const TColorGridEditor kind = EditorType(col, row);
    if (kind == TColorGridEditor::edButton) return false;
    if (kind == TColorGridEditor::edComboList) {
        // The drop-down of the cell gets its items as the cell is selected.
        bool select = true;
        OnSelectCell(this, col, row, select);
    }
    // An empty text passes the list check, so a drop-down cell can be cleared.
    if (kind == TColorGridEditor::edComboList && !text.isEmpty() && !m_comboItems.contains(text)) return false;
    SetCells(col, row, text);
    afterEntry(col, row, text);
    return true;
}

TCellEditor TColorOptionsGrid::CellEditor(int col, int row)
{
    TCellEditor editor = TAdvStringGrid::CellEditor(col, row);
    if (editor.Kind == TCellEditorKind::None) return editor;
    TWeak<TColorOptionsGrid> self(this);
    bool can = true;
    OnCanEditCell(this, row, col, can);
    // The editor is a local value, so it can still be returned when the handler has freed the
    // grid.
    if (!self || !can) {
        editor.Kind = TCellEditorKind::None;
        return editor;
    }
    switch (EditorType(col, row)) {
    case TColorGridEditor::edComboList: {
        // The drop-down gets its items as the cell is selected.
        bool select = true;
        OnSelectCell(this, col, row, select);
        editor.Kind = TCellEditorKind::PickList;
        editor.ListOnly = true;
        editor.Items = m_comboItems;
        break;
    }
    case TColorGridEditor::edEditBtn:
        editor.Kind = TCellEditorKind::Ellipsis;
        break;
    case TColorGridEditor::edButton:
        editor.Kind = TCellEditorKind::Button;
        break;
    case TColorGridEditor::edNormal:
        break;
    }
    return editor;
}

void TColorOptionsGrid::ClickCellButton(int col, int row)
{
    if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount()) return;
    const TColorGridEditor kind = EditorType(col, row);
    if (kind == TColorGridEditor::edEditBtn || kind == TColorGridEditor::edButton) OnEllipsClick(this, col, row);
}

void TColorOptionsGrid::RightClickCell(int col, int row, int x, int y)
{
    TWeak<TColorOptionsGrid> self(this);
    OnRightClickCell(this, row, col);
    if (!self) return;
    if (TPopupMenu *menu = PopupMenu()) {
        menu->SetPopupComponent(this);
        menu->Popup(x, y);
    }
}

void TColorOptionsGrid::CellRightClick(int col, int row, int x, int y)
{
    if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount()) return;
    TWeak<TColorOptionsGrid> self(this);
    // The selection may be refused or moved on by a handler; the event and the menu run only when
    // this cell really became the current one.
    SelectCell(col, row);
    if (self && Col() == col && Row() == row) RightClickCell(col, row, x, y);
}

void TColorOptionsGrid::CellColors(int col, int row, TColor &Brush, TColor &Font)
{
    // Set before the event, so a handler that changes one colour leaves the other at its default.
    Brush = clWindow;
    Font = clWindowText;
    OnGetCellColor(this, row, col, Brush, Font);
}

void TColorOptionsGrid::AddRow()
{
    SetRowCount(RowCount() + 1);
}

void TColorOptionsGrid::MoveRow(int from, int to)
{
    if (from < FixedRows() || to < FixedRows() || from >= RowCount() || to >= RowCount() || from == to) return;
    const QStringList moved = Rows(from);
    // Moving row 2 to 5 copies rows 3, 4 and 5 one place up and then puts the saved row at 5;
    // moving 5 to 2 runs the other way. Walking from the gap towards the target means no row is
    // overwritten before it is copied.
    const int step = to > from ? 1 : -1;
    for (int r = from; r != to; r += step) SetRows(r, Rows(r + step));
    SetRows(to, moved);
    if (Row() == from) SelectCell(Col(), to);
}

void TColorOptionsGrid::DblClick()
{
    TAdvStringGrid::DblClick();
    ClickCellButton(Col(), Row());
}

void TColorOptionsGrid::KeyDown(Word &key, TShiftState shift)
{
    if (key == VK_F4 && shift == 0) {
        const TColorGridEditor kind = EditorType(Col(), Row());
        if (kind == TColorGridEditor::edEditBtn || kind == TColorGridEditor::edButton) {
            // The key is used up here: it is cleared before the handler runs, and the base grid
            // doesn't see it.
            key = 0;
            ClickCellButton(Col(), Row());
            return;
        }
    }
    TAdvStringGrid::KeyDown(key, shift);
}

void TColorOptionsGrid::Redraw()
{
    Changed(pcData);
}
