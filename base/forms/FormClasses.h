// The form-class registry: the screen classes of every loaded package, found by the class name the server's
// screen catalogue gives.
//
// Every unit that declares a screen class registers it when its package is initialised (see Packages.h):
//
//     static void Initialization() { RegisterFormClass<TfContragents>(); }
//     static const TUnitSection unit("uContragents", Initialization);
//
// The list keeps the order of registration and holds each class once (a class is the same class when its type
// is: two classes of the same name from two packages are two entries, and the name finds the first). A class
// that enters the list is registered with the platform's class registry too, so that FindClass and
// CreateComponentByClassName know it; UnRegisterFormClass takes every class out again at shut-down, after which
// no registration is accepted. Failures are logged through TELException and never raised. Everything here runs
// on the UI thread; the list is not locked.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Classes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <type_traits>
#include <typeinfo>

// A class reference: what the registry knows of a screen class.
struct STEMWERK_API TFormClass {
    const std::type_info *Type = nullptr;   // identity of the class
    QString Name;                           // its own name, as ClassName() gives it
    TComponentFactory Create = nullptr;     // makes an instance with an owner
    QStringList Parents;                    // ancestor class names, nearest first
    // Empty for a screen the catalogue opens by FormID through a menu node; otherwise how the class is opened
    // instead (a dialog another screen creates by class, a base that is no screen itself), which the client's
    // self-test accepts in place of a menu node.
    QString OpenedWithoutMenu;

    bool IsSameClass(const TFormClass &Other) const { return Type == Other.Type && Create == Other.Create; }
    bool InheritsFrom(const QString &ClassName) const { return Name == ClassName || Parents.contains(ClassName); }
};

template <class T> TFormClass FormClassOf()
{
    static_assert(std::is_base_of_v<TComponent, T>, "a screen class derives from TComponent");
    return TFormClass{&typeid(T), TComponent::ClassNameOf(typeid(T)),
                      [](TComponent *Owner) -> TComponent * { return new T(Owner); },
                      TComponent::ClassParentsOf(typeid(T)), QString()};
}

// Appends the class when it is not in the list yet and registers it with the platform's class registry.
STEMWERK_API void RegisterFormClass(const TFormClass &Class);
template <class T> void RegisterFormClass()
{
    RegisterFormClass(FormClassOf<T>());
}
// Registers a class that no menu node opens, saying how it is opened instead.
template <class T> void RegisterFormClass(const QString &OpenedWithoutMenu)
{
    TFormClass c = FormClassOf<T>();
    c.OpenedWithoutMenu = OpenedWithoutMenu;
    RegisterFormClass(c);
}

// The first registered class whose own name is ClassName (exact, case-sensitive), or nullptr. The pointer stays
// valid until the class list changes.
STEMWERK_API const TFormClass *GetRegisterFormClass(const QString &ClassName);

// Takes every class out of the platform's class registry (in list order) and frees the list; later
// registrations are ignored.
STEMWERK_API void UnRegisterFormClass();

// The registered classes in their order (a copy; empty after UnRegisterFormClass).
STEMWERK_API QList<TFormClass> RegisteredFormClasses();

// Creates the list again after UnRegisterFormClass (the base package does so when it is initialised; tests that
// run several loads in one process call it between them). An existing list is left as it is.
STEMWERK_API void InitFormClassList();

// Used by the package loader: the number of registered classes, and taking the classes from index Count on out
// of the list and the platform's class registry again (the classes of a package whose initialisation failed).
STEMWERK_API int FormClassCount();
STEMWERK_API void DropFormClassesFrom(int Count);
