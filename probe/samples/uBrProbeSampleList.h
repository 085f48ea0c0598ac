// The probe sample list (FormID 9510): the company's probe samples in a grid; Enter or a double click opens the
// card of the current row (FormID 9511).
#pragma once

#include "probe/ProbeworksExport.h"
#include "base/forms/Base.h"

class TwwDBGrid;

class PROBEWORKS_API TfBrProbeSampleList : public TfBase {
public:
    using TfBase::TfBase;
    CORVAN_DECLARED(TwwDBGrid, grdMaster);
    CORVAN_DECLARED(TAction, acOpenCard);
};
