// The package Operata loaded as the client loads it, from its file: it names itself, the packages it requires come
// into the process with it, and its screen classes are registered by their names.
#include "testkit/PackageLoad.h"

#include "base/forms/FormClasses.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace OperataLoadTestUnit {

TEST(OperataLoadTest, ThePackageLoadsWithThePackagesItRequiresAndRegistersItsScreens)
{
    for (const char *name :
         {"TfBrJobs", "TfEdJob", "TfBrJobEntry", "TfEdJobEntry", "TfJobJournal", "TfBrJobJournalBatch",
          "TfEdItemJobShip", "TfBrJobStage", "TfEdJobStage", "TfEdJobStageDetail", "TfJobSetup"})
        ASSERT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Operata", {},
                       {QStringLiteral("libStemwerk.so"), QStringLiteral("libDatumpick.so")});
    for (const char *name :
         {"TfBrJobs", "TfEdJob", "TfBrJobEntry", "TfEdJobEntry", "TfJobJournal", "TfBrJobJournalBatch",
          "TfEdItemJobShip", "TfBrJobStage", "TfEdJobStage", "TfEdJobStageDetail", "TfJobSetup"})
        EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
}

}   // namespace OperataLoadTestUnit
