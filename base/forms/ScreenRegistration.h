// One statement that declares a screen class and registers it:
//
//     CORVAN_SCREEN(TfEdContragent, R"~(
//     object acCheckVAT: TAction in AcListBase Caption="Провери в регистъра"
//     on acCheckVAT.OnExecute acCheckVATExecute
//     )~", {SCREEN_HANDLER(TfEdContragent, acCheckVATExecute)});
//
// It registers the declaration (base/forms/ScreenDecl.h) while the library is loaded and a unit section named after the
// class whose initialisation registers the form class (base/forms/Packages.h, base/forms/FormClasses.h), so the class is
// known once its package is loaded and leaves the registry when it unloads. The handler table may be left out.
#pragma once

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"

// A dialog or other class that no menu node opens says how it is opened instead (the self-test's reason):
//
//     CORVAN_DIALOG(TfEdSetQuantity, "the quantity dialog a document screen opens while a line is entered", R"~(
//     ...
//     )~");
#define CORVAN_DIALOG(Class, OpenedWithoutMenu, Text, ...)                                                             \
    static const TScreenDeclaration corvanScreenDeclaration_##Class(typeid(Class), Text __VA_OPT__(, ) __VA_ARGS__);   \
    static const TUnitSection corvanScreenUnit_##Class(                                                                \
        #Class, [] { RegisterFormClass<Class>(QStringLiteral(OpenedWithoutMenu)); })

#define CORVAN_SCREEN(Class, Text, ...)                                                                                \
    static const TScreenDeclaration corvanScreenDeclaration_##Class(typeid(Class), Text __VA_OPT__(, ) __VA_ARGS__);   \
    static const TUnitSection corvanScreenUnit_##Class(#Class, [] { RegisterFormClass<Class>(); })
