// The data grid: shows the records of a data source, one column per visible field in field order, or the
// columns of an explicit column list ("FieldName" TAB width TAB title TAB "T"/"F" read-only), with footers,
// marked rows (bookmarks, in marking order), title clicks, a cell-colour event and per-column editors.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

#include <memory>

class TDataSource;
class TDataSet;
class TField;
class TImageList;
struct TBookmark;

struct CORVAN_UI_API TBrush {
    TColor Color = clWindow;
};

enum TGridDrawStateFlag : uint8_t { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = uint8_t;

struct CORVAN_UI_API TDBGridColumn {
    QString FieldName;
    int DisplayWidth = 10;   // characters
    QString Title;
    bool ReadOnly = false;
    QString FooterValue;
    TWinControl *Editor = nullptr;   // per-column editor (a combo, a selector), not owned
    QString ControlType;             // "CheckBox;1;0" and the like
    TColor Color = clDefault;        // the cells' background; clDefault: the grid's colour
    TAlignment Alignment = taLeftJustify;
    bool DefaultAlignment = true;   // aligned by the field (numbers right) until an alignment is set
    bool Visible = true;            // false: a listed column the layout hides (kept in the list, not shown)
};

using TTitleButtonClickEvent = TEvent<void(TObject *Sender, const QString &AFieldName)>;
using TCalcCellColorsEvent =
    TEvent<void(TObject *Sender, TField *Field, TGridDrawState State, bool Highlight, TFont *AFont, TBrush *ABrush)>;
using TColumnMovedEvent = TEvent<void(TObject *Sender, int FromIndex, int ToIndex)>;
using TColWidthChangedEvent = TEvent<void(TObject *Sender, int Column)>;
using TCalcTitleImageEvent = TEvent<void(TObject *Sender, TField *Field, int &ImageIndex)>;
// The hint of a cell: WordWrap, the hint's MaxWidth and MaxHeight (in pixels) and DoDefault may be changed.
using TCreateHintWindowEvent = TEvent<void(TObject *Sender, TObject *HintWindow, TField *Field, const TRect &R,
                                           bool &WordWrap, int &MaxWidth, int &MaxHeight, bool &DoDefault)>;

// What a cell hint is drawn with, after the grid's hint event.
struct CORVAN_UI_API TGridHintInfo {
    bool WordWrap = false;
    int MaxWidth = 0;    // 0: no limit
    int MaxHeight = 0;   // 0: no limit
    bool DoDefault = true;
};

class CORVAN_UI_API TwwDBGrid : public TCustomControl {
public:
    explicit TwwDBGrid(TComponent *AOwner);
    ~TwwDBGrid() override;

    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *ds);
    TDataSet *DataSet() const;

