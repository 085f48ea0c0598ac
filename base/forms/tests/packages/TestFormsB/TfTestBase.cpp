/*
 * Provides a form that also answers the barcode interface, keeping its shown state in a flag of
 * its own. Showing runs the virtual DoAction, so a descendant's override runs too, and hiding only
 * clears the flag.
 */
#include "TfTestBase.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

TfTestBase::TfTestBase(TComponent *AOwner) : TForm(AOwner) {}

void TfTestBase::DoAction()
{
    TestFormsTrace(ClassName() + QStringLiteral(" runs TfTestBase.DoAction"));
}

void TfTestBase::SetCallBack(const TBCFunction &Func)
{
    Q_UNUSED(Func);
}

void TfTestBase::DoShowForm(bool FocusQty)
{
    Q_UNUSED(FocusQty);
    DoAction();
    // Set after DoAction: while the handler runs, or if it throws, the flag keeps its former
    // value.
    FShown = true;
}

void TfTestBase::DoHideForm()
{
    FShown = false;
}

bool TfTestBase::IsFormVisible()
{
    return FShown;
}

void TfTestBase::SetCodeType(quint8 codeType)
{
    Q_UNUSED(codeType);
}

namespace {
void Initialization()
{
    TestFormsTrace(QStringLiteral("init uTestBase"));
    RegisterFormClass<TfTestBase>();
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestBase"));
}
const TUnitSection unit("uTestBase", Initialization, Finalization);
}   // namespace
