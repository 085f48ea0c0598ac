// TfEdItemProductGroup (unit uEdItemProductGroup): the tree of a company's product groups (N_ProductGroup), which
// items name in ProductGroup_Id; edited in the tree edit base, whose description field is the group's Description.
#pragma once

#include "base/formbases/BaseEditTreeView.h"
#include "nomenclatures/LexicorExport.h"

class LEXICOR_API TfEdItemProductGroup : public TfBaseEditTreeView {
public:
    using TfBaseEditTreeView::TfBaseEditTreeView;
    ~TfEdItemProductGroup() override;
};
