// The package Stockvane loaded as the client loads it, from its file: it names itself, the packages it requires come
// into the process with it, and its 29 screen classes are registered by their names, the import wizard that its
// allocation screen makes for itself not among them; a second registration adds nothing twice.
#include "testkit/PackageLoad.h"

#include "base/forms/FormClasses.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace StockvaneLoadTestUnit {

const char *const kClasses[] = {"TfBrTransfer",
                                "TfEdTransfer",
                                "TfItemJournal",
                                "TfInventorySetup",
                                "TfPhysInventoryJournal",
                                "TfEdTransferReceipt",
                                "TfEdTransferShipment",
                                "TfBrTransferReceipt",
                                "TfBrTransferShipment",
                                "TfPostItemJournal",
                                "TfPostPhysInventoryJournal",
                                "TfRevaluationJournal",
                                "TfPostItemRevalJournal",
                                "TfBrReportWithDelete",
                                "TfEdCondemnProtocol",
                                "TfEdPostCondemnProtocol",
                                "TfEdCheckSerialNo",
                                "TfReadSerialNo",
                                "TfBrDocumentForCheck",
                                "TfAddRevisionSerials",
                                "TfEdDocumentForCheck",
                                "TfItemRelocation",
                                "TfRevisionType",
                                "TfProductFilter",
                                "TfBrRevisionCheck",
                                "TfPostJurnals",
                                "TfEdRevisionCheck",
                                "TfEdPostDocumentForCheck",
                                "TfEdDocumentForCheckRelocation"};

TEST(StockvaneLoadTest, ThePackageLoadsAndRegistersItsTwentyNineScreens)
{
    ASSERT_EQ(std::size(kClasses), 29u);
    for (const char *name : kClasses) ASSERT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Stockvane", {}, {QStringLiteral("libStemwerk.so")});
    for (const char *name : kClasses) EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfImportWizardEx")), nullptr);
    // Each class once in the list.
    const QList<TFormClass> classes = RegisteredFormClasses();
    for (const char *name : kClasses) {
        int n = 0;
        for (const TFormClass &c : classes) n += c.Name == QLatin1String(name) ? 1 : 0;
        EXPECT_EQ(n, 1) << name;
    }
}

}   // namespace StockvaneLoadTestUnit
