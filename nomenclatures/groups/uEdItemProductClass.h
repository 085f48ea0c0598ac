// TfEdItemProductClass (unit uEdItemProductClass): the tree of a company's product classes (N_ProductClass), which
// items name in ProductClass_Id; edited in the tree edit base, whose description field is the class's Description.
#pragma once

#include "base/formbases/BaseEditTreeView.h"
#include "nomenclatures/LexicorExport.h"

class LEXICOR_API TfEdItemProductClass : public TfBaseEditTreeView {
public:
    using TfBaseEditTreeView::TfBaseEditTreeView;
    ~TfEdItemProductClass() override;
};
