// Screen declarations: what a screen is made of, written as data beside its class and applied when the screen
// is created.
//
// A screen class registers one declaration: a short text of statements and the table of its handlers by name.
//
//     static const TScreenDeclaration decl(typeid(TfDemoCard), R"~(
//         object pcMain: TPageControl in pnlClient Align=alClient
//         tab pcMain tsMain "Основни"
//         field Code "Код" edit
//         field Name "Име" edit Width=300
//         section "Адрес"
//         field Address "Адрес" memo
//         object acCheck: TAction in alMain Caption="Проверка" ShortCut="Ctrl+K"
//         on acCheck.OnExecute acCheckExecute
//         command acOpenSales "Продажби" form=1301 filter="ContragentID,=,<#Field(ID)#>" in=pmRelated
//     )~", {SCREEN_HANDLER(TfDemoCard, acCheckExecute)});
//
// Statements, one a line ("#" starts a comment line; a line ending in " \" goes on on the next, where a quoted
// value ending the line and one starting the next join; values with blanks are quoted, \" and \\ escape):
//   object <Name>: <Class> [in <Parent>] [Prop=Value]...  creates a component owned by the screen; Parent is a
//                                                         control, an action list (actions), a menu or menu item
//   set <Name|self> Prop=Value...                        changes a component made earlier (or by an ancestor)
//   on <Name|self>.<Event> <Handler>                      binds an event to a handler by name
//   dataset <Name> [fields=A,B,...]                       the dataset the following field lines bind to (its
//                                                         data source is found by DataSet); with fields, every
//                                                         field line is checked against the list at creation
//   tab <Pager> <Name> "<Caption>"                        a page of a pager; field lines go onto it
//   section "<Caption>"                                   a titled group on the current page
//   field <Field> "<Label>" <kind> [Prop=Value]...        one editor line: label, data-aware editor of the kind
//                                                         (edit, memo, check, combo, date, number, selector),
//                                                         laid out under the previous line
//   command <Action> "<Caption>" form=<FormID> [handler=<Name>] [options=so_A|so_B] [filter="<rows>"]
//           [restrict="<rows>"] [defaults="<Field>=<Value>;..."] [in=<Menu>] [needs=record] [ShortCut=..]
//                                                         a command that opens a related screen (see below)
//
// A descendant's declaration is applied after its ancestors' (ancestors first), so it adds components, changes
// inherited ones with "set" and re-binds events. Handlers are looked up by name in the screen's own table, then
// in its ancestors' tables, then among the handlers the command rows give; so a descendant that declares a
// handler of a command row's name replaces it and may still run the row's opening through
// TScreenDeclared::RunCommand.
//
// A command row makes an action in the screen's action list (created when the screen has none), a menu item in
// the named menu when "in=" is given, and the handler "<Action>Execute" (or the one named by handler=). The
// handler opens FormID through the screen's opener with the row's options, filter rows, restricting rows and
// default values; "<#Field(Name)#>" in them stands for the value of that field of the declared dataset's
// current record. A row with needs=record is off while the declared dataset has no current record (closed, empty,
// inserting) and its opening does nothing then.
//
// A command row's filter and restricting rows are checked when the screen is created: every row is field,
// operator and value, each followed by ",", rows joined by "&" or "|"; the operator is one the server takes
// (=, <>, <, >, <=, >=, LIKE, IS, IS NOT, IN); a value holding "<#" is a whole placeholder, "<#Field(Name)#>" or
// "<#(CURRENTCOMPANY)#>"; opening and closing brackets pair up. A default value holding "<#" is a whole
// placeholder too.
//
// Every fault (a statement that cannot be read, an unknown class, component, property, event or handler, a
// handler of the wrong kind of event, a field missing from a declared list) raises EScreenDeclError naming the
// class and the line; the screen that applies its declaration logs it as an error and fails its creation.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstddef>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <typeinfo>

CORVAN_RTL_EXCEPTION(EScreenDeclError, Exception)

class TCustomForm;
class TDataSet;

namespace screen_decl_detail {
template <class M> struct MethodTraits;
template <class C, class R, class... A> struct MethodTraits<R (C::*)(A...)> {
    using Class = C;
    using Event = TEvent<R(A...)>;
};
}