    // The column list; empty: the visible fields of the dataset in field order.
    QStringList Selected() const { return m_selected; }
    void SetSelected(const QStringList &list);
    // The columns shown now (from the list or from the fields).
    QList<TDBGridColumn> Columns() const;
    // The columns of the list with the hidden ones among them, in list order (what a stored layout names by
    // position); without a list the same as Columns().
    QList<TDBGridColumn> AllColumns() const;
    // A listed column hidden or shown again; it keeps its place in the list.
    void SetColumnVisible(const QString &fieldName, bool visible);
    bool ColumnVisible(const QString &fieldName) const;
    int ColumnCount() const { return int(Columns().size()); }
    // nullptr-safe lookup of a column's settings by field name (case-insensitive); -1 when none.
    int ColumnIndex(const QString &fieldName) const;
    // The grid shows a column for the field (ColumnIndex >= 0, without building the column list).
    bool HasColumn(const QString &fieldName) const;
    void SetColumnWidth(const QString &fieldName, int width);
    // Widths in pixels, as a plain grid's layouts keep them: a column of n characters is n average characters of
    // the grid's font and a 10-pixel margin wide (how the renderer draws it). Pixels read back round to the
    // nearest character, at least one.
    int CharWidth() const;
    // The renderer tells the average character width of the font it draws with; 1 or more.
    void SetCharWidth(int pixels);
    int PixelsOfChars(int chars) const { return chars * CharWidth() + 10; }
    int CharsOfPixels(int pixels) const;
    int ColumnPixelWidth(const QString &fieldName) const;
    void SetColumnPixelWidth(const QString &fieldName, int pixels);
    void SetColumnReadOnly(const QString &fieldName, bool readOnly);
    bool ColumnReadOnly(const QString &fieldName) const;
    // The grid's one read-only rule for the cells of a column: the grid's own flag, the column's, no field, or a
    // field or dataset that cannot be modified. The drawn grid and ToggleCheckBox obey it.
    bool CellsReadOnly(const QString &fieldName) const;
    // Read-only as a whole: the own flag, no dataset or one that cannot be modified.
    bool EffectiveReadOnly() const override;
    QString FooterValue(const QString &fieldName) const;
    void SetFooterValue(const QString &fieldName, const QString &value);
    void SetColumnEditor(const QString &fieldName, TWinControl *editor);
    TWinControl *ColumnEditor(const QString &fieldName) const;
    void SetControlType(const QString &fieldName, const QString &controlType);
    QString ControlType(const QString &fieldName) const;
    // A column's own colour and alignment (a plain grid's columns keep them in the ini layouts). ColumnColor
    // answers the grid's colour for a column without its own; ColumnAlignment the field's (numbers right).
    void SetColumnColor(const QString &fieldName, TColor color);
    TColor ColumnColor(const QString &fieldName) const;
    void SetColumnAlignment(const QString &fieldName, TAlignment alignment);
    TAlignment ColumnAlignment(const QString &fieldName) const;
    // A column shown as a check box has the control type "CheckBox;<ticked value>;<unticked value>" (the field
    // holds one of the two); false for any other column.
    bool IsCheckBoxColumn(const QString &fieldName, QString *ticked = nullptr, QString *unticked = nullptr) const;
    // The column Tab (forward) or Shift+Tab goes to from a column: the next one whose cells may be typed into
    // (read-only columns are passed), -1 when the row has no such column that way. A grid whose every column is
    // read-only goes to the next column as it stands.
    int TabColumn(int from, bool forward) const;
    // The text a user typed into a cell of the field, as the field reads it: in a number the spaces and the
    // run-time's thousands separator that group its digits go ("2 400.50", as the cell shows it, is 2400.50), and
    // a decimal typed with a comma or a point (the user's locale writes one of them) is given the run-time's
    // decimal separator; with both, the last one is the decimal separator and the others group the digits.
    static QString CellInputText(const TField *field, const QString &text);
    // The text a cell's editor starts with: the field's edit text (its edit format, else its display format), a
    // number's without the digits' grouping, so that what the editor shows is what it reads back.
    static QString CellEditText(const TField *field);
    // The grid's field of the current column.
    TField *SelectedField() const;
    int SelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int i);
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int n)
    {
        m_fixedCols = n;
        Changed(pcLayout);
    }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v)
    {
        m_readOnly = v;
        Changed(pcReadOnly);
    }
    // Tab moves between the cells, as the classic grid's default options have it.
    bool WantsKey(Word key, TShiftState shift) const override
    {
        return key == VK_TAB || TCustomControl::WantsKey(key, shift);
    }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v) { m_multiSelect = v; }
    bool TitleButtons() const { return m_titleButtons; }
    void SetTitleButtons(bool v) { m_titleButtons = v; }
    bool ShowFooter() const { return m_showFooter; }
    void SetShowFooter(bool v)
    {
        m_showFooter = v;
        Changed(pcLayout);
    }
    TColor TitleColor() const { return m_titleColor; }
    void SetTitleColor(TColor c)
    {
        m_titleColor = c;
        Changed(pcColor);
    }
    TFont *TitleFont() { return &m_titleFont; }
    // The pictures of the title images OnCalcTitleImage names (not owned; nullptr: no title images).
    TImageList *TitleImageList() const;
    void SetTitleImageList(TImageList *list);
    // The column the rows are ordered by on the client (the first field of the client dataset's index field
    // names), drawn with a sort arrow; -1 when the rows are not ordered by a shown column.
    int SortedColumn() const;
    // Rows one page of the grid holds (PageUp, PageDown): as the renderer tells it, else estimated from the
    // grid's height; 1 or more.
    int PageRows() const;
    void SetPageRows(int rows) { m_pageRows = rows; }

    // Marked rows: the current record is marked or unmarked; the list keeps marking order. A mark names one
    // record: a record added later in the place of a deleted one is not marked.
    void SelectRecord();
    void UnselectRecord();
    bool IsSelectedRecord() const;
    int SelectedCount() const;
    TBookmark SelectedBookmark(int index) const;
    void UnselectAll();
    void SelectAll();
    // Marks every record from the row of the anchor (the record a plain move or click last went to) to the
    // given row of the view, both included, without moving the cursor. No anchor (or one no longer shown):
    // the current record is the anchor.
    void SelectRange(int toRow);
    // The record range selection starts from; empty when none.
    TBookmark Anchor() const;

    // Rows for painting, read from the dataset's current view (filter and index order) without moving its cursor:
    // no scroll, no data event, no fetch. While a record is inserted it is a row of its own.
    int RowCount() const;
    int CurrentRow() const;   // row of the current record; -1 when none
    // Display text of a cell (DisplayFormat, OnGetText); "" for a column whose field the dataset lacks. A row
    // outside 0..RowCount()-1 raises EDatabaseError, a column outside Columns() EListError.
    QString CellText(int row, int column) const;
    bool IsSelectedRow(int row) const;   // the row's record is marked
    // Colours of a cell of any row: the cell-colour event runs with the fields reading that row.
    void CalcRowCellColors(int row, TField *field, TGridDrawState state, bool highlight, TFont *font, TBrush *brush);

    // A renderer painting many cells opens one scope for the whole paint: the cell-colour event then runs under
    // the scope's dispatch guard (the grid freed by a handler goes after the paint) instead of one per cell.
    class TPaintScope {
    public:
        explicit TPaintScope(TwwDBGrid *grid);
        ~TPaintScope();
        TPaintScope(const TPaintScope &) = delete;
        TPaintScope &operator=(const TPaintScope &) = delete;

    private:
        TWeak<TwwDBGrid> m_grid;
        std::unique_ptr<TDispatchGuard> m_guard;
    };

    // User actions.
    // The current record moves to a row of the view (a click, or the renderer's own key movement). In a
    // multi-select grid Shift marks the records from the anchor to the row, Ctrl toggles the row's mark and
    // makes it the anchor; without either the row becomes the anchor. Nothing moves while a record is inserted.
    void GotoRow(int row, TShiftState shift = 0);
    // Keys the grid takes after OnKeyDown left them: Ins (alone) adds a record where the grid and its dataset may
    // be changed (the dataset's Insert, with its events); in a multi-select grid Shift with Up or Down moves one
    // record, with PageUp or PageDown one page (PageRows), with Home or End (Ctrl may be held too) to the first or
    // the last record; the records from the anchor to the record reached are marked and the key is consumed.
    void KeyDown(Word &key, TShiftState shift) override;
    // While the grid's mouse-down runs: the press lies on a row of records (false over the titles, the footer or
    // the empty area under the last row), as the renderer tells it; true when no renderer said otherwise.
    bool PressOnRow() const { return m_pressOnRow; }
    void SetPressOnRow(bool v) { m_pressOnRow = v; }
    // The user resized a column (width in characters) or moved one: the layout changes, then the event.
    void ResizeColumn(int index, int width);
    void MoveColumn(int fromIndex, int toIndex);
    // Ctrl+End: the dataset's last record. The rows not fetched yet are read first by the whole-list read the
    // application set (SetWholeListRead); when that read is stopped, the last of the rows that arrived.
    void GoToLastRecord();
    // The rows not fetched yet, read by the same whole-list read without moving the current record (the slider
    // dragged to the bottom, Shift+Ctrl+End): true when the whole list is there, false when the read was stopped
    // or the grid's list changed meanwhile.
    bool ReadRestOfList();
    // The dataset has fetched all its records (the screen's last-record command): OnDataComplete, so what the
    // grid shows over all rows (footer totals) is brought up to date; a grid without a handler stays as it is.
    void NotifyDataComplete();
    // The hint of a cell of the field: the defaults, then OnCreateHintWindow.
    TGridHintInfo CellHint(TField *field, const TRect &rect);
    // The title image of a column (-1: none), by OnCalcTitleImage.
    int TitleImage(TField *field);
    // A click on a column's title: OnTitleButtonClick with the column's field.
    virtual void TitleClick(const QString &fieldName);
    // A click on the check box of a check-box column in the current record: the field takes the other value
    // (ticked from anything but the ticked value), the dataset going into edit first. A read-only grid, column,
    // field or dataset is not toggled: false then.
    bool ToggleCheckBox(const QString &fieldName);
    void EnterColumn(int index);
    // Colours of a cell of the current record, by the cell-colour event.
    void CalcCellColors(TField *field, TGridDrawState state, bool highlight, TFont *font, TBrush *brush);

    TTitleButtonClickEvent OnTitleButtonClick;
    TCalcCellColorsEvent OnCalcCellColors;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TColumnMovedEvent OnColumnMoved;
    TColWidthChangedEvent OnColWidthChanged;
    TCalcTitleImageEvent OnCalcTitleImage;
    TCreateHintWindowEvent OnCreateHintWindow;
    TNotifyEvent OnDataComplete;
    // A paint scope is open (a handler changing the columns then is applied after the paint).
    bool Painting() const { return m_painting > 0; }

    // Internal: the dataset changed (records, layout, current record).
    void DataChanged(bool layout);

