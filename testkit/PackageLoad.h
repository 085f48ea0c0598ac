// A package loaded as the client loads it, from its file (header only, needs Stemwerk): the modules of the process
// and the checks every package's load test makes.
#pragma once

#include "base/forms/Packages.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

// The file names (no folder) of the modules in the process.
inline QStringList LoadedModules()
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

// Loads the package file `file` of the package `name` and checks that neither it nor `notBefore` was in the process
// before, that it names itself by its <name>PackageName function, and that the libraries `required` came in with
// it. Reports failures to GoogleTest.
inline void ExpectPackageLoads(const QString &file, const char *name, const QStringList &notBefore,
                               const QStringList &required)
{
    const QString library = QStringLiteral("lib%1.so").arg(QLatin1String(name));
    ASSERT_FALSE(LoadedModules().contains(library)) << "the test program links the package";
    for (const QString &other : notBefore) ASSERT_FALSE(LoadedModules().contains(other)) << other.toStdString();
    ASSERT_NO_THROW(LoadPackage(file));
    EXPECT_TRUE(LoadedPackageFiles().contains(file));

    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    using TNameFunc = const char *(*)();
    auto packageName = reinterpret_cast<TNameFunc>(dlsym(handle, (QByteArray(name) + "PackageName").constData()));
    EXPECT_NE(packageName, nullptr);
    if (packageName) EXPECT_STREQ(packageName(), name);
    dlclose(handle);

    const QStringList modules = LoadedModules();
    for (const QString &lib : required) EXPECT_TRUE(modules.contains(lib)) << lib.toStdString();
}