// Whether a pointer to a member function points to a virtual one (the Itanium C++ ABI marks it in its low bit).
template <class M> bool IsVirtualMethod(M Method)
{
    static_assert(sizeof(M) == 2 * sizeof(std::ptrdiff_t), "a pointer to a member function of the Itanium ABI");
    struct {
        std::ptrdiff_t Ptr, Adj;
    } rep;
    std::memcpy(&rep, &Method, sizeof rep);
#if defined(__arm__) || defined(__aarch64__)
    return rep.Adj & 1;
#else
    return rep.Ptr & 1;
#endif
}

// One handler of a screen class: its name and how it binds to an event slot of the slot's exact type. A handler
// of a class that others derive from is virtual, so a descendant's handler of the same name is the one bound
// (a screen of a descendant class whose ancestor's table holds a non-virtual handler is refused when created).
struct STEMWERK_API TScreenHandler {
    // Stores the handler of Self in the slot; false when the slot is of another kind of event.
    using TBinder = bool (*)(TComponent *Self, void *Slot, const std::type_info &SlotType);
    const char *Name = nullptr;
    TBinder Bind = nullptr;
    bool Virtual = false;
};

template <auto Method> TScreenHandler ScreenHandler(const char *Name)
{
    using Traits = screen_decl_detail::MethodTraits<decltype(Method)>;
    return TScreenHandler{Name,
                          [](TComponent *Self, void *Slot, const std::type_info &SlotType) -> bool {
                              using E = typename Traits::Event;
                              auto *target = dynamic_cast<typename Traits::Class *>(Self);
                              if (!target || SlotType != typeid(E)) return false;
                              *static_cast<E *>(Slot) = E(target, Method);
                              return true;
                          },
                          IsVirtualMethod(Method)};
}
#define SCREEN_HANDLER(Class, Method) ScreenHandler<&Class::Method>(#Method)

// One row of the command table, as read from a "command" statement.
struct STEMWERK_API TCommandRow {
    QString Action;   // the action's name
    QString Caption;
    QString Handler;   // "<Action>Execute" unless named
    int FormID = 0;
    QStringList Options;   // show option names (so_...)
    QString Filter;        // compact filter rows, placeholders unresolved
    QString RestrictFilter;
    QString DefValues;          // "Field=Value;..."
    QString Menu;               // the menu (or menu item) that gets an item for it
    bool NeedsRecord = false;   // needs=record: off, and doing nothing, without a current record
};

// What a command opens: the row's filters read into filter rows, then each "<#Field(Name)#>" value replaced by
// that field's value of the current record (a date as "yyyymmdd" text, a Null as Null), so that no value can
// change the shape of a filter. Other values stay as written.
struct STEMWERK_API TCommandRequest {
    const TCommandRow *Row = nullptr;
    int FormID = 0;
    QStringList Options;
    Variant Filter;                             // filter rows, Null for none
    Variant RestrictFilter;                     // filter rows, Null for none
    QList<QPair<QString, Variant>> DefValues;   // field name, value
};

// A laid-out editor line, kept so that tests and the screen can find the line of a field.
struct STEMWERK_API TFieldLine {
    QString Field;
    QString Kind;
    TComponent *Label = nullptr;
    TComponent *Editor = nullptr;
    QString Caption;   // the label the line declares (the field's caption when its description names none)
};

class STEMWERK_API TScreenDeclaration {
public:
    // Registers the declaration of the class (a static object of the class's unit: it registers when its
    // package loads and leaves the list when it unloads). Register=false makes a free-standing declaration.
    TScreenDeclaration(const std::type_info &Class, const char *Text,
                       std::initializer_list<TScreenHandler> Handlers = {}, bool Register = true);
    ~TScreenDeclaration();
    TScreenDeclaration(const TScreenDeclaration &) = delete;
    TScreenDeclaration &operator=(const TScreenDeclaration &) = delete;

    const QString &ClassName() const { return FClassName; }
    const char *Text() const { return FText; }
    const QList<TScreenHandler> &Handlers() const { return FHandlers; }

private:
    QString FClassName;
    const char *FText = nullptr;
    QList<TScreenHandler> FHandlers;
    bool FRegistered = false;
};

// The declaration registered for exactly that class name, or nullptr.
STEMWERK_API const TScreenDeclaration *FindScreenDeclaration(const QString &ClassName);
// The class names with a declaration, in registration order.
STEMWERK_API QStringList DeclaredScreenClasses();

class TScreenDeclared;

