// A package as the client loads them: a shared library of its own whose form derives from the platform's TForm
// and answers for an interface of the base package. Only the tests of this folder load it.
#include "platform/data/Field.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/Forms.h"
#include "base/utils/uCorvanIntf.h"

// Not exported: the client reaches the class through the class registry and the interface only.
class TSampleSplashForm : public TForm, public ISplashIntf {
public:
    explicit TSampleSplashForm(TComponent *AOwner) : TForm(AOwner) {}

    void NotifySplash(int inOption) override
    {
        if (inOption < 0) throw EDatabaseError(QStringLiteral("Splash option %1 is not known").arg(inOption));
        SetTag(inOption);
    }
};

namespace {
// Registers the form for creation by class name when the package is loaded.
const bool registered = (RegisterComponentClass<TSampleSplashForm>(), true);
}

extern "C" __attribute__((visibility("default"))) const char *SamplePackageName()
{
    return registered ? "SamplePackage" : "";
}
