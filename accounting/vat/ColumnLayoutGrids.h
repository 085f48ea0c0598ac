// The column-layout editor of the fixed-width files (the VAT ledgers' two files, the credit register's four): one
// grid per file, each row a column of the file: the field's caption (chosen from a drop-down of the captions of the
// fields the server lists for the file's dataset), its width, and its alignment (a drop-down of the texts of
// c_LeftBG and c_RightBG). The grids show captions; the layout keeps field names.
//
// Keys in a grid: Enter moves the focus to the screen's OK button, Esc closes the screen, Down on the last row adds
// an empty row, Delete removes the current row while the grid has more than one. Every change of a cell, choice in a
// drop-down, key above and row action tells the screen (OnChanged: the settings record goes into edit state).
//
// Reading: a column whose field the list does not hold is dropped (it disappears at the next save). Writing: the
// rows from the first up to the first one without a caption; a row gives a column for every field whose caption
// equals the row's (two fields of one caption give two columns), the field's name, else the caption itself. A field
// the server lists without a caption is shown by its name and found again by it, so that its column is kept.
#pragma once

#include "accounting/LedgeronExport.h"
#include "accounting/vat/VatLedgerExport.h"
#include "base/formbases/uColorOptionsGrid.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class TCustomForm;
class TWinControl;

namespace layout {

// One field of a file's dataset as the server lists it: its name and its caption (empty for a Null caption, which
// the drop-down shows as an empty item).
struct TLayoutField {
    QString FieldName;
    QString Caption;
    bool CaptionNull = false;
};

// The columns of every LedgerRow of the layout (the children of the document element's children, in document
// order), sorted by their FieldType into Count lists; a row of another FieldType is dropped. An empty text has
// none; a text that is no XML raises.
LEDGERON_API QList<QList<vat::TLedgerColumn>> ReadByType(const QString &Xml, int Count);
// The layout text: the document element VATLedgerExport with one DsIndex per list (each also without rows), each
// column a LedgerRow of FieldName, FieldSize, FieldPosition and FieldType (the list's index); empty when no list
// holds a column.
LEDGERON_API QString Write(const QList<QList<vat::TLedgerColumn>> &Lists);

}   // namespace layout

class LEDGERON_API TColumnLayoutGrid : public TColorOptionsGrid {
public:
    explicit TColumnLayoutGrid(TComponent *AOwner);
    QString ClassName() const override { return QStringLiteral("TColumnLayoutGrid"); }

    // Header texts of the three columns and the width of the field column (the others 80); one empty data row.
    void Setup(const QStringList &Titles, int FieldWidth);
    void SetFields(const QList<layout::TLayoutField> &Fields) { m_fields = Fields; }
    const QList<layout::TLayoutField> &Fields() const { return m_fields; }
    void SetPositions(const QStringList &Positions) { m_positions = Positions; }
    // The drop-down items of a cell: the captions (column 0), the alignment texts (column 2); none elsewhere.
    QStringList ItemsOf(int col) const;

    // The rows of the columns (those of fields not in the list dropped); at least one (empty) data row.
    void LoadColumns(const QList<vat::TLedgerColumn> &Columns);
    QList<vat::TLedgerColumn> Columns() const;
    // The current row one place up (By -1) or down (By 1), selected in its new place; nothing at the ends.
    void MoveCurrentRow(int By);
    // Removes the current row while the grid has more than one data row; the last one is emptied instead.
    void DeleteCurrentRow();
    // An empty row after the last.
    void AppendRow();

    // Enter and Esc are the grid's own (not the default and cancel buttons').
    bool WantsKey(Word key, TShiftState shift) const override
    {
        return ((key == VK_RETURN || key == VK_ESCAPE) && shift == 0) || TColorOptionsGrid::WantsKey(key, shift);
    }
    void KeyDown(Word &key, TShiftState shift) override;

    // Told after every change the user makes.
    TNotifyEvent OnChanged;
    // Enter and Esc in the grid (the screen focuses its OK button; closes).
    TNotifyEvent OnEnterKey;
    TNotifyEvent OnEscapeKey;

private:
    void editorType(TObject *Sender, int ACol, int ARow, TColorGridEditor &AEditor);
    void selectCell(TObject *Sender, int ACol, int ARow, bool &CanSelect);
    void comboChange(TObject *Sender, int ACol, int ARow, int AItemIndex, const QString &ASelection);
    void cellsChanged(TObject *Sender, int ACol, int ARow);
    void changed();
    QList<layout::TLayoutField> m_fields;
    QStringList m_positions;
};

// The grids of one screen, each on its page, with the screen's hooks.
class LEDGERON_API TColumnLayoutGrids {
public:
    // Pages: the parent of each grid, in the layout's order. Titles and FieldWidth as TColumnLayoutGrid::Setup.
    TColumnLayoutGrids(TCustomForm *Screen, const QList<TWinControl *> &Pages, const QStringList &Titles,
                       int FieldWidth);
    int Count() const { return int(m_grids.size()); }
    TColumnLayoutGrid *Grid(int Index) const { return m_grids.value(Index); }
    // The grid that has the focus, or nullptr.
    TColumnLayoutGrid *FocusedGrid() const;

    // Reads each grid's field list from the server: the visible fields of FormId's dataset DsIndexes[grid]
    // (S_FieldList); false when a list has no row (the lists after it are not read): the caller says that the form
    // is not registered.
    bool LoadFieldLists(int FormId, const QList<int> &DsIndexes);
    void SetPositions(const QStringList &Positions);
    // Every grid's rows from the layout text (ReadByType); a text that is no XML raises (the rows so far stay).
    void LoadLayout(const QString &Xml);
    QList<QList<vat::TLedgerColumn>> Columns() const;
    QString LayoutText() const { return layout::Write(Columns()); }

    // Hooks of every grid.
    void SetOnChanged(const TNotifyEvent &E);
    void SetOnEnterKey(const TNotifyEvent &E);
    void SetOnEscapeKey(const TNotifyEvent &E);

private:
    TCustomForm *m_screen;
    QList<TColumnLayoutGrid *> m_grids;
};
