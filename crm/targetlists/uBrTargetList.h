// The CRM target lists: their list (FormID 2930), which the mail composer opens as its chooser of lists, and their
// card (2931) with the members below it: contacts (kind 0) and contragents (kind 1) by their codes.
#pragma once

#include "base/forms/BaseEditMasterDetail.h"
#include "crm/contacts/uBrContacts.h"

class CLIENTELA_API TfBrTargetList : public TfBaseBrowseCardCRM {
public:
    using TfBaseBrowseCardCRM::TfBaseBrowseCardCRM;
    ~TfBrTargetList() override;
    // The print form's connections: "dscMaster" the printed list, "dscDetail" its members; the filter is chosen by
    // the connection's name (the first item of its description).
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    int GetRavConIndex() override { return 0; }
};

class CLIENTELA_API TfEdTargetList : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
    ~TfEdTargetList() override;
    Variant BuildRaveFilter(const QString &FilterKey, int Form_Id, const QString &Doc_Id) override;
    int GetRavConIndex() override { return 0; }
};

// The filter of a target list's print connection: the list printed is Doc_Id, or the screen's current record when
// the form is the screen's own (Form_Id its FormID) or no Id is given. "dscMaster": [base table.Id = it] of the
// screen Form_Id; "dscDetail": [detail table.Master_Id = it], the detail table being dataset 1 of the card of the
// list/card pair of Form_Id (a list has no dataset of its members). Any other connection: Null (kept as it is).
CLIENTELA_API Variant TargetListPrintFilter(TDataSet *Master, int ScreenForm_Id, const QString &FilterKey, int Form_Id,
                                            const QString &Doc_Id);
