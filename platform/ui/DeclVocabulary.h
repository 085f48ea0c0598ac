// The vocabulary of screen declarations: which component classes a declaration may create, which properties it
// may set on them and which events it may bind. Each class registers its own part, from the library that defines
// or knows it, with a static registration object (it registers while its library is loaded):
//
//     static const TDeclRegistration vocabulary = DeclClass<TDBDateTimePicker>()
//         .Creatable()
//         .Property("DataField", [](TDBDateTimePicker *c, const TDeclValue &v) { c->SetDataField(v.Text()); })
//         .Event("OnChange", &TDBDateTimePicker::OnChange);
//
// A class has the properties and events of its registered ancestors too; its own registration of a name takes
// the place of an ancestor's. A class may be registered by several libraries: their parts add up, the one
// loaded last winning for a name both register.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/ui/UiExport.h"
#include "platform/ui/UiTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <type_traits>
#include <typeinfo>
#include <utility>

// One value of a declaration as a property setter reads it: the text and its conversions, each failing with a
// message that names the declaration's class and line.
class CORVAN_UI_API TDeclValue {
public:
    explicit TDeclValue(const QString &Text) : FText(Text) {}
    virtual ~TDeclValue();
    const QString &Text() const { return FText; }
    // Raises the declaration's error naming its class and line.
    [[noreturn]] virtual void Fail(const QString &What) const = 0;
    // The component of the screen the name gives ("self" for the screen); fails for an unknown name.
    virtual TComponent *Component(const QString &Name) const = 0;

    int Int() const;              // a whole number
    bool Bool() const;            // true or false
    TAlign Align() const;         // alNone, alTop, alBottom, alLeft, alRight, alClient
    TShortCut ShortCut() const;   // "Ctrl+K", "F6", "Shift+F6"; empty for none
    TColor Color() const;         // a colour name (clRed, clWindow...) or a number ($BBGGRR, 0x00BBGGRR, decimal)
    // The component the value names, of class T; fails naming What when it is none.
    template <class T> T *ComponentAs(const char *What) const
    {
        auto *c = dynamic_cast<T *>(Component(FText));
        if (!c) Fail(FText + QStringLiteral(" is no ") + QString::fromUtf8(What));
        return c;
    }

private:
    QString FText;
};

// An event slot of a component: the slot and its exact event type.
struct TDeclEventSlot {
    void *Slot = nullptr;
    const std::type_info *Type = nullptr;
};

// What one registration says about one class.
struct CORVAN_UI_API TDeclClassPart {
    using TSetter = std::function<void(TComponent *, const TDeclValue &)>;
    using TSlotOf = std::function<TDeclEventSlot(TComponent *)>;
    struct TProperty {
        QString Name;
        TSetter Set;
    };
    struct TEventEntry {
        QString Name;
        TSlotOf Slot;
    };
    QString ClassName;
    QStringList Parents;                  // the C++ ancestors, nearest first
    TComponentFactory Create = nullptr;   // nullptr: not created by a declaration (only set or bound)
    QList<TProperty> Properties;
    QList<TEventEntry> Events;
};

// The builder of a class's part.
template <class T> class DeclClass {
public:
    DeclClass()
    {
        FPart.ClassName = TComponent::ClassNameOf(typeid(T));
        FPart.Parents = TComponent::ClassParentsOf(typeid(T));
    }
    DeclClass &&Creatable() &&
    {
        FPart.Create = [](TComponent *Owner) -> TComponent * { return new T(Owner); };
        return std::move(*this);
    }
    DeclClass &&Property(const char *Name, void (*Set)(T *, const TDeclValue &)) &&
    {
        FPart.Properties.append({QString::fromLatin1(Name), [Set](TComponent *c, const TDeclValue &v) {
                                     auto *x = dynamic_cast<T *>(c);
                                     if (!x) v.Fail(c->Name() + QStringLiteral(" is no ") + c->ClassName());
                                     Set(x, v);
                                 }});
        return std::move(*this);
    }
    template <class E, class Of> DeclClass &&Event(const char *Name, E Of::*Slot) &&
    {
        static_assert(std::is_base_of_v<Of, T>, "the event is a member of the class or of an ancestor");
        FPart.Events.append({QString::fromLatin1(Name), [Slot](TComponent *c) -> TDeclEventSlot {
                                 auto *x = dynamic_cast<T *>(c);
                                 if (!x) return {};
                                 return TDeclEventSlot{&(static_cast<Of *>(x)->*Slot), &typeid(E)};
                             }});
        return std::move(*this);
    }
    operator TDeclClassPart() && { return std::move(FPart); }

private:
    TDeclClassPart FPart;
};

// Registers a part while the object lives (a static object of the registering library).
class CORVAN_UI_API TDeclRegistration {
public:
    TDeclRegistration(TDeclClassPart Part);
    template <class T> TDeclRegistration(DeclClass<T> &&Builder) : TDeclRegistration(TDeclClassPart(std::move(Builder)))
    {}
    ~TDeclRegistration();
    TDeclRegistration(const TDeclRegistration &) = delete;
    TDeclRegistration &operator=(const TDeclRegistration &) = delete;

private:
    TDeclClassPart FPart;
};

// Creates a component of a creatable registered class; nullptr for a name no registration makes creatable.
CORVAN_UI_API TComponent *CreateDeclClass(const QString &ClassName, TComponent *Owner);
// Sets a registered property of the component's class or of one of its ancestors; false when none registers it.
CORVAN_UI_API bool SetDeclProperty(TComponent *c, const QString &Name, const TDeclValue &Value);
// The registered event slot of the component's class or one of its ancestors; an empty slot when none.
CORVAN_UI_API TDeclEventSlot DeclEventSlot(TComponent *c, const QString &Name);
// The registered class names, sorted.
CORVAN_UI_API QStringList DeclClassNames();
// The vocabulary as markdown: a table of the classes (creatable or not, the registered ancestor whose
// properties and events they have too) with their own properties and events, sorted by name.
CORVAN_UI_API QString DeclVocabularyMarkdown();