private:
    struct Impl;
    TDBGridColumn *find(const QString &fieldName);
    const TDBGridColumn *find(const QString &fieldName) const;
    std::unique_ptr<Impl> d;   // data link, marked records
    QStringList m_selected;
    QList<TDBGridColumn> m_settings;   // per-field settings kept across layout changes
    int m_painting = 0;                // open paint scopes
    int m_charWidth = 7;               // average character width of the drawn font, in pixels
    int m_pageRows = 0;                // rows of a page as the renderer tells them; 0: estimated
    int m_selectedIndex = 0;
    int m_fixedCols = 0;
    bool m_readOnly = false, m_multiSelect = false, m_titleButtons = false, m_showFooter = false;
    bool m_pressOnRow = true;
    TColor m_titleColor = clBtnFace;
    TFont m_titleFont;
};

// The read of the rows a list has not fetched yet, for a command that needs all of them (the grid's Ctrl+End): the
// application sets one that keeps the program alive while the rows come (a window counting them, with Stop),
// true when every row is there. Without one, the dataset reads the rest at once.
using TWholeListRead = bool (*)(TDataSet *);
CORVAN_UI_API void SetWholeListRead(TWholeListRead read);

// The title click of a plain data grid names the column by its index in Columns().
using TDBGridTitleClickEvent = TEvent<void(TObject *Sender, int Column)>;

class CORVAN_UI_API TDBGrid : public TwwDBGrid {
public:
    using TwwDBGrid::TwwDBGrid;
    // A click on a column's title: OnTitleClick with the column, then what every data grid does.
    void TitleClick(const QString &fieldName) override;
    // A click on a column's title of a grid without title buttons: OnTitleClick only.
    void ColumnTitleClick(const QString &fieldName);
    TDBGridTitleClickEvent OnTitleClick;
};
