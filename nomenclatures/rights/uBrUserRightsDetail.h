// The rights of one rights group (FormID 421, opened by "Права" of the rights groups, restricted to the group): one
// row per object with the nine rights (0 not set, 1 "Да", 2 "Не"), the security filter and the sub-detail rights.
// Saving first drops every row whose nine rights are all 0 and whose security filter is empty. "Функции >" drops
// down the functions: "Филтър сигурност" edits the current row's security filter in the table filter window over
// the object's list; "Права по колони" opens the column rights of the row's object (FormID 101, after a choice of
// the object's dataset when it has several); "Права - поддетайли" opens the sub-detail rights of the current row
// (FormID 11370) with the screen's detail datasets; "Копиране на права" opens the rights of another group (FormID
// 197) to copy from. Objects chosen in the object chooser (422) or copied from another group are merged: an object
// that already has a row here gets its values written into that row, so no object has two rows.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class TAdvGlowButton;
class TIncClientDataSet;
class TPopupMenu;

class LEXICOR_API TfBrUserRightsDetail : public TfBaseEditGridMed {
public:
    using TfBaseEditGridMed::TfBaseEditGridMed;
    ~TfBrUserRightsDetail() override;

    CORVAN_DECLARED(TAdvGlowButton, btnFunctions);
    CORVAN_DECLARED(TPopupMenu, pmFunctions);
    CORVAN_DECLARED(TAction, acSubDetailRights);
    CORVAN_DECLARED(TAction, acSecureFilter);
    CORVAN_DECLARED(TAction, acSetColumnRights);
    CORVAN_DECLARED(TAction, acCopyUserRights);

    virtual void btnFunctionsClick(TObject *Sender);
    virtual void acSubDetailRightsExecute(TObject *Sender);
    virtual void acSecureFilterExecute(TObject *Sender);
    virtual void acSetColumnRightsExecute(TObject *Sender);
    virtual void acCopyUserRightsExecute(TObject *Sender);
    // Merges chosen objects into the group's rows (the object chooser, the copy of rights); a single choice (a
    // typed object) goes the base's way.
    bool ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                bool inSelectWithoutClose) override;
    // The filter window's rows become the current row's security filter, in its compact text.
    void SetSecurityFilter(const Variant &filter) override;
    // Drops the rows without any right or filter, then saves.
    void acSaveExecute(TObject *Sender) override;
    // The screen has no detail datasets to load.
    void acGetDetailsExecute(TObject *Sender) override {}

private:
    // The object's list read for the security filter window (no records: its fields and their types).
    TIncClientDataSet *m_filterData = nullptr;
};
