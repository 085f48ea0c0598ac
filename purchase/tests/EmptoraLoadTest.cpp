// The purchase package loaded as the client loads it, from its file: it names itself and brings the base package.
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"

#include "testkit/PackageLoad.h"

#include <gtest/gtest.h>

#include <iterator>

// Its own scope: the test files of an executable are compiled together in batches.
namespace EmptoraLoadTestUnit {

// The package is loaded once a program, by whichever case runs first.
void loadOnce()
{
    static const bool loaded = [] {
        ExpectPackageLoads(QStringLiteral(CORVAN_PACKAGE_FILE), "Emptora", {}, {QStringLiteral("libStemwerk.so")});
        return true;
    }();
    (void)loaded;
}

TEST(EmptoraLoadTest, ThePackageLoadsWithTheBasePackage)
{
    loadOnce();
    // Its units ran: each screen class is found by its name, the common base of the document screens is not.
    for (const char *name :
         {"TfEdPurchase", "TfBrPurchase", "TfEdPurchOrder", "TfEdPurchCrMemo", "TfEdPurchOffer", "TfBrPurchOffer",
          "TfBrPurchCrMemo", "TfEdPurchOrderBufer", "TfBrPurchOrderBufer", "TfEdPurchDebitMemo", "TfEdPostPurchOrder",
          "TfEdPostPurchRejectOrder", "TfEdPostPurchReturnOrder", "TfBrPostedReceipt", "TfPurchasesSetup",
          "TfEdPurchaseDoc", "TfEdPurchCrMemoDoc", "TfBrPostPurchReturnOrder"})
        EXPECT_NE(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(GetRegisterFormClass(QStringLiteral("TfEdBasePurchDocument")), nullptr);
}

// The purchase screens the package registers: the 42 classes the catalogue may name, each with its parent. Those marked
// "later" belong to the global documents, advance payments, order suggestions and imports, the posted receipt card,
// the posted credit memo card and list and the order line selection, which come with a later package step: until then they may be
// missing, and one registered already must have its parent. Every unmarked one is there.
TEST(EmptoraLoadTest, EveryPurchaseScreenIsRegisteredUnderItsParent)
{
    loadOnce();
    struct Row {
        const char *name, *parent;
        bool later;
        // The offer, the debit and credit memos and their lists are built on the invoice screen and list, which hold
        // the document base's steps they share (documents/uPurchKinds.h): their parent is the invoice's.
        const char *builtOn = nullptr;
    };
    const Row rows[] = {{"TfPurchasesSetup", "TfBaseEditMaster", false},
                        {"TfEdPostedPurchInvoice", "TfBaseEditPostedDocument", false},
                        {"TfBrPostedPurchInvoice", "TfBaseBrowseCardPostedDocument", false},
                        {"TfBrPostedReceipt", "TfBaseBrowseCardPostedDocument", false},
                        {"TfEdPostedReceipt", "TfBaseEditPostedDocument", true},
                        {"TfEdPostedPurchCrMemo", "TfBaseEditPostedDocument", true},
                        {"TfBrPostPurchCrMemo", "TfBaseBrowseCardPostedDocument", true},
                        {"TfEdPurchOrder", "TfEdBasePurchDocument", false},
                        {"TfEdPurchCrMemo", "TfEdBasePurchDocument", false, "TfEdPurchase"},
                        {"TfEdPurchOffer", "TfEdBasePurchDocument", false, "TfEdPurchase"},
                        {"TfBrPurchase", "TfBaseBrowseCardDocument", false},
                        {"TfBrPurchOffer", "TfBaseBrowseCardDocument", false, "TfBrPurchase"},
                        {"TfBrPurchCrMemo", "TfBaseBrowseCardDocument", false, "TfBrPurchase"},
                        {"TfEdPurchOrderBufer", "TfEdBasePurchDocument", false},
                        {"TfBrPurchOrderBufer", "TfBaseBrowseCardDocument", false},
                        {"TfEdPostPurchOrder", "TfBaseEditPostedDocument", false},
                        {"TfEdPostPurchRejectOrder", "TfBaseEditPostedDocument", false},
                        {"TfEdPostPurchReturnOrder", "TfBaseEditPostedDocument", false},
                        {"TfEdPurchase", "TfEdBasePurchDocument", false},
                        {"TfBrSelectPurchOrder", "TfBrSelectDocument", true},
                        {"TfEdPurchDebitMemo", "TfEdBasePurchDocument", false, "TfEdPurchase"},
                        {"TfEdPurchGlobalProtocol", "TfEdBaseGlobalDocument", true},
                        {"TfEdPurchGlobalInvoice", "TfEdBaseGlobalDocument", true},
                        {"TfEdPostGlobalPurchCrMemo", "TfBaseEditPostedDocument", true},
                        {"TfEdPostGlobalPurchInvoice", "TfBaseEditPostedDocument", true},
                        {"TfBrGlobalPurchInvoice", "TfBaseBrowseCardDocument", true},
                        {"TfBrGlobalPurchProtocol", "TfBaseBrowseCardDocument", true},
                        {"TfEdPurchaseDoc", "TfEdPurchase", false},
                        {"TfBrGloablPurchCrMemo", "TfBaseBrowseCardDocument", true},
                        {"TfEdPurchGlobalCrMemo", "TfEdBaseGlobalDocument", true},
                        {"TfBrPurchAdvancePayment", "TfBaseBrowseCardDocument", true},
                        {"TfEdPurchAdvancePayment", "TfEdPurchase", true},
                        {"TfEdPostPurchAdvancePayment", "TfEdPostedPurchInvoice", true},
                        {"TfEdPostGlobalPurchProtocol", "TfBaseEditPostedDocument", true},
                        {"TfBrPurchOrderSuggestion", "TfBaseEditGrid", true},
                        {"TfEdPurchCrMemoDoc", "TfEdPurchCrMemo", false},
                        {"TfEdPurchGlobalCrMemoProtocol", "TfEdBaseGlobalDocument", true},
                        {"TfEdPostGlobalPurchCrMemoProtocol", "TfBaseEditPostedDocument", true},
                        {"TfBrPurchOrderSuggestionToVendor", "TfBaseEditGrid", true},
                        {"TfEdPurchOrderSuggestionToVendor", "TfBaseEditMasterDetail", true},
                        {"TfEdPurchOrdImport", "TfBaseEditMasterDetail", true},
                        {"TfBrPurchOrderSuggBySaleOrder", "TfBaseEditGrid", true}};
    ASSERT_EQ(std::size(rows), 42u);
    int now = 0;
    for (const Row &r : rows) {
        const TFormClass *c = GetRegisterFormClass(QString::fromLatin1(r.name));
        if (!c) {
            EXPECT_TRUE(r.later) << r.name << " is not registered";
            continue;
        }
        now += r.later ? 0 : 1;
        EXPECT_EQ(c->Parents.value(0).toStdString(), r.builtOn ? r.builtOn : r.parent) << r.name;
        if (r.builtOn) EXPECT_TRUE(c->InheritsFrom(QString::fromLatin1(r.parent))) << r.name;
    }
    EXPECT_EQ(now, 19);
    // The base of the document screens and the calculation units register nothing.
    for (const char *name : {"TfEdBasePurchDocument", "TfPurchCallculations", "TfPurchGlobalDocCalc"})
        EXPECT_EQ(GetRegisterFormClass(QString::fromLatin1(name)), nullptr) << name;
}

// Loaded a second time, the package leaves one entry per screen class.
TEST(EmptoraLoadTest, ASecondLoadLeavesOneEntryPerClass)
{
    loadOnce();
    const int before = FormClassCount();
    ASSERT_NO_THROW(LoadPackage(QStringLiteral(CORVAN_PACKAGE_FILE)));
    EXPECT_EQ(FormClassCount(), before);
    QMap<QString, int> entries;
    for (const TFormClass &c : RegisteredFormClasses()) ++entries[c.Name];
    for (const char *name : {"TfEdPurchase", "TfBrPurchase", "TfEdPurchaseDoc", "TfPurchasesSetup",
                             "TfEdPostedPurchInvoice", "TfBrPostedPurchInvoice", "TfBrPostedReceipt"})
        EXPECT_EQ(entries.value(QString::fromLatin1(name)), 1) << name;
}

}   // namespace EmptoraLoadTestUnit
