// A report list whose rows may be deleted but not edited or inserted: the class a catalogue entry of a report list
// names when its rows are to be deleted from it.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/formbases/BaseReport.h"

class STOCKVANE_API TfBrReportWithDelete : public TfBrReport {
public:
    using TfBrReport::TfBrReport;
    // Passes the deletion (also asked together with another kind), refuses editing and inserting.
    bool CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert) override;
};
