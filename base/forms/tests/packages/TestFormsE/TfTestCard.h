// A base screen that another package derives from: exported with its type information.
#pragma once

#include "base/forms/Base.h"

#define TESTFORMSE_API __attribute__((visibility("default")))

class TESTFORMSE_API TfTestCard : public TfBase {
public:
    using TfBase::TfBase;

    // Bound by the declaration to acCheck; a descendant's handler of the same name takes its place.
    virtual void acCheckExecute(TObject *Sender);
    // Runs acCheck (whatever handler the screen's class binds to it), then answers true.
    bool SaveDocument() override;

    int Checks = 0;   // how many times this handler ran
};
