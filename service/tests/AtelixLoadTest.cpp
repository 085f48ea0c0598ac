// The package Atelix loaded as the client loads it, from its file: it names itself, the packages it requires come
// into the process with it, and its screen classes (the lists, cards and dialogs the menu and its screens open) are
// registered by their names.
#include "testkit/PackageLoad.h"

#include "base/forms/FormClasses.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace AtelixLoadTestUnit {

const char *const kScreens[] = {"TfBrServiceItem",      "TfEdServiceItem",           "TfBrVehicleModel",
                                "TfBrServiceOrder",     "TfEdServiceOrder",          "TfBrPostServiceOrder",
                                "TfEdPostServiceOrder", "TfSelectObjectsForTransfer"};

TEST(AtelixLoadTest, ThePackageLoadsWithThePackagesItRequiresAndRegistersItsScreens)
{
    for (const char *name : kScreens) ASSERT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    ExpectPackageLoads(
        QStringLiteral(CORVAN_PACKAGE_FILE), "Atelix", {QStringLiteral("libVendara.so")},
        {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so"), QStringLiteral("libVendara.so")});
    for (const char *name : kScreens) EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
}

}   // namespace AtelixLoadTestUnit
