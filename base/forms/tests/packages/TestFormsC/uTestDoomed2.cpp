// A unit whose initialisation fails.
#include "base/forms/Packages.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

namespace {
void Initialization()
{
    // Written before the throw, so the record shows that this unit was reached although its
    // initialisation did not finish.
    TestFormsTrace(QStringLiteral("init uTestDoomed2"));
    throw Exception(QStringLiteral("the settings of uTestDoomed2 are missing"));
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestDoomed2"));
}
const TUnitSection unit("uTestDoomed2", Initialization, Finalization);
}   // namespace
