// The package Durabel loaded as the client loads it, from its file: it names itself, the packages it requires come
// into the process with it, and its nine screen classes are registered by their names.
#include "testkit/PackageLoad.h"

#include "base/forms/FormClasses.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DurabelLoadTestUnit {

const char *const kClasses[] = {"TfBrFixedAsset", "TfCalcAmortization", "TfEdFixedAsset",
                                "TfEdFABook",     "TfEdFASetupGroup",   "TfFASetup",
                                "TfFAJournal",    "TfEdDepreciate",     "TfPostFAJournal"};

TEST(DurabelLoadTest, ThePackageLoadsWithThePackagesItRequiresAndRegistersItsScreens)
{
    for (const char *name : kClasses) ASSERT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Durabel", {}, {QStringLiteral("libStemwerk.so")});
    for (const char *name : kClasses) EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
}

}   // namespace DurabelLoadTestUnit
