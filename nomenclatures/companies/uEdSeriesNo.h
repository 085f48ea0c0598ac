// The numbering series (FormID 436): the company's series in one grid; the pop-up button "Числ. серия" opens the
// series' links to business groups (660) and to other series (650), screens this system does not have yet.
#pragma once

#include "nomenclatures/LexicorExport.h"
#include "base/formbases/BaseEditGrid.h"

class TPopupMenu;

class LEXICOR_API TfEdSeriesNo : public TfBaseEditGrid {
public:
    using TfBaseEditGrid::TfBaseEditGrid;
    ~TfEdSeriesNo() override;
    CORVAN_DECLARED(TAction, acSeriesBGroups);
    CORVAN_DECLARED(TAction, acSeriesLinks);
    CORVAN_DECLARED(TPopupMenu, pmSeries);
    virtual void btnSeriesClick(TObject *Sender);
};
