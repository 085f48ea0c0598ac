// The dealer edition's package loaded as the client loads it, from its file: it names itself, and the packages it
// requires come into the process with it, their screen classes registered.
#include "base/forms/FormClasses.h"

#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DealrixLoadTestUnit {

TEST(DealrixLoadTest, ThePackageLoadsWithThePackagesItRequires)
{
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Dealrix", {QStringLiteral("libVendara.so")},
                       {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so"),
                        QStringLiteral("libVendara.so"), QStringLiteral("libDatumpick.so")});
    // The required packages' units ran: their screens can be made by the catalogue's class names.
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfBrContragentList")), nullptr);
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfEdSale")), nullptr);
    // The edition's own screens (integration/).
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfEdVostrelSettings")), nullptr);
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfBrQXTCriteria")), nullptr);
}

}   // namespace DealrixLoadTestUnit
