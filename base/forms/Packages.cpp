/*
 * Loads shared libraries as packages at run time and closes them in reverse order. While dlopen
 * runs a library's static constructors, its unit sections queue themselves instead of
 * initialising; once the library has proved to be a package, they are initialised in queue order,
 * and a failure undoes the finished ones. Opened packages are then recorded in one process-wide
 * state, from which unloading works. Loading a single package passes failures to the caller,
 * whereas loading a folder logs them.
 */
#include "base/forms/Packages.h"

#include "base/forms/FormClasses.h"
#include "base/utils/ErrLogUtils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {

// A library that loads but is no package: the loading of a folder passes over it.
class ENotAPackage : public EPackageError {
public:
    using EPackageError::EPackageError;
    QString ClassName() const override { return QStringLiteral("ENotAPackage"); }
};

struct TPackageHandle {
    void *Handle = nullptr;
    QString File;
};

struct TLoaderState {
    int LoadingDepth = 0;                  // > 0 while dlopen runs the constructors of a package being loaded
    std::vector<TUnitSection *> Pending;   // sections of the units loaded by that dlopen, in their order
    QList<TPackageHandle> Handles;         // recorded packages, in load order
};

// Never destroyed: the sections of packages still loaded at exit leave it while the process ends.
TLoaderState &loader()
{
    static auto *s = new TLoaderState;
    return *s;
}

QString messageOf(const std::exception &E)
{
    const auto *Ex = dynamic_cast<const Exception *>(&E);
    return Ex ? Ex->Message() : QString::fromLocal8Bit(E.what());
}

QString dlMessage()
{
    // dlerror hands out its text once and then forgets it, so this must run right after the
    // failing call, before another dl function.
    const char *e = dlerror();
    return e ? QString::fromLocal8Bit(e) : QStringLiteral("unknown error");
}

// File names (no folder, lower case) of every module already in the process.
QSet<QString> loadedModuleNames()
{
    QSet<QString> names;
    dl_iterate_phdr(
        [](dl_phdr_info *Info, size_t, void *Data) -> int {
            if (Info->dlpi_name && *Info->dlpi_name)
                static_cast<QSet<QString> *>(Data)->insert(
                    QFileInfo(QFile::decodeName(Info->dlpi_name)).fileName().toLower());
            return 0;
        },
        &names);
    // The main program is usually listed with an empty name, which the callback skips, so its name
    // comes from the /proc link.
    names.insert(
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), -1).toLower());
    return names;
}

// "lib<Name>.so" gives "<Name>".
QString packageNameOf(const QString &FilePath)
{
    QString name = QFileInfo(FilePath).fileName();
    // The suffix is matched in any case, the prefix only in lower case: "libOrders.SO" gives
    // "Orders", but "LibOrders.so" gives "LibOrders".
    if (name.endsWith(QLatin1String(".so"), Qt::CaseInsensitive)) name.chop(3);
    if (name.startsWith(QLatin1String("lib"))) name.remove(0, 3);
    return name;
}

// True when the library of Handle itself (not one it requires) exports "<Name>PackageName".
bool isPackage(void *Handle, const QString &FilePath)
{
    const QByteArray symbol = packageNameOf(FilePath).toUtf8() + "PackageName";
    void *address = dlsym(Handle, symbol.constData());
    if (!address) return false;
    // dlsym on a handle also searches the libraries it depends on, so a hit alone proves nothing;
    // dladdr names the file holding the address, and canonical paths see through symbolic links.
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return false;
    return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath() == QFileInfo(FilePath).canonicalFilePath();
}

// Loads the library, checks that it is a package and runs the initialisation of the units it brought in. Raises
// EPackageError; on failure nothing of the package stays loaded or registered.
void *openPackage(const QString &FilePath)
{
    TLoaderState &L = loader();
    const int classesBefore = FormClassCount();
    // Marks where this load's sections begin, since a load may start inside another. With 2 outer
    // sections waiting and 3 added here, units takes indexes 2 to 4 and the list shrinks back to
    // 2.
    const size_t first = L.Pending.size();
    ++L.LoadingDepth;
    // RTLD_NOW makes an unresolved function fail here rather than at its first call. A library
    // that is already open runs no constructors again, so units stays empty and only its reference
    // count grows.
    void *handle = dlopen(QFile::encodeName(FilePath).constData(), RTLD_NOW | RTLD_LOCAL);
    const QString openError = handle ? QString() : dlMessage();
    --L.LoadingDepth;
    const std::vector<TUnitSection *> units(L.Pending.begin() + qsizetype(first), L.Pending.end());
    L.Pending.resize(first);
    if (!handle) throw EPackageError(QStringLiteral("Cannot load the package %1: %2").arg(FilePath, openError));
    if (!isPackage(handle, FilePath)) {
        dlclose(handle);
        throw ENotAPackage(QStringLiteral("%1 is not a package (it does not export %2PackageName)")
                               .arg(FilePath, packageNameOf(FilePath)));
    }
    size_t done = 0;
    try {
        // When a unit throws, done is its index and also the number of units finished before it,
        // so the rollback finalises exactly those, last first.
        for (; done < units.size(); ++done) units[done]->Initialize();
    } catch (const std::exception &E) {
        // Copies of their own: the texts may be literals of the library that is about to go.
        const QString message = messageOf(E);
        const QString reason(message.constData(), message.size());
        const QString unit = QString::fromUtf8(units[done]->UnitName());
        while (done > 0) units[--done]->Finalize();
        // Form classes registered since the load began must go before dlclose, while the library's
        // code is still mapped.
        DropFormClassesFrom(classesBefore);
        dlclose(handle);
        throw EPackageError(
            QStringLiteral("The package %1 failed to initialise (unit %2): %3").arg(FilePath, unit, reason));
    }
    return handle;
}

