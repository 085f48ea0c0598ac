// Grid columns built from the server's field descriptions, tree nodes found or made from a path of captions,
// and imported values converted to the type of their target field.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"
#include "platform/data/Field.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>

class TDBGrid;
class TStringList;
class TTreeNode;
class TTreeView;
class TwwDBGrid;
struct TFormatSettings;

// The columns of a plain data grid from Options[Index] (the settings of the grid's dataset). With the dataset
// open only the columns' read-only flags are set again (from each field's read-only tag bit, value 2).
// Otherwise the grid's columns are made anew: one per described row whose visible element (5) is set, unless
// the dataset has that field hidden, read-only by the field's tag; then one per visible field that is not a
// data field (calculated, lookup), titled with its label. The grid is hidden meanwhile and shown again in any
// case; a failure is logged. The last argument is not read.
STEMWERK_API void CreateGridColumns(TDBGrid *Grid, int Index, const QList<TCDSOptions> &Options, int Unused);
// The data grid builds its own columns: nothing to do.
STEMWERK_API void CreateGridColumns(TwwDBGrid *Grid, int Index, const QList<TCDSOptions> &Options, int Unused);

// The node standing for the last caption of Path, found under the level of Node (a root level when Node is
// nullptr) or made there; captions are compared exactly. Path is consumed from the front as levels are
// matched. nullptr when Node is nullptr and Path is empty.
STEMWERK_API TTreeNode *GetNodeByPath(TTreeView *Tree, TTreeNode *Node, TStringList *Path);

// An imported value as the target field's type wants it: a text for a float, currency or BCD field read as a
// number under Settings (other values as they are); a text for a boolean field read as yes/no ("да"/"не",
// true/false, 1/0); for date and time fields Null and Empty give Null, a text is read as a date-time under
// Settings, else converted as a variant, giving a date-time; other kinds unchanged. A value that does not convert
// gives Null and an entry in the import log.
STEMWERK_API Variant ParseAsFieldType(const Variant &Value, TFieldType FieldType, const TFormatSettings &Settings);