// A member of a screen class bound to the declared component of its name: filled when the declarations are
// applied, which fails the creation when no component has the name (naming the screen's class and the member) or
// it is not of the member's class (naming also the declaration line that made the component). The class is
// checked by name, so the member's class may be only forward-declared where the member is.
//
//     CORVAN_DECLARED(TAction, acCheckVAT);      // TDeclared<TAction> acCheckVAT{this, "acCheckVAT", "TAction"}
//     ... acCheckVAT->SetEnabled(false);
class STEMWERK_API TDeclaredPart {
public:
    TDeclaredPart(TScreenDeclared *Screen, const char *Name, const char *ClassName);
    TDeclaredPart(const TDeclaredPart &) = delete;
    TDeclaredPart &operator=(const TDeclaredPart &) = delete;
    const char *Name() const { return FName; }

protected:
    // A screen made on the stack or by a plain new, whose creating code ran no AfterConstruction, is built at the
    // first read of one of its declared members: a dialog never works without its controls.
    void EnsureBuilt() const;
    TComponent *FComponent = nullptr;

private:
    friend class TScreenDeclApplier;
    TScreenDeclared *FScreen;
    const char *FName;
    const char *FClassName;
};

template <class T> class TDeclared : public TDeclaredPart {
public:
    TDeclared(TScreenDeclared *Screen, const char *Name, const char *ClassName) : TDeclaredPart(Screen, Name, ClassName)
    {}
    T *get() const
    {
        if (!FComponent) EnsureBuilt();
        return static_cast<T *>(FComponent);
    }
    operator T *() const { return get(); }
    T *operator->() const { return get(); }
};
#define CORVAN_DECLARED(Class, Name) TDeclared<Class> Name = TDeclared<Class>(this, #Name, #Class)

// What a declared screen offers to its declaration: it is mixed into TfBase and the dialog roots.
class STEMWERK_API TScreenDeclared {
public:
    virtual ~TScreenDeclared();

    // The command rows of the screen (all levels) and the editor lines, in declaration order.
    const QList<TCommandRow> &CommandRows() const { return FCommandRows; }
    const QList<TFieldLine> &FieldLines() const { return FFieldLines; }
    const TFieldLine *FieldLine(const QString &Field) const;
    const TCommandRow *CommandRow(const QString &ActionOrHandler) const;
    // The declaration line that made the named component ("<Class>, line <n>"); empty for one made in code.
    QString MadeAt(const QString &Name) const { return FMadeAt.value(Name.toLower()); }

    // Runs the opening of a command row (by action or handler name) as its generated handler does; answers the
    // opener's result (0 when the row is unknown).
    int RunCommand(const QString &ActionOrHandler);
    // The row with its placeholders resolved against the current record of the declared dataset.
    TCommandRequest ResolveCommand(const TCommandRow &Row) const;
    // Whether the declared dataset has a current record: open, not empty, not a new record being inserted.
    bool HasCurrentRecord() const;
    // Turns the actions of the rows that need a current record on or off by HasCurrentRecord.
    void UpdateCommandStates();

protected:
    // Opens the screen a command row names; TfBase sends it through RequestForm.
    virtual int OpenCommand(const TCommandRequest &Request);
    // The dataset "<#Field(...)#>" reads (the last "dataset" statement, else the screen's cdsMaster).
    TDataSet *DeclaredDataSet() const { return FDeclaredDataSet; }

private:
    friend class TScreenDeclApplier;
    friend class TDeclaredPart;
    QList<TDeclaredPart *> FParts;
    TComponent *FDeclaredForm = nullptr;
    QHash<QString, QString> FMadeAt;   // component name (lower case): the declaration line that made it
    QList<TCommandRow> FCommandRows;
    QList<TFieldLine> FFieldLines;
    TDataSet *FDeclaredDataSet = nullptr;
};

// Applies the declarations of Form's class and its ancestors (ancestors first). Raises EScreenDeclError.
STEMWERK_API void ApplyScreenDeclarations(TCustomForm *Form);
// The same for a single declaration text (tests of the format, and a class's own text).
STEMWERK_API void ApplyScreenDeclaration(TCustomForm *Form, const TScreenDeclaration &Declaration);

// Creates the component class by name: the classes the declaration vocabulary makes creatable (ui/DeclVocabulary.h:
// the platform's controls, actions, menus and datasets, and the controls packages register), then the platform's
// class registry. nullptr for an unknown name.
STEMWERK_API TComponent *CreateDeclaredComponent(const QString &ClassName, TComponent *Owner);