void recordHandle(void *Handle, const QString &FilePath)
{
    // Exit handlers run in reverse order of registration, so registering no later than the first
    // recorded package closes the packages before older static objects are destroyed.
    FinalizeFormRegistryAtExit();
    try {
        loader().Handles.append(TPackageHandle{Handle, FilePath});
    } catch (const std::bad_alloc &) {
        TELException(QStringLiteral("No memory to record the package %1").arg(FilePath),
                     QStringLiteral("uCorvanUtils.BuildDynamicFormMenu.EOutOfMemory"));
    }
}

}   // namespace

TUnitSection::TUnitSection(const char *UnitName, TProc Initialization, TProc Finalization)
    : FUnitName(UnitName), FInitialization(Initialization), FFinalization(Finalization)
{
    TLoaderState &L = loader();
    // Inside dlopen the section only queues itself: the library is not yet known to be a package,
    // and an exception must not travel through the loader.
    if (L.LoadingDepth > 0) {
        L.Pending.push_back(this);
        return;
    }
    // A unit linked into the program initialises at once; an exception leaving a static
    // constructor would end the process, so it is logged here.
    try {
        Initialize();
    } catch (const std::exception &E) {
        TELException(messageOf(E), QString::fromUtf8(FUnitName) + QStringLiteral(".initialization"));
    } catch (...) {
        TELException(QStringLiteral("Unknown exception"),
                     QString::fromUtf8(FUnitName) + QStringLiteral(".initialization"));
    }
}

TUnitSection::~TUnitSection()
{
    std::vector<TUnitSection *> &P = loader().Pending;
    // Leaves the queue first, so that no pointer to a destroyed section remains in it.
    P.erase(std::remove(P.begin(), P.end(), this), P.end());
    Finalize();
}

void TUnitSection::Initialize()
{
    if (FInitialized) return;
    if (FInitialization) FInitialization();
    // Set only after success: a unit whose initialisation threw is not finalised later.
    FInitialized = true;
}

void TUnitSection::Finalize()
{
    if (!FInitialized) return;
    // Cleared before the call, so the destructor run by dlclose does not finalise again a unit
    // that the rollback in openPackage already finalised.
    FInitialized = false;
    try {
        if (FFinalization) FFinalization();
    } catch (const std::exception &E) {
        TELException(messageOf(E), QString::fromUtf8(FUnitName) + QStringLiteral(".finalization"));
    } catch (...) {
        TELException(QStringLiteral("Unknown exception"),
                     QString::fromUtf8(FUnitName) + QStringLiteral(".finalization"));
    }
}

void LoadPackage(const QString &FilePath)
{
    void *handle = openPackage(FilePath);
    recordHandle(handle, FilePath);
}

void LoadPackagesFrom(const QString &Folder)
{
    try {
        // Taken once, before the loop. A library pulled in later as a dependency of a package is
        // still tried, but its units, initialised with that package, do not run twice.
        const QSet<QString> loaded = loadedModuleNames();
        const QDir dir(Folder);
        const QStringList files =
            dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
        // Only ENotAPackage lets the loop continue. A library that cannot be opened, or a unit
        // that fails to initialise, ends it through the outer handler; packages loaded earlier
        // stay.
        for (const QString &file : files) {
            if (!file.endsWith(QLatin1String(".so"), Qt::CaseInsensitive) || loaded.contains(file.toLower())) continue;
            const QString path = dir.absoluteFilePath(file);
            try {
                recordHandle(openPackage(path), path);
            } catch (const ENotAPackage &E) {
                // Another library of the folder (a plug-in, a helper): logged, and the loading goes on.
                TELException(messageOf(E), QStringLiteral("uCorvanUtils.BuildDynamicFormMenu"));
            }
        }
    } catch (const std::exception &E) {
        TELException(messageOf(E), QStringLiteral("uCorvanUtils.BuildDynamicFormMenu"));
    }
}

void BuildDynamicFormMenu(TObject *Bar)
{
    Q_UNUSED(Bar);
    // applicationDirPath needs an application object; before one exists the folder is taken from
    // the running executable.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    LoadPackagesFrom(folder);
}

void UnloadDynamicPackige()
{
    QList<TPackageHandle> &H = loader().Handles;
    if (H.isEmpty()) return;
    try {
        while (!H.isEmpty()) {
            // The last loaded goes first, so a package is closed before those it may build on. Its
            // record is removed before the close, whatever the result.
            const TPackageHandle last = H.takeLast();
            if (dlclose(last.Handle) != 0)
                throw EPackageError(QStringLiteral("Cannot unload the package %1: %2").arg(last.File, dlMessage()));
        }
    } catch (const std::exception &E) {
        TELException(messageOf(E), QStringLiteral("uCorvanUtils.UnloadDynamicPackige"));
    }
    // After a failed close the remaining records are dropped without closing their libraries,
    // which stay loaded.
    H.clear();
}

QStringList LoadedPackageFiles()
{
    QStringList files;
    for (const TPackageHandle &h : std::as_const(loader().Handles)) files << h.File;
    return files;
}

void FinalizeFormRegistryAtExit()
{
    // The static's initialiser runs once, so repeated calls register a single handler, and the
    // first call fixes its place in the exit order.
    static const bool registered = (std::atexit([] { FinalizeFormRegistry(); }), true);
    Q_UNUSED(registered);
}

void FinalizeFormRegistry()
{
    // Classes are unregistered while the packages that may have supplied them are still loaded.
    UnRegisterFormClass();
    UnloadDynamicPackige();
}
