// TColorOptionsGrid: the rule grid of the row colour options editor, a string grid whose cells have editors of
// their own kind (a plain edit, a drop-down list, an edit with a button, a button), a cell colour event, a right
// click on a cell, and rows that are added, moved and deleted. The drop-down's items are the grid's ComboItems,
// which the screen fills when a cell is selected. What the user types into a cell arrives as a cells-changed event
// (and a drop-down change for a drop-down cell); a double click on a cell with a button, or F4 in it, clicks the
// button.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/ui/Grids.h"

#include <QtCore/QStringList>

enum class TColorGridEditor { edNormal, edComboList, edEditBtn, edButton };

using TColorGridEditorTypeEvent = TEvent<void(TObject *Sender, int ACol, int ARow, TColorGridEditor &AEditor)>;
using TColorGridCellEvent = TEvent<void(TObject *Sender, int ACol, int ARow)>;
using TColorGridComboChangeEvent =
    TEvent<void(TObject *Sender, int ACol, int ARow, int AItemIndex, const QString &ASelection)>;
using TColorGridCanEditEvent = TEvent<void(TObject *Sender, int ARow, int ACol, bool &CanEdit)>;
using TColorGridCellColorEvent = TEvent<void(TObject *Sender, int ARow, int ACol, TColor &ABrush, TColor &AFont)>;

class STEMWERK_API TColorOptionsGrid : public TAdvStringGrid {
public:
    explicit TColorOptionsGrid(TComponent *AOwner);
    QString ClassName() const override { return QStringLiteral("TColorOptionsGrid"); }

    // The items of the drop-down editor of the current cell.
    QStringList &ComboItems() { return m_comboItems; }
    // The editor the screen gives the cell (edNormal without a handler).
    TColorGridEditor EditorType(int col, int row);
    // The user's entry through the cell's editor: a drop-down cell takes only one of ComboItems (False otherwise,
    // the cell unchanged); the cell is stored, then the drop-down change and the cells-changed events run.
    bool EnterCellText(int col, int row, const QString &text);
    // A click on the cell's button (a cell whose editor has one): the ellipsis event.
    void ClickCellButton(int col, int row);
    // A right click on a cell: the right-click event, then the grid's pop-up menu, when it has one, at (x, y).
    void RightClickCell(int col, int row, int x = 0, int y = 0);
    // The colours the cell is drawn with (the cell colour event over the window and text colours).
    void CellColors(int col, int row, TColor &Brush, TColor &Font) override;
    // The in-place editor the window draws for a cell, by the editor type: a drop-down list takes only one of
    // ComboItems; an edit with a button and a button run the ellipsis event; a cell the screen refuses
    // (OnCanEditCell) has none.
    TCellEditor CellEditor(int col, int row) override;
    void CellButtonClick(int col, int row) override { ClickCellButton(col, row); }
    // A right click on a cell makes it the current one, then is the right-click event and the pop-up menu.
    void CellRightClick(int col, int row, int x, int y) override;
    // Rows: one empty row more at the end; a row moved to another place (the current row follows it).
    void AddRow();
    void MoveRow(int from, int to);
    // Draws the cells again (their colours may have changed).
    void Redraw();

    void DblClick() override;
    void KeyDown(Word &key, TShiftState shift) override;

    TColorGridEditorTypeEvent OnGetEditorType;
    TColorGridCellEvent OnEllipsClick;
    TColorGridComboChangeEvent OnComboChange;
    TColorGridCellEvent OnCellsChanged;
    TColorGridCellEvent OnRightClickCell;
    TColorGridCanEditEvent OnCanEditCell;
    TColorGridCellEvent OnGetEditorProp;
    TColorGridCellColorEvent OnGetCellColor;

private:
    void cellTyped(TObject *Sender, int ACol, int ARow, const QString &Value);
    void afterEntry(int col, int row, const QString &text);
    QStringList m_comboItems;
};
