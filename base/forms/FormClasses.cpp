#include "base/forms/FormClasses.h"

#include "base/forms/Packages.h"
#include "base/utils/ErrLogUtils.h"

#include <memory>

namespace {

// Created on first use, which is the base package's initialisation or the first registration of a unit linked
// ahead of it; null once UnRegisterFormClass has freed it.
struct TFormClassList {
    bool Created = false;
    std::unique_ptr<QList<TFormClass>> Classes;
};

// Never destroyed: the registry's finalisation may run after the other objects of the base package are gone.
TFormClassList &state()
{
    static auto *s = new TFormClassList;
    if (!s->Created) {
        s->Created = true;
        s->Classes = std::make_unique<QList<TFormClass>>();
    }
    return *s;
}

// The base package's initialisation creates the list before any package can register.
[[maybe_unused]] const bool g_listCreated = (state(), true);

void logFailure(const std::exception &E, const QString &ProcName)
{
    const auto *Ex = dynamic_cast<const Exception *>(&E);
    TELException(Ex ? Ex->Message() : QString::fromLocal8Bit(E.what()), ProcName);
}

}   // namespace

void RegisterFormClass(const TFormClass &Class)
{
    try {
        QList<TFormClass> *List = state().Classes.get();
        if (!List) return;
        for (const TFormClass &C : *List)
            if (C.IsSameClass(Class)) return;
        if (Class.Name.isEmpty() || !Class.Create) throw EComponentError(QStringLiteral("Invalid class registration"));
        List->append(Class);
        // The platform registry holds one class per name: a second class of a known name stays out of it (the
        // list still finds the first one by that name).
        if (const TComponentClass *Known = GetClass(Class.Name); Known && Known->Create != Class.Create)
            throw EComponentError(QStringLiteral("A class named %1 already exists").arg(Class.Name));
        RegisterClass(Class.Name, Class.Create, Class.Parents);
        FinalizeFormRegistryAtExit();
    } catch (const std::exception &E) {
        logFailure(E, QStringLiteral("uCorvanUtils.RegisterFormClass"));
    }
}

const TFormClass *GetRegisterFormClass(const QString &ClassName)
{
    const QList<TFormClass> *List = state().Classes.get();
    if (!List) return nullptr;
    for (const TFormClass &C : *List)
        if (C.Name == ClassName) return &C;
    return nullptr;
}

namespace {

// Takes a class out of the platform registry when the registry holds this very class under its name.
void unregisterPlatformClass(const TFormClass &C)
{
    const TComponentClass *Known = GetClass(C.Name);
    if (Known && Known->Create == C.Create) UnRegisterClass(C.Name);
}

}   // namespace

void UnRegisterFormClass()
{
    TFormClassList &S = state();
    if (!S.Classes) return;
    try {
        for (const TFormClass &C : std::as_const(*S.Classes)) unregisterPlatformClass(C);
    } catch (const std::exception &E) {
        logFailure(E, QStringLiteral("uCorvanUtils.UnRegisterFormClass"));
    }
    S.Classes.reset();
}

QList<TFormClass> RegisteredFormClasses()
{
    const QList<TFormClass> *List = state().Classes.get();
    return List ? *List : QList<TFormClass>();
}

void InitFormClassList()
{
    TFormClassList &S = state();
    if (!S.Classes) S.Classes = std::make_unique<QList<TFormClass>>();
}

int FormClassCount()
{
    const QList<TFormClass> *List = state().Classes.get();
    return List ? int(List->size()) : 0;
}

void DropFormClassesFrom(int Count)
{
    QList<TFormClass> *List = state().Classes.get();
    if (!List) return;
    while (List->size() > qMax(Count, 0)) {
        unregisterPlatformClass(List->last());
        List->removeLast();
    }
}
