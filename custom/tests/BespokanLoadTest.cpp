// The customer edition's package loaded as the client loads it, from its file: it names itself, and the packages it
// requires come into the process with it, their screen classes registered.
#include "base/forms/FormClasses.h"

#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace BespokanLoadTestUnit {

TEST(BespokanLoadTest, ThePackageLoadsWithThePackagesItRequires)
{
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Bespokan", {QStringLiteral("libDealrix.so")},
                       {QStringLiteral("libStemwerk.so"), QStringLiteral("libLexicor.so"),
                        QStringLiteral("libVendara.so"), QStringLiteral("libStockvane.so"),
                        QStringLiteral("libDealrix.so")});
    // The required packages' units ran: their screens can be made by the catalogue's class names.
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfBrContragentList")), nullptr);
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfEdSale")), nullptr);
    EXPECT_NE(GetRegisterFormClass(QStringLiteral("TfItemJournal")), nullptr);
    // Its own screens, opened by the catalogue's class names (the SMS dialog and the bulk message screens).
    for (const char *name : {"TfSendSMSCustom", "TfBrSendSMSCustom", "TfBrSendCntrGroupSMSCustom"}) {
        const TFormClass *c = GetRegisterFormClass(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->OpenedWithoutMenu.isEmpty()) << name;
    }
}

}   // namespace BespokanLoadTestUnit
