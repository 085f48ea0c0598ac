// A screen derived from a screen of another package, overriding its handler.
#include "base/forms/tests/packages/TestFormsB/TfTestBase.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

// Registered under its class name when the unit initialises, so it can be created by name like the
// screens of the other packages.
class TfTestDerived : public TfTestBase {
public:
    using TfTestBase::TfTestBase;

    void DoAction() override
    {
        // Written before the inherited call, so the record shows the override first and the line
        // of TfTestBase::DoAction after it.
        TestFormsTrace(QStringLiteral("TfTestDerived.DoAction"));
        TfTestBase::DoAction();
    }
};

namespace {
void Initialization()
{
    TestFormsTrace(QStringLiteral("init uTestDerived"));
    RegisterFormClass<TfTestDerived>();
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestDerived"));
}
const TUnitSection unit("uTestDerived", Initialization, Finalization);
}   // namespace
