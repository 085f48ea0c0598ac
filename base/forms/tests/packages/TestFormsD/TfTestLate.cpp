// A package of its own, named to be loaded after the others.
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/ui/Forms.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

class TfTestLate : public TForm {
public:
    using TForm::TForm;
};

namespace {
void Initialization()
{
    TestFormsTrace(QStringLiteral("init uTestLate"));
    RegisterFormClass<TfTestLate>();
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestLate"));
}
const TUnitSection unit("uTestLate", Initialization, Finalization);
}   // namespace
