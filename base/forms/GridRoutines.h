// Grid layouts kept in the user's settings document, string grids copied to and from XML text, removing a row
// of a string grid, and the dialog in which the user composes a grid's footer function.
//
// Settings document: node "Form_Id<FormID>" holds the screen's FixedColls; node "Form_Id<FormID>Tag_Id<tag>" the
// layout of one grid: for a data grid one child per shown field in display order (width in characters), for a
// string grid one child "Column<i>" per column (width in pixels).
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/ui/Forms.h"

class QDomDocument;
class TButton;
class TComboBox;
class TDBGrid;
class TDataSet;
class TEdit;
class TStringGrid;
class TStringList;
class TwwDBGrid;
class Variant;

STEMWERK_API void SaveGridView(QDomDocument *Doc, int FormId, int TagId, TwwDBGrid *Grid);
// A screen's footer expressions ("name=expression" entries) as kept under "AggregateExprs" of its settings node:
// ";"-delimited, quoted where an expression holds the delimiter. Reading drops blank entries.
STEMWERK_API QString AggregateExprsToText(const TStringList &List);
STEMWERK_API void AggregateExprsFromText(TStringList &List, const QString &Text);
// Fields the saved layout does not name get ShowUnnamed; without a saved layout the fields shown by default are
// shown (a field flagged as a default column whose description hides it stays hidden), long columns narrowed.
// False (logged) on failure.
STEMWERK_API bool LoadGridView(QDomDocument *Doc, int FormId, int TagId, TwwDBGrid *Grid, bool ShowUnnamed);
STEMWERK_API void SaveGridView(QDomDocument *Doc, int FormId, int TagId, TStringGrid *Grid);
STEMWERK_API bool LoadGridView(QDomDocument *Doc, int FormId, int TagId, TStringGrid *Grid, bool Unused);

// Layouts in an ini file (the file name's extension becomes ".ini"). Data grid: section "<FormID>" key FixedColls, section "<FormID>|<tag>" the grid's own
// column list (key Column<i>, value as the grid's Selected lines). Loading hides the fields not flagged visible
// (Tag bit 8) unless the grid's Tag is -1. Plain grid: section "<FormID>;<tag>", key "<grid name>;<i>", value
// "field;width;colour;visibility;alignment;" (width in pixels, visibility -1 or 0, alignment 0 left, 1 right, 2
// centre); saved and loaded only while the dataset is open. The loads give False (logged) on failure.
STEMWERK_API void SaveGridView(const QString &FileName, int FormId, int TagId, TwwDBGrid *Grid);
STEMWERK_API bool LoadGridView(const QString &FileName, int FormId, int TagId, TwwDBGrid *Grid);
STEMWERK_API void SaveGridView(const QString &FileName, int FormId, int TagId, TDBGrid *Grid);
STEMWERK_API bool LoadGridView(const QString &FileName, int FormId, int TagId, TDBGrid *Grid);

// The same plain-grid layout in section "<Id>;<Suffix>", the dataset open or not; the file is read once and
// written whole. Saving writes nothing for a grid without columns (a failed write is logged with "Update file: "
// and the ini file's name). Loading gives True at once for a grid without columns, applies the grid's keys in
// file order (the column of the key's field, matched case-sensitively, moves to the key's position), and stops
// with False (logged with "Read file: " and the file's name) at a key whose width is no number, whose colour is
// none or whose visibility is no Boolean text; the keys before it stay applied.
STEMWERK_API void SaveGridViewEx(const QString &FileName, int Id, const QString &Suffix, TDBGrid *Grid);
STEMWERK_API bool LoadGridViewEx(const QString &FileName, int Id, const QString &Suffix, TDBGrid *Grid);

// Forgets the ini layouts of section "<Id1>;<Id2>" (every key in it, whichever grid's) while the grid's dataset is
// open; a failed write is logged.
STEMWERK_API void ResetGridView(const QString &FileName, int Id1, int Id2, TDBGrid *Grid);

// What a string grid's column shows: the object in the column's title cell (row 0). The grid owns it.
class STEMWERK_API TStringGridInfo : public TComponent {
public:
    using TComponent::TComponent;
    QString CDSName;
    QString AggrFieldName;
    QString FieldName;
    QString Caption;
    int Width = 0;
    TColor Color = clWindow;
};
// The column set of a string grid in an ini file: section "<Id>", key "<grid name>;<column>", value
// "CDSName;AggrFieldName;FieldName;Caption;width;colour;" for each column whose title cell holds a
// TStringGridInfo. Saving lets failures through; loading appends a column per key of the grid in file order (the
// one empty column first; once the grid has more, the first column is fixed; the stored column number is not
// used) and gives False at a key whose width or colour cannot be read, which adds no column.
STEMWERK_API void SaveStringGridView(const QString &FileName, int Id, TStringGrid *Grid);
STEMWERK_API bool LoadStringGridView(const QString &FileName, int Id, TStringGrid *Grid);

// Checks one row of a criteria grid (columns: field caption, operator, value, joiner) against the field
// descriptions (rows [FieldName, Caption, FieldType, Required, ...]). FieldIndex := the last description whose
// caption is the field cell, or -1. An empty operator becomes "=". A failed check shows an error box with the
// field cell and the reason and gives False.
STEMWERK_API bool ValidateFilterRow(TStringGrid *Grid, const Variant &FieldDescr, int Row, int &FieldIndex);
// The same for a colour-rule grid (field caption, operator, value): field and operator only; the box shows the
// reason alone.
STEMWERK_API bool ValidateColorRow(TStringGrid *Grid, const Variant &FieldDescr, int Row, int &FieldIndex);

// Removes a data row (row 0 is the title): the only data row is cleared instead; row 0 or below does nothing.
STEMWERK_API void DeleteGridRoll(TStringGrid *Grid, int Row);
// The data rows as XML: <Root><Row><Col><RowNo/><ColNo/><Value/></Col>...</Row>...</Root>.
STEMWERK_API QString SaveGridToXML(TStringGrid *Grid, const QString &RootName, const QString &RowName,
                                   const QString &CellName);
// The reverse; element names are not compared. An empty text leaves one empty data row.
STEMWERK_API void LoadGridFromXML(TStringGrid *Grid, const QString &Xml, const QString &RootName,
                                  const QString &CellName, const QString &RowName);

// The footer-function dialog: a numeric field and a function give "SUM(Price)"; the caller keeps the formula.
class STEMWERK_API TfAggregateFormula : public TForm, public TScreenDeclared {
public:
    explicit TfAggregateFormula(TComponent *AOwner);
    void AfterConstruction() override;
    TDataSet *DataSet = nullptr;
    CORVAN_DECLARED(TComboBox, cbFields);
    CORVAN_DECLARED(TComboBox, cbFx);
    CORVAN_DECLARED(TEdit, edFormula);
    CORVAN_DECLARED(TButton, bntOk);
    void SelectDataSet(TDataSet *ds);
    bool Execute();
    bool Execute(TDataSet *ds);
    virtual void OnChange(TObject *Sender);
    virtual void bntCancelClick(TObject *Sender);
    virtual void FormShow(TObject *Sender);
};
