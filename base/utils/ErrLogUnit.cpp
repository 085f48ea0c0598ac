// Opens the error log when the base package is loaded and closes it when the package is unloaded (the empty log
// of a run without errors is deleted then). This file is referenced by nothing: it is linked only where the whole
// library is taken in (libStemwerk.so), so test programs that link the library open no log of their own.
#include "base/utils/ErrLogUtils.h"

namespace {

struct ErrLogUnit {
    ErrLogUnit() { InitLog(); }
    ~ErrLogUnit() { CloseLog(); }
};

const ErrLogUnit errLogUnit;

}   // namespace
