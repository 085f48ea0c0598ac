// A screen class that another package derives from: exported with its type information.
#pragma once

#include "platform/ui/Forms.h"
#include "base/utils/uCorvanIntf.h"

#define TESTFORMSB_API __attribute__((visibility("default")))

class TESTFORMSB_API TfTestBase : public TForm, public IBarcodeIntf {
public:
    explicit TfTestBase(TComponent *AOwner);

    // The handler a descendant overrides, calling this one as the inherited handler.
    virtual void DoAction();

    void SetCallBack(const TBCFunction &Func) override;
    void DoShowForm(bool FocusQty) override;   // runs DoAction, then shows
    void DoHideForm() override;
    bool IsFormVisible() override;
    void SetCodeType(quint8 codeType) override;

protected:
    bool FShown = false;
};
