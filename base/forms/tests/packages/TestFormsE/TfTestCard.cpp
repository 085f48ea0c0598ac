/*
 * Declares a card screen in text and binds its check action to a virtual handler. Saving looks the
 * action up by name and executes it, so the handler bound for the actual class runs, counts and
 * writes to the trace.
 */
#include "TfTestCard.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/ui/ActnList.h"
#include "base/forms/tests/packages/TestFormsTrace/TestFormsTrace.h"

static const TScreenDeclaration Declaration(typeid(TfTestCard), R"~(
object pnlClient: TPanel Align=alClient
object btnCheck: TButton in pnlClient Caption="Провери"
object acCheck: TAction in AcListBase Caption="Провери" ShortCut="Ctrl+K"
on acCheck.OnExecute acCheckExecute
set acRefresh Caption="Опресни картата"
dataset cdsMaster
field Code "Код" edit
field Name "Име" edit
command acHistory "История" form=5300
)~",
                                            {SCREEN_HANDLER(TfTestCard, acCheckExecute)});

void TfTestCard::acCheckExecute(TObject *Sender)
{
    Q_UNUSED(Sender);
    // Also counts when a descendant's handler calls this one as the inherited handler.
    ++Checks;
    TestFormsTrace(ClassName() + QStringLiteral(" runs TfTestCard.acCheckExecute"));
}

bool TfTestCard::SaveDocument()
{
    auto *check = dynamic_cast<TAction *>(FindComponent(QStringLiteral("acCheck")));
    // False when no TAction of that name is found; otherwise the answer is the one Execute gives.
    return check && check->Execute();
}

namespace {
void Initialization()
{
    TestFormsTrace(QStringLiteral("init uTestCard"));
    RegisterFormClass<TfTestCard>();
}
void Finalization()
{
    TestFormsTrace(QStringLiteral("fin uTestCard"));
}
const TUnitSection unit("uTestCard", Initialization, Finalization);
}   // namespace
