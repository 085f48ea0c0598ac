// A package of its own, named to be loaded after the others.
#include "forms/FormClasses.h"
#include "forms/Packages.h"
#include "ui/Forms.h"
#include "TestFormsTrace.h"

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
