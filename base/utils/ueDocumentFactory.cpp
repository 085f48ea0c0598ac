/*
 * Looks up a registered form class by name, creates its object, checks it for ieDocumentIntf and
 * only then swaps it into DM->eDocumentProvider.
 */
#include "base/utils/ueDocumentFactory.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/ui/Forms.h"

bool CreateeDocumentObject(const QString &ClassName, const QStringList &Options)
{
    try {
        if (ClassName.isEmpty() || !DM) return false;
        const TFormClass *cls = GetRegisterFormClass(ClassName);
        if (!cls) return false;
        FindClass(cls->Name);
        TComponent *object = CreateComponentByClassName(cls->Name, Application());
        if (!object) return false;
        auto *provider = Supports<ieDocumentIntf>(object);
        if (!provider) {
            object->Free();
            return false;
        }
        // The pointer is cleared before Free, so the data module holds no dangling provider while
        // the old one is destroyed.
        if (TComponent *old = DM->eDocumentProvider; old && old != object) {
            DM->eDocumentProvider = nullptr;
            old->Free();
        }
        // Stored before LoadOptions runs: if that throws, the result is False but the new provider
        // stays in place.
        DM->eDocumentProvider = object;
        provider->LoadOptions(Options);
        return true;
    } catch (const std::exception &e) {
        const auto *x = dynamic_cast<const Exception *>(&e);
        TELException(x ? x->Message() : QString::fromUtf8(e.what()),
                     QStringLiteral("uCorvanUtils.CreateeDocumentObject"));
    }
    return false;
}
