// The customer edition's package loaded as the client loads it, from its file: it names itself, and the packages it
// requires come into the process with it, their screen classes registered.
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BespokanLoadTestUnit {

namespace {

// The file names of the modules in the process.
QStringList loadedModules()
{
    QStringList names;
    dl_iterate_phdr(
        [](dl_phdr_info *Info, size_t, void *Data) -> int {
            if (Info->dlpi_name && *Info->dlpi_name)
                *static_cast<QStringList *>(Data) << QFileInfo(QString::fromLocal8Bit(Info->dlpi_name)).fileName();
            return 0;
        },
        &names);
    return names;
}

}   // namespace

TEST(BespokanLoadTest, ThePackageLoadsWithThePackagesItRequires)
{
    const QString file = QStringLiteral(CORVAN_PACKAGE_FILE);
    ASSERT_FALSE(loadedModules().contains(QStringLiteral("libBespokan.so"))) << "the test program links the package";
    ASSERT_FALSE(loadedModules().contains(QStringLiteral("libDealrix.so")));
    ASSERT_NO_THROW(LoadPackage(file));
    EXPECT_TRUE(LoadedPackageFiles().contains(file));

    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    using TNameFunc = const char *(*)();
    auto name = reinterpret_cast<TNameFunc>(dlsym(handle, "BespokanPackageName"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "Bespokan");
    dlclose(handle);

    const QStringList modules = loadedModules();
    for (const char *required :
         {"libStemwerk.so", "libLexicor.so", "libVendara.so", "libStockvane.so", "libDealrix.so"})
        EXPECT_TRUE(modules.contains(QLatin1String(required))) << required;
    // The required packages' units ran: their screens can be made by the catalogue's class names.
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfBrContragentList")), nullptr);
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfEdSale")), nullptr);
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfItemJournal")), nullptr);
}

}   // namespace BespokanLoadTestUnit
