// One statement that declares a screen class and registers it:
//
//     CORVAN_SCREEN(TfEdContragent, R"~(
//     object acCheckVAT: TAction in AcListBase Caption="Провери в регистъра"
//     on acCheckVAT.OnExecute acCheckVATExecute
//     )~", {SCREEN_HANDLER(TfEdContragent, acCheckVATExecute)});
//
// It registers the declaration (forms/ScreenDecl.h) while the library is loaded and a unit section named after the
// class whose initialisation registers the form class (forms/Packages.h, forms/FormClasses.h), so the class is
// known once its package is loaded and leaves the registry when it unloads. The handler table may be left out.
#pragma once

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "base/forms/ScreenDecl.h"

#define CORVAN_SCREEN(Class, Text, ...)                                                                                \
    static const TScreenDeclaration corvanScreenDeclaration_##Class(typeid(Class), Text __VA_OPT__(, ) __VA_ARGS__);   \
    static const TUnitSection corvanScreenUnit_##Class(#Class, [] { RegisterFormClass<Class>(); })
