// Business packages: shared libraries lib<Name>.so loaded after the login from the executable's folder, and the
// initialisation and finalisation of their units.
//
// A package is a shared library that exports the function "<Name>PackageName" (corvan_package() in CMake
// generates it); anything else in the folder is not a package. Its units run their initialisation when the
// package is loaded (that is where screen classes are registered) and their finalisation, last unit first, when
// it is unloaded. A unit declares both with one object at namespace scope:
//
//     static void Initialization() { RegisterFormClass<TfContragents>(); }
//     static void Finalization() { ... }
//     static const TUnitSection unit("uContragents", Initialization, Finalization);
//
// While the loader loads a package, the sections of its units (and of any package it requires that was not
// loaded yet, those first) are collected and run after the library is in, so that a failing initialisation is
// an ordinary exception the loader handles: the units initialised so far are finalised, the classes they
// registered leave the registry, the library is unloaded and the loader logs the failure. A unit of a library
// linked by the executable (the base package itself) is initialised at once when the library loads; an
// exception there is logged under "<unit>.initialization".
//
// Everything here runs on the UI thread.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class TObject;

CORVAN_RTL_EXCEPTION(EPackageError, Exception)

class STEMWERK_API TUnitSection {
public:
    using TProc = void (*)();
    TUnitSection(const char *UnitName, TProc Initialization, TProc Finalization = nullptr);
    ~TUnitSection();
    TUnitSection(const TUnitSection &) = delete;
    TUnitSection &operator=(const TUnitSection &) = delete;

    const char *UnitName() const { return FUnitName; }
    bool Initialized() const { return FInitialized; }

    // Used by the loader.
    void Initialize();   // raises what the unit's initialisation raises
    void Finalize();     // logs what the unit's finalisation raises

private:
    const char *FUnitName;
    TProc FInitialization;
    TProc FFinalization;
    bool FInitialized = false;
};

// Called by the main window once after the login: loads every package of the executable's folder that is not
// loaded yet. The navigation bar is not touched (the shell builds the menus from the server's tree).
STEMWERK_API void BuildDynamicFormMenu(TObject *Bar);

// The same for a given folder (BuildDynamicFormMenu passes the executable's folder). Candidates are the files
// ending in ".so" whose file name is not that of a module already in the process (compared without regard to
// case), taken in the order of their names (ignoring case, so the order does not depend on the file system).
// Each is loaded in turn; a file that cannot be loaded or whose initialisation fails is logged under
// "uCorvanUtils.BuildDynamicFormMenu" and ends the loading: the packages loaded before it stay. A library that
// loads but is no package is logged the same way, unloaded, and passed over: the loading goes on.
STEMWERK_API void LoadPackagesFrom(const QString &Folder);

// Loads one package file and records its handle; raises EPackageError with the reason when it fails (nothing of
// it stays loaded then).
STEMWERK_API void LoadPackage(const QString &FilePath);

// Unloads the recorded packages, last loaded first (their units' finalisations run), and empties the list in
// every case. A failure stops the remaining unloads and is logged under "uCorvanUtils.UnloadDynamicPackige".
STEMWERK_API void UnloadDynamicPackige();

// The files of the recorded package handles in load order (a package loaded again as the dependency it already
// was appears twice: each handle is unloaded once).
STEMWERK_API QStringList LoadedPackageFiles();

// The shut-down of the registry: the form classes leave the platform registry, then the packages are unloaded.
// A program may run it before it ends; else it runs when the program ends (see below).
STEMWERK_API void FinalizeFormRegistry();
// Arranges for FinalizeFormRegistry to run when the program ends, ahead of the objects of the platform that
// were first used before this call (the platform's class registry among them): called by the first
// registration of a class and by the first package loaded.
STEMWERK_API void FinalizeFormRegistryAtExit();
