// The inventory setup card (FormID 642): the company's inventory settings (C_InventorySetup), the default transit
// store and the numbering series of the inventory documents, shown read-only.
#pragma once

#include "inventory/StockvaneExport.h"
#include "base/forms/BaseEditMaster.h"

class STOCKVANE_API TfInventorySetup : public TfBaseEditMaster {
public:
    using TfBaseEditMaster::TfBaseEditMaster;
};
