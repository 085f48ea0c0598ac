// The sale document card (10441) against the real application server: it shows the company's documents of its own
// (not the other sale documents), a new document is its own, posting with printing asks for the posted invoice
// card's print right, and a fixed-asset line takes its asset's default depreciation book (none without one).
#include "sales/saledoc/uEdSaleDoc.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/ScreenFixture.h"

namespace SaleDocCardTestUnit {

namespace {

class SaleDocCardTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("saledoc-card")); }
    void TearDown() override
    {
        FreeScreens();
        ScreenServerTest::TearDown();
    }
    TfEdSaleDoc *open()
    {
        login("DEMO", "demo", "1");
        if (HasFatalFailure()) return nullptr;
        EXPECT_EQ(RequestForm(10441, {so_Normal}), 0);
        return FindOpenScreen<TfEdSaleDoc>();
    }
};

}   // namespace

TEST_F(SaleDocCardTest, TheCardShowsItsOwnDocumentsAndANewOneIsItsOwn)
{
    TfEdSaleDoc *c = open();
    ASSERT_NE(c, nullptr);
    TClientDataSet *m = c->cdsMaster;
    ASSERT_EQ(m->RecordCount(), 1);
    EXPECT_EQ(m->FieldByName(QStringLiteral("Id"))->AsString(), "SDOC-1-0001");
    EXPECT_EQ(m->FieldByName(QStringLiteral("DocForm_Id"))->AsInteger(), 10441);
    EXPECT_EQ(c->cdsDetail->RecordCount(), 2);
    EXPECT_EQ(c->pblPostForm_id, 10141);
    EXPECT_EQ(c->pblPrintForm_id, "10440");
    m->Append();
    EXPECT_EQ(m->FieldByName(QStringLiteral("DocForm_Id"))->AsInteger(), 10441);
    m->Cancel();
}

// A fixed-asset line (Type 5) takes the default book of its asset: ДМА-0001's is СЧЕТОВОДНА, ДМА-0003's ДАНЪЧНА; an
// asset without books leaves none, and a line of another kind (an account) is not looked up.
TEST_F(SaleDocCardTest, AFixedAssetLineTakesItsAssetsDefaultBook)
{
    TfEdSaleDoc *c = open();
    ASSERT_NE(c, nullptr);
    const struct {
        int type;
        const char *code;
        const char *book;
    } cases[] = {
        {5, "ДМА-0001", "СЧЕТОВОДНА"}, {5, "ДМА-0003", "ДАНЪЧНА"}, {5, "ДМА-9999", ""}, {2, "ДМА-0001", "ПРЕДИШНА"}};
    for (const auto &k : cases) {
        TDataSet *l = c->cdsDetail;
        ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SDOCL-1-0002")), {}));
        l->Edit();
        // The fields are filled as code fills them (no selector runs), then the code's handler runs as the field's
        // change runs it.
        c->pblInFieldChange = true;
        l->FieldByName(QStringLiteral("DeprBook_Id"))->SetAsString(QStringLiteral("ПРЕДИШНА"));
        l->FieldByName(QStringLiteral("Type"))->SetAsInteger(k.type);
        l->FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromUtf8(k.code));
        c->pblInFieldChange = false;
        c->CodeOnChange(l->FieldByName(QStringLiteral("Code")));
        EXPECT_EQ(l->FieldByName(QStringLiteral("DeprBook_Id"))->AsString(), QString::fromUtf8(k.book)) << k.code;
        l->Cancel();
    }
}

}   // namespace SaleDocCardTestUnit
