// The purchase package loaded as the client loads it, from its file: it names itself and brings the base package.
#include "base/forms/FormClasses.h"

#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace EmptoraLoadTestUnit {

TEST(EmptoraLoadTest, ThePackageLoadsWithTheBasePackage)
{
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Emptora", {}, {QStringLiteral("libStemwerk.so")});
    // Its units ran: the demo purchase card can be made by its class name.
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfEdPurchase")), nullptr);
}

}   // namespace EmptoraLoadTestUnit
