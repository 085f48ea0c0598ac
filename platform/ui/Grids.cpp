/*
 * Implements a string grid that keeps its cells row by row, with column widths and row heights in
 * parallel lists resized together with the counts. Index checks throw before a cell is touched,
 * and changes to texts or layout are announced through Changed for the renderer. User actions go
 * through the owner's events, which can refuse a selection, choose a cell's editor or react to an
 * edit. The current cell stays inside the grid and outside the fixed area.
 */
#include "platform/ui/Grids.h"
#include "platform/ui/Menus.h"

TStringGrid::TStringGrid(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    SetColor(clWindow);
    // The counts already default to 5, but the lists start empty: these calls fill them. The rows
    // created second take their length from m_colCount.
    SetColCount(5);
    SetRowCount(5);
}

void TStringGrid::check(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_colCount || row >= m_rowCount)
        throw EInvalidOperation(QStringLiteral("Grid index out of range"));
}

void TStringGrid::SetColCount(int n)
{
    n = qMax(1, n);
    m_colCount = n;
    for (auto &r : m_cells) r.resize(n);
    m_colWidths.resize(n, m_defaultColWidth);
    // Keeps at least one column scrollable: shrinking to 1 column with 1 fixed gives 0 fixed, and
    // the current column moves from 1 to 0. OnSelectCell is not asked.
    if (m_fixedCols >= n) m_fixedCols = n - 1;
    if (m_col >= n) m_col = n - 1;
    Changed(pcColumns);
}

void TStringGrid::SetRowCount(int n)
{
    n = qMax(1, n);
    m_rowCount = n;
    int old = int(m_cells.size());
    m_cells.resize(n);
    for (int i = old; i < n; ++i) m_cells[i].resize(m_colCount);
    m_rowHeights.resize(n, m_defaultRowHeight);
    if (m_fixedRows >= n) m_fixedRows = n - 1;
    if (m_row >= n) m_row = n - 1;
    Changed(pcItems);
}

void TStringGrid::SetFixedCols(int n)
{
    if (n < 0 || n >= m_colCount)
        throw EInvalidOperation(QStringLiteral("Fixed column count must be less than column count"));
    m_fixedCols = n;
    // The current cell is pushed out of the fixed area without asking OnSelectCell.
    if (m_col < n) m_col = n;
    Changed(pcLayout);
}

void TStringGrid::SetFixedRows(int n)
{
    if (n < 0 || n >= m_rowCount)
        throw EInvalidOperation(QStringLiteral("Fixed row count must be less than row count"));
    m_fixedRows = n;
    if (m_row < n) m_row = n;
    Changed(pcLayout);
}

QString TStringGrid::Cells(int col, int row) const
{
    check(col, row);
    return m_cells[row][col].Text;
}

void TStringGrid::SetCells(int col, int row, const QString &text)
{
    check(col, row);
    m_cells[row][col].Text = text;
    Changed(pcData);
}

TObject *TStringGrid::Objects(int col, int row) const
{
    check(col, row);
    return m_cells[row][col].Object;
}

void TStringGrid::SetObjects(int col, int row, TObject *o)
{
    check(col, row);
    m_cells[row][col].Object = o;
}

QStringList TStringGrid::Rows(int row) const
{
    check(0, row);
    QStringList out;
    for (const Cell &c : m_cells[row]) out << c.Text;
    return out;
}

void TStringGrid::SetRows(int row, const QStringList &texts)
{
    check(0, row);
    // Missing texts become empty and surplus ones are ignored; attached objects stay.
    for (int c = 0; c < m_colCount; ++c) m_cells[row][c].Text = texts.value(c);
    Changed(pcData);
}

QStringList TStringGrid::Cols(int col) const
{
    check(col, 0);
    QStringList out;
    for (const auto &r : m_cells) out << r[col].Text;
    return out;
}

int TStringGrid::ColWidths(int col) const
{
    check(col, 0);
    return m_colWidths[col];
}

void TStringGrid::SetColWidths(int col, int width)
{
    check(col, 0);
    m_colWidths[col] = width;
    Changed(pcColumns);
}

void TStringGrid::SetDefaultColWidth(int w)
{
    m_defaultColWidth = w;
    // Overwrites widths set for single columns too.
    m_colWidths.fill(w);
    Changed(pcColumns);
}

int TStringGrid::RowHeights(int row) const
{
    check(0, row);
    return m_rowHeights[row];
}

void TStringGrid::SetRowHeights(int row, int height)
{
    check(0, row);
    m_rowHeights[row] = height;
    Changed(pcLayout);
}

bool TStringGrid::SelectCell(int col, int row)
{
    check(col, row);
    if (col < m_fixedCols || row < m_fixedRows) return false;
    // Selecting the current cell again succeeds without an event.
    if (col == m_col && row == m_row) return true;
    TDispatchGuard g(this);
    TWeak<TStringGrid> self(this);
    bool can = true;
    OnSelectCell(this, col, row, can);
    // The handler may have destroyed the grid, so self is tested before any member is written.
    if (!can || !self) return false;
    m_col = col;
    m_row = row;
    Changed(pcSelection);
    return true;
}

void TStringGrid::EditCell(int col, int row, const QString &text)
{
    if (!Enabled() || !(m_options & goEditing)) return;
    check(col, row);
    if (col < m_fixedCols || row < m_fixedRows) return;
    TDispatchGuard g(this);
    // Stored before the event, so a handler reading Cells already sees the new text.
    SetCells(col, row, text);
    OnSetEditText(this, col, row, text);
}

TCellEditor TStringGrid::CellEditor(int col, int row)
{
    check(col, row);
    // Starts as plain text, which is the result when no handler changes it.
    TCellEditor editor;
    if (!(m_options & goEditing) || col < m_fixedCols || row < m_fixedRows) {
        editor.Kind = TCellEditorKind::None;
        return editor;
    }
    TDispatchGuard g(this);
    OnGetCellEditor(this, col, row, editor);
    return editor;
}

TCellEditor TStringGrid::CellLook(int col, int row)
{
    check(col, row);
    TCellEditor look;
    // Unlike CellEditor, goEditing is not tested here, so a read-only grid still asks the handler.
    if (col < m_fixedCols || row < m_fixedRows) return look;
    TDispatchGuard g(this);
    OnGetCellEditor(this, col, row, look);
    return look;
}

void TStringGrid::CellButtonClick(int col, int row)
{
    if (!Enabled()) return;
    check(col, row);
    // Asks for the editor afresh, so OnGetCellEditor runs on each click; without goEditing the
    // kind is None and the click does nothing.
    const TCellEditorKind kind = CellEditor(col, row).Kind;
    if (kind != TCellEditorKind::Ellipsis && kind != TCellEditorKind::Button) return;
    TDispatchGuard g(this);
    OnCellButtonClick(this, col, row);
}

void TStringGrid::CellColors(int, int, TColor &Brush, TColor &Font)
{
    Brush = clWindow;
    Font = clWindowText;
}

void TStringGrid::CellRightClick(int, int, int x, int y)
{
    if (TPopupMenu *menu = PopupMenu()) {
        TDispatchGuard g(this);
        // Set before the menu opens, so its handlers can tell which component it was opened for.
        menu->SetPopupComponent(this);
        menu->Popup(x, y);
    }
}
