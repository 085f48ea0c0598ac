// The package Fabrico loaded as the client loads it, from its file: it names itself, the packages it requires come
// into the process with it, and its screen classes are registered by their names.
#include "testkit/PackageLoad.h"

#include "base/forms/FormClasses.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace FabricoLoadTestUnit {

TEST(FabricoLoadTest, ThePackageLoadsWithThePackagesItRequiresAndRegistersItsScreens)
{
    const char *const screens[] = {"TfBrRecipe",
                                   "TfEdRecipe",
                                   "TfEdProductionProtocol",
                                   "TfEdPostProductionProt",
                                   "TfBrPostProductionProt",
                                   "TfEdProductionSetup",
                                   "TfEdProductionPlan",
                                   "TfEdProductionPlanTransfer"};
    for (const char *name : screens) ASSERT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Fabrico", {QStringLiteral("libLexicor.so")},
                       {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so")});
    for (const char *name : screens) EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
}

}   // namespace FabricoLoadTestUnit
