// The table model of a data grid: rows are the rows of the grid's dataset view (filter and index order, the
// record being inserted at its place), read through the dataset's display access without moving its cursor;
// columns are the grid's columns.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/DBGrids.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QDateTime>
#include <QtGui/QFont>

class TCustomComboBox;
class TDataSet;
class TDateTimePicker;
class TField;
class QTableView;
class QFontMetrics;

class CORVAN_QT_API TQtDataGridModel : public QAbstractTableModel {
public:
    TQtDataGridModel(TwwDBGrid *grid, QObject *parent);
    ~TQtDataGridModel() override;

    // Reads the grid again. layout: the columns or the dataset changed (a model reset); otherwise the rows are
    // only told to be drawn again, unless their number changed.
    void Reload(bool layout);
    // The row of the dataset's current record (the record being inserted while inserting), -1 when none.
    int CurrentRow() const;
    TField *FieldOf(int column) const;
    QString CellText(int row, int column) const;
    // The text the cell's editor starts with (TwwDBGrid::CellEditText).
    QString CellEditText(int row, int column) const;
    // The column's editor when it is a combo box (the list the cell is chosen from), else nullptr.
    TCustomComboBox *ComboEditor(int column) const;
    // The column's editor when it is a date-time picker (the plain or the data-aware one) and the column's field
    // holds a date, a time or both, else nullptr: such a cell is edited with a date-time editor.
    TDateTimePicker *DateEditor(int column) const;
    // The value of a date-time column's field in the current record (row: the current row) as a Qt date-time;
    // an invalid one when the field is Null (or the row is not the current one).
    QDateTime FieldDateTime(int row, int column) const;
    const QList<TDBGridColumn> &Columns() const { return m_columns; }
    // The font the view draws with (cell fonts changed by the cell-colour event are built on it).
    void SetBaseFont(const QFont &font) { m_baseFont = font; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // EditRole with a text writes the text to the field; with a QDateTime writes the date-time (an invalid one
    // clears the field to Null). Only the current row is written; the dataset goes into edit first.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // The rows past the last one fetched: the view asks for them as it scrolls to its end (key, wheel, scroll
    // bar), one packet of the dataset at a time, and they come in as inserted rows (the view keeps its place).
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    // The rows the dataset holds beyond the model's are inserted at its end.
    void takeArrivedRows();
    TDataSet *dataSet() const;
    // The column is shown as a check box; ticked: the field's value for a ticked box.
    bool isCheckBox(int column, QString *ticked = nullptr) const;
    // The image list of a picture column ("ImageIndex" control type), else nullptr.
    TImageList *imagesOf(int column) const;
    QVariant cellLook(int row, int column, int role) const;
    TWeak<TwwDBGrid> m_grid;
    QList<TDBGridColumn> m_columns;
    QList<TWeak<TField>> m_fields;   // the columns' fields (null: the dataset lacks it)
    QList<int> m_alignment;          // Qt alignment flags per column
    QList<QVariant> m_columnColor;   // a column's own background, or none
    int m_rows = 0;
    QFont m_baseFont;
    // The look of the last cell the cell-colour event ran for: the font, text and background roles of one cell
    // are asked one after the other, and the event runs once for them.
    struct Look {
        int row = -1, column = -1;
        uint8_t served = 0;   // roles handed out already (bits: font, text, background)
        QVariant font, text, background;
    };
    mutable Look m_look;
};

// The text of a cell's hint: the cell's text, its lines broken at words to fit MaxWidth pixels when WordWrap is
// set, and cut (ending in "...") after the lines that fit MaxHeight pixels; 0 means no limit.
CORVAN_QT_API QString GridHintText(const QString &text, const TGridHintInfo &hint, const QFontMetrics &fm);

// The table view showing a grid (when its window is shown), for tests and tools.
CORVAN_QT_API QTableView *DataGridViewOf(const TwwDBGrid *grid);
// The table model of that view (nullptr while the grid is not drawn): what each cell shows, for tests outside the
// renderer.
CORVAN_QT_API TQtDataGridModel *DataGridModelOf(const TwwDBGrid *grid);
