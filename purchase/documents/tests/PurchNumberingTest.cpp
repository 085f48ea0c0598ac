// The numbering of a new purchase document on the demo purchase card against the real application server: the card
// takes its company's purchase series and the save draws the document's number from it; with no active series the
// save is refused with the missing series named, and nothing is saved.
#include "purchase/documents/tests/PurchPanelKit.h"
#include "purchase/documents/uEdPurchase.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PurchNumberingTestUnit {

namespace {

class PurchNumberingTest : public ScreenServerTest {
protected:
    static void SetUpTestSuite() { LoadScreenPackages(); }
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("purch-numbering"));
        if (HasFatalFailure()) return;
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        login();
        if (HasFatalFailure()) return;
        peek = std::make_unique<TTestClient>(server->Port());
        ASSERT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // A new document of vendor 2 on the card, as a user begins one.
    TfEdPurchase *begin()
    {
        EXPECT_EQ(RequestForm(10011, {so_Normal}, PurchDocFilter("PD-1-0001")), 0);
        auto *p = FindOpenScreen<TfEdPurchase>();
        if (!p) return nullptr;
        p->acInsertRecord->Execute();
        p->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("2"));
        p->cdsMaster->FieldByName(QStringLiteral("VendorInvoiceNo"))->SetAsString(QStringLiteral("0000009999"));
        return p;
    }
    QString stored(const QString &select) { return VarToStr(peek->Value(select)); }
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

TEST_F(PurchNumberingTest, ANewDocumentIsNumberedFromItsCompanysPurchaseSeries)
{
    TfEdPurchase *p = begin();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString(), "PUR");
    const QString id = p->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    p->acSave->Execute();
    ASSERT_TRUE(p->pblSuccessSave) << p->pblSaveError.toStdString();
    // The demo's three documents of the series took 1 to 3.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT Series_Id || ' ' || DocumentNo FROM D_PurchHeader WHERE Id = '%1'").arg(id)),
        QStringLiteral("PUR ДП00000004"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(PurchNumberingTest, WithoutASeriesTheSaveIsRefusedNamingItAndNothingIsSaved)
{
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE N_Series SET Active = 0 WHERE Id = 'PUR'")), 0);
    const QString before = stored(QStringLiteral("SELECT count(*) FROM D_PurchHeader"));
    TfEdPurchase *p = begin();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cdsMaster->FieldByName(QStringLiteral("Series_Id"))->AsString(), "");
    ui.ExpectMessage(mrOk, QStringLiteral("няма активна серия за документи за доставка (PUR"));
    p->acSave->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_FALSE(p->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchHeader")), before);
}

}   // namespace PurchNumberingTestUnit
