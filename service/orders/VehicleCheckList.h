// The vehicle check list of a service order: the exhaust-emission sheet on the order card's page "Преглед и
// диагностика", a 5 x 7 string grid whose rows 2 to 4, columns 1 to 4 hold measured values; the other cells are
// the sheet's fixed texts (the secondary row's eight cylinders two a value column). The values are stored in the
// order's CheckData as XML: the root Document with three Row elements (grid rows 2, 3, 4), each with four Col
// elements (grid columns 1 to 4) whose text is the cell's Base64 (StrTobase64, base/office/Base64.h; an empty cell
// is "A==="). A cell's characters are stored as Windows-1251 bytes: a character the code page lacks is stored as
// "?", so no cell can empty the list. The reader goes by position (child k of the root is grid row k + 2, child m
// of it column m + 1), whatever the elements are named.
#pragma once

#include "service/AtelixExport.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class TStringGrid;

namespace VehicleCheckList {

constexpr int ColCount = 5, RowCount = 7;
// The stored cells: rows 2..4, columns 1..4.
constexpr int FirstValueRow = 2, ValueRows = 3, FirstValueCol = 1, ValueCols = 4;

// The XML of three rows of four values (missing values are empty cells).
ATELIX_API QString XmlOf(const QList<QStringList> &Values);
// The values of the XML, three rows of four (empty where it has none). An empty XML gives empty values and true; XML
// that cannot be read gives false with the reason in Why, the values read before it kept.
ATELIX_API bool ValuesOf(const QString &Xml, QList<QStringList> &Values, QString *Why = nullptr);

// The grid's size, fixed rows and column, its fixed texts, and its value cells emptied.
ATELIX_API void InitCells(TStringGrid *Grid);
// The grid's value cells as XML.
ATELIX_API QString GridXml(const TStringGrid *Grid);
// InitCells, then the values of the XML into the value cells; false (with Why) when the XML could not be read whole.
ATELIX_API bool LoadGrid(TStringGrid *Grid, const QString &Xml, QString *Why = nullptr);

}   // namespace VehicleCheckList
