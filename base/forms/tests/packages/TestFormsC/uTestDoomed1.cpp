// The first unit of a package whose second unit fails: its class is registered before the failure.
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/ui/Forms.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

class TfTestDoomed : public TForm {
public:
    using TForm::TForm;
};

namespace {
void Initialization()
{
    TestFormsTrace(QStringLiteral("init uTestDoomed1"));
    RegisterFormClass<TfTestDoomed>();
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestDoomed1"));
}
const TUnitSection unit("uTestDoomed1", Initialization, Finalization);
}   // namespace
