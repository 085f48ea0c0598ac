// The string grid: cells with texts and attached objects, fixed rows and columns, column widths, the current
// cell, cell selection and edit events.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

#include <QtCore/QStringList>

enum TGridOption : uint32_t {
    goFixedVertLine = 1,
    goFixedHorzLine = 2,
    goVertLine = 4,
    goHorzLine = 8,
    goRangeSelect = 16,
    goDrawFocusSelected = 32,
    goRowSizing = 64,
    goColSizing = 128,
    goRowMoving = 256,
    goColMoving = 512,
    goEditing = 1024,
    goTabs = 2048,
    goRowSelect = 4096,
    goAlwaysShowEditor = 8192,
    goThumbTracking = 16384,
};
using TGridOptions = uint32_t;

// How a cell of a string grid is edited in place.
enum class TCellEditorKind : uint8_t {
    Text,       // the grid's plain text editor
    PickList,   // a drop-down of Items; typed text too unless ListOnly
    Ellipsis,   // the text with a button ("...") that runs the grid's cell-button handler
    Button,     // the button alone (the text is not typed)
    None,       // not edited in place
    CheckBox,   // a check box: ticked while the cell holds CheckedValue; a click or Space writes the other value
};

struct CORVAN_UI_API TCellEditor {
    TCellEditorKind Kind = TCellEditorKind::Text;
    QStringList Items;                              // PickList: the drop-down's items
    bool ListOnly = false;                          // PickList: only one of Items is taken
    QString CheckedValue = QStringLiteral("1");     // CheckBox: the text of a ticked cell
    QString UncheckedValue = QStringLiteral("0");   // CheckBox: the text a cell gets when it is unticked
};

using TSelectCellEvent = TEvent<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;
using TGetCellEditorEvent = TEvent<void(TObject *Sender, int ACol, int ARow, TCellEditor &Editor)>;
using TCellButtonEvent = TEvent<void(TObject *Sender, int ACol, int ARow)>;
using TSetEditEvent = TEvent<void(TObject *Sender, int ACol, int ARow, const QString &Value)>;

class CORVAN_UI_API TStringGrid : public TCustomControl {
public:
    explicit TStringGrid(TComponent *AOwner);
    int ColCount() const { return m_colCount; }
    void SetColCount(int n);
    int RowCount() const { return m_rowCount; }
    void SetRowCount(int n);
    int FixedCols() const { return m_fixedCols; }
    // Raises EInvalidOperation when not below ColCount.
    void SetFixedCols(int n);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int n);
    TGridOptions Options() const { return m_options; }
    void SetOptions(TGridOptions o)
    {
        m_options = o;
        Changed(pcState);
    }
    // With goTabs, Tab moves between the cells instead of to the next control.
    bool WantsKey(Word key, TShiftState shift) const override
    {
        return (key == VK_TAB && (m_options & goTabs)) || TCustomControl::WantsKey(key, shift);
    }

    // Cells beyond the grid raise EInvalidOperation ("Grid index out of range").
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString &text);
    TObject *Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject *o);
    QStringList Rows(int row) const;
    void SetRows(int row, const QStringList &texts);
    QStringList Cols(int col) const;
    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void SetDefaultColWidth(int w);
    int RowHeights(int row) const;
    void SetRowHeights(int row, int height);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void SetDefaultRowHeight(int h)
    {
        m_defaultRowHeight = h;
        Changed(pcLayout);
    }

    int Col() const { return m_col; }
    int Row() const { return m_row; }
    // From code or user: OnSelectCell may refuse.
    void SetCol(int c) { SelectCell(c, m_row); }
    void SetRow(int r) { SelectCell(m_col, r); }
    bool SelectCell(int col, int row);
    // User action: type a cell's text (only with goEditing): OnSetEditText after storing it.
    virtual void EditCell(int col, int row, const QString &text);

    // The in-place editor of a cell (only with goEditing; fixed cells have none): OnGetCellEditor decides,
    // starting from the plain text editor.
    virtual TCellEditor CellEditor(int col, int row);
    // How a cell is drawn: what OnGetCellEditor says of it whether or not the grid is edited (a check box cell of
    // a read-only grid still shows its box); fixed cells are plain text.
    virtual TCellEditor CellLook(int col, int row);
    // User action: a click on the button of a cell's editor (Ellipsis, Button): OnCellButtonClick.
    virtual void CellButtonClick(int col, int row);
    // The colours a cell is drawn with (clWindow and clWindowText unless a grid decides otherwise).
    virtual void CellColors(int col, int row, TColor &Brush, TColor &Font);
    // User action: a right click on a cell (-1, -1: on no cell) at a point of the screen: the grid's pop-up menu
    // there, when it has one.
    virtual void CellRightClick(int col, int row, int x, int y);

    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;
    TGetCellEditorEvent OnGetCellEditor;
    TCellButtonEvent OnCellButtonClick;

private:
    void check(int col, int row) const;
    struct Cell {
        QString Text;
        TObject *Object = nullptr;
    };
    QList<QList<Cell>> m_cells;   // [row][col]
    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    int m_colCount = 5, m_rowCount = 5, m_fixedCols = 1, m_fixedRows = 1;
    int m_defaultColWidth = 64, m_defaultRowHeight = 24;
    int m_col = 1, m_row = 1;
    TGridOptions m_options = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;
};

class CORVAN_UI_API TAdvStringGrid : public TStringGrid {
public:
    using TStringGrid::TStringGrid;
    TFont *FixedFont() { return &m_fixedFont; }

private:
    TFont m_fixedFont{this};
};
