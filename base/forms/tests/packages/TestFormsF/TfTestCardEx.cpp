// A base screen derived from a screen of another package: its declaration adds to and changes the ancestor's,
// its handler of the ancestor's name runs the inherited one, and it replaces the handler of an inherited
// command row.
#include "base/forms/tests/packages/TestFormsE/TfTestCard.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

class TfTestCardEx : public TfTestCard {
public:
    using TfTestCard::TfTestCard;

    void acCheckExecute(TObject *Sender)
    {
        TestFormsTrace(QStringLiteral("TfTestCardEx.acCheckExecute"));
        TfTestCard::acCheckExecute(Sender);
    }
    void acHistoryExecute(TObject *Sender)
    {
        Q_UNUSED(Sender);
        TestFormsTrace(QStringLiteral("TfTestCardEx.acHistoryExecute"));
    }
};

static const TScreenDeclaration Declaration(typeid(TfTestCardEx), R"~(
set acCheck Caption="Провери в регистъра"
object btnHistory: TButton in pnlClient Caption="История"
field Town "Град" edit
)~",
                                            {SCREEN_HANDLER(TfTestCardEx, acCheckExecute),
                                             SCREEN_HANDLER(TfTestCardEx, acHistoryExecute)});

namespace {
void Initialization()
{
    TestFormsTrace(QStringLiteral("init uTestCardEx"));
    RegisterFormClass<TfTestCardEx>();
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestCardEx"));
}
const TUnitSection unit("uTestCardEx", Initialization, Finalization);
}   // namespace
