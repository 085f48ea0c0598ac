// The column rights of one rights group on one dataset of one screen (FormID 101), opened by "Права по колони" of
// the rights of a group with the group, the screen, the dataset index and its query as default values. The grid
// shows the working list: every field of the dataset's query (S_FieldList) with its read-only, not-visible and
// required marks and its display format. The master behind it holds only the fields that differ from the defaults
// (S_ColumnRights); each change in the grid is written into the master's row of that field at once. Saving drops
// the master rows left without a mark or format, drops the working list's own changes, saves the master and reads
// both again.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class TDataSource;
class TIncClientDataSet;

class LEXICOR_API TfEdColumnRights : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfEdColumnRights() override;

    CORVAN_DECLARED(TIncClientDataSet, cdsTempData);
    CORVAN_DECLARED(TDataSource, dsTempData);

    TModalResult DoShowForm(int Form_Id, const TShowOption &ShowOption, const Variant &Filter,
                            const Variant &RestrictFilter, TSelectionList &SelectedRecords,
                            const TDefaultValues &DefValues, const Variant &Params) override;
    void acSaveExecute(TObject *Sender) override;
    void acGetDetailsExecute(TObject *Sender) override {}
    virtual void dsTempDataDataChange(TObject *Sender, TField *Field);
    virtual void cdsTempDataAfterPost(TDataSet *DataSet);
    // Adds a working row for each field of the dataset's query that has none, and gives each its caption.
    void GetAllFields();

private:
    // Reads the working list from the server again; false when the server refused.
    bool requestWorkingList();
    Variant defaultValue(const char *Name) const;
    bool m_syncing = false;
};
