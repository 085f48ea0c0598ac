// The string grid: cells with texts and attached objects, fixed rows and columns, column widths, the current
// cell, cell selection and edit events.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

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

using TSelectCellEvent = TEvent<void(TObject *Sender, int ACol, int ARow, bool &CanSelect)>;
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
    void EditCell(int col, int row, const QString &text);

    TSelectCellEvent OnSelectCell;
    TSetEditEvent OnSetEditText;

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
