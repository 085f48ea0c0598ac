// The purchase package loaded as the client loads it, from its file: it names itself and brings the base package.
#include "base/forms/FormClasses.h"

#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace EmptoraLoadTestUnit {

TEST(EmptoraLoadTest, ThePackageLoadsWithTheBasePackage)
{
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Emptora", {}, {QStringLiteral("libStemwerk.so")});
    // Its units ran: each screen class is found by its name, the common base of the document screens is not.
    for (const char *name :
         {"TfEdPurchase", "TfBrPurchase", "TfEdPurchOrder", "TfEdPurchCrMemo", "TfEdPurchOffer", "TfBrPurchOffer",
          "TfBrPurchCrMemo", "TfEdPurchOrderBufer", "TfBrPurchOrderBufer", "TfEdPurchDebitMemo", "TfEdPostPurchOrder",
          "TfEdPostPurchRejectOrder", "TfEdPostPurchReturnOrder", "TfBrPostedReceipt", "TfPurchasesSetup",
          "TfEdPurchaseDoc", "TfEdPurchCrMemoDoc", "TfBrPostPurchReturnOrder"})
        EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfEdBasePurchDocument")), nullptr);
}

}   // namespace EmptoraLoadTestUnit
