// Small routines of the base unit: a typed date turned into a date-time by a pattern, the field part of a
// qualified field name, the user's settings folder, the per-detail rights of a screen read from XML, the worker
// that runs one SQL script on the server, and the node and drag objects of the synchronisation schema editor.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"
#include "platform/rtl/DateTime.h"

// The date-time of Value (normalised as GenerateDate does) read at the positions of Format ("yyyymmdd"): y year,
// m month, d day, h hour, n minute, s second. Logs under "uCorvanUtils.GenerateDateTime" and raises on failure.
STEMWERK_API TDateTime GenerateDateTime(const QString &Value, const QString &Format);
// The text after the first "." of a qualified field name; the name itself without one.
STEMWERK_API QString GetFieldPartOfFieldName(const QString &Name);
// The user's settings folder, ending with a separator.
STEMWERK_API QString GetMyDocumentsCorvanDir();
// One entry per child of the root element: its "Insert", "Update" and "Delete" children set to 1 give the rights.
// Errors are logged under "LoadCDSDetailsFromXML"; Rights keeps what was read.
STEMWERK_API void LoadCDSDetailsFromXML(const QString &XML, TListDetailCDSRights &Rights);

// The value function of the catalogue's and the rights' filters: a "<#Param(NAME)#>" placeholder in Value gives
// the session's BGId (BUSINESSGROUP_ID), CompanyID (COMPANY_ID) or UserId (USER_ID), the server's date as
// "yyyymmdd" (CURRENT_DATE; names compared ignoring case), or the date of a relative interval such as "-7D".
// Anything else, and a value without a placeholder, comes back unchanged; failures are logged under
// "uCorvanUtils.ConvertSimleParamFilterValues" and give the value as it was.
STEMWERK_API QString ConvertSimleParamFilterValues(const QString &Value);

class TfBase;
// What is wrong with the declared editor lines of a screen whose data is open, one text per fault: a field the
// line's dataset lacks, a field whose caption is still its column name (its description names no caption of its
// own), and a declared kind the field's description disagrees with (check for kind "4", combo for "1", selector
// for "2", "3" and "5", date for "7" or a date field, memo for "10"; edit, number and memo for the others).
STEMWERK_API QStringList DeclaredFieldFaults(TfBase *Screen);

class TIncClientDataSet;
// The user's rights on a screen from the session's screen tree: when the tree holds the screen's row, its read,
// edit, insert, delete, finish, print, export and properties rights (1 grants) and its security filter (placeholders
// filled, Null when empty) go into Rights, and the tree, positioned on that row, is returned; otherwise nullptr and
// Rights is left as it was.
STEMWERK_API TIncClientDataSet *ReadFormRightsFromTree(int Form_ID, TRecFormRights &Rights);

// A node of a data-synchronisation schema and the drag object that carries one (not owned).
class STEMWERK_API TNodeData {
public:
    TNodeData(const QString &AId, const QString &AName, const QString &ADesc, const QString &AInsertFields,
              const QString &AUpdateFields, const QString &AMainFilter)
        : Id(AId), Name(AName), Description(ADesc), InsertFields(AInsertFields), UpdateFields(AUpdateFields),
          MainFilter(AMainFilter)
    {}
    QString Id, Name, Description, InsertFields, UpdateFields, MainFilter;
};

class STEMWERK_API TDragItem {
public:
    explicit TDragItem(TNodeData *ANodeData) : FNodeData(ANodeData) {}
    TNodeData *FNodeData;
};

// Runs one SQL script through the session's proxy (ExecuteSQLScript); a result other than 0 raises the text of
// "err_UnableToSaveUserSettings". The system starts none: the proxy is not made for calls from another thread,
// so Execute runs where it is called.
class STEMWERK_API TExecuteScriptTread {
public:
    explicit TExecuteScriptTread(const QString &Script) : updateString(Script) {}
    void Execute();
    QString updateString;
};

// Selector filters and selection lists.
//
// A filter value may be a placeholder "<#Kind(Name)#>": Field (the current record's field), MasterField (the
// screen's master field), Param ("OwnerValue": the text of the edit the selector belongs to; "BUSINESSGROUP_ID",
// "COMPANY_ID": the session's), Const (the name itself) and SqlParam (the screen's parameter of that name).
class TDataSet;
class TSelector;
// The rows of the compact filter string with each value resolved by ReturnFilterFieldValue; what
// BuildFilterFromStr gives when it is no array (Null for an empty text). Errors are logged under
// "uCorvanUtils.BuildSelectorFilter"; the rows built so far are returned.
STEMWERK_API Variant BuildSelectorFilter(const QString &Str, TDataSet *DataSet, TComponent *Owner, TObject *Sender);
// One value resolved: a Field placeholder gives the field's value (a date as "yyyymmdd" text), the others as
// said above; a placeholder that cannot be resolved comes back as the text it was. Errors are logged under
// "uCorvanUtils.ReturnFilterFieldValue".
STEMWERK_API Variant ReturnFilterFieldValue(const QString &Value, TDataSet *DataSet, TComponent *Owner,
                                            TObject *Sender);
// Drops the "&"-joined items that hold a Field placeholder (items joined by "|" go together).
STEMWERK_API void RemoveFilterLinesWithFieldRels(QString &Filter);
STEMWERK_API void RemoveSelectorFilterLinesWithFieldRels(TSelector *Selector);
// The first line whose fields named in FieldNames (";"-separated) hold the matching element of Values (every
// name with MatchAll, any otherwise); Index is set to it. False (Index untouched) when none matches.
STEMWERK_API bool FindInArray(const TSelectionList &List, const QString &FieldNames, const Variant &Values, int &Index,
                              bool MatchAll);
// The value of the first field set of that name (ignoring case); Null when there is none.
STEMWERK_API Variant GetRecLineFldValue(const TRecordLine &Line, const QString &FieldName);
// Sets the value of the first field set of that name; false when there is none.
STEMWERK_API bool SetRecLineFldValue(TRecordLine &Line, const QString &FieldName, const Variant &Value);
// Removes the line at Index (nothing for an index past the end).
STEMWERK_API void DeleteCell(TSelectionList &List, int Index);
