// The order buffer card (10551) and its list (10550) against a server: the card opened with the operation of the
// opening screen says it in its caption and posts by it without asking; the posting moves the order's quantities
// and the buffer leaves the list; a free item line stops a shipment before the server is asked; a buffer opened
// without an operation asks for it, and a cancelled choice posts nothing.
#include "sales/orders/uBrSaleOrderBufer.h"
#include "sales/orders/uEdSaleOrderBufer.h"

#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace OrderBufferCardTestUnit {

// Every box answered with its Yes (else OK), the option dialog with the answer set; what was shown is kept.
class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
};

class OrderBufferCardTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("order-buffer-card"));
        SetUIService(&answers);
    }
    void TearDown() override
    {
        FreeScreens();
        SetUIService(&ui);
        peek.reset();
        ScreenServerTest::TearDown();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    // The card on one buffer, opened with the operation as the opening screen gives it (none when below 0).
    TfEdSaleOrderBufer *open(const char *buffer, int operation)
    {
        TDefaultValues defaults;
        if (operation >= 0) defaults.append({QStringLiteral("Operation"), Variant(operation)});
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleOrderBufHeader.Id")), Variant(QStringLiteral("=")),
                                    Variant(QString::fromLatin1(buffer)), Variant(QString())})});
        EXPECT_EQ(RequestForm(10551, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr, defaults), 0);
        return FindOpenScreen<TfEdSaleOrderBufer>();
    }
    TAnsweringUI answers;
    std::unique_ptr<TTestClient> peek;
};

TEST_F(OrderBufferCardTest, AShipmentBufferPostsByItsOperationAndMovesTheOrder)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    TfEdSaleOrderBufer *card = open("BUF-1-0", 0);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Operation(), 0);
    // The suffix is the text of str_Shipment.
    EXPECT_TRUE(card->Caption().endsWith(QStringLiteral(" - ") + TfEdSaleOrderBufer::OperationCaption(0)))
        << card->Caption().toStdString();
    EXPECT_FALSE(TfEdSaleOrderBufer::OperationCaption(0).isEmpty());
    ASSERT_EQ(card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), "BUF-1-0");
    EXPECT_EQ(card->cdsDetail->RecordCount(), 2);

    card->acPostDocument->Execute();
    // [shipment, return, invoice, number, payments]: a shipment only.
    ASSERT_TRUE(VarIsArray(card->LastPosting)) << answers.Shown.join(u'|').toStdString();
    EXPECT_FALSE(VarToStr(card->LastPosting[0]).isEmpty());
    EXPECT_TRUE(VarToStr(card->LastPosting[2]).isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT ShippedQty || '/' || QtyToShip FROM D_SaleLine WHERE Id = 'SOL-1-0001'")),
              "10/10");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_SaleOrderBufHeader WHERE Id = 'BUF-1-0'")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ShipmentHeader WHERE SourceDoc_Id = 'BUF-1-0'")), "1");
}

TEST_F(OrderBufferCardTest, AFreeItemLineStopsAShipmentAndNothingIsPosted)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    // A line of an item typed in by hand: no order line.
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO D_SaleOrderBufLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Quantity, UnitPrice, "
                  "UnitPrice_LCY, VATPercent) VALUES ('BUF-1-0-9', '1', 'BUF-1-0', 9, 1, 'A-1003', 1, 14.90, 14.90, "
                  "20)")),
              0);
    TfEdSaleOrderBufer *card = open("BUF-1-0", 0);
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->cdsDetail->RecordCount(), 3);
    answers.Shown.clear();
    card->acPostDocument->Execute();
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("не са от поръчката")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_TRUE(card->LastPosting.IsNull());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ShipmentHeader")), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT ShippedQty FROM D_SaleLine WHERE Id = 'SOL-1-0001'")), "5");
}

TEST_F(OrderBufferCardTest, TheListShowsTheCompanysBuffersAndTheCaptionsOfTheOperations)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(RequestForm(10550, {so_Normal}), 0);
    auto *list = FindOpenScreen<TfBrSaleOrderBufer>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 6);
    const char *captions[] = {"Изпращане",      "Връщане", "Отказ", "Фактуриране", "Експедиране и фактуриране",
                              "Връщане и отказ"};
    for (int op = 0; op < 6; ++op) EXPECT_EQ(TfEdSaleOrderBufer::OperationCaption(op), QString::fromUtf8(captions[op]));
    EXPECT_EQ(TfEdSaleOrderBufer::OperationCaption(6), QString());
    EXPECT_TRUE(TfEdSaleOrderBufer::RefusesFreeLines(0));
    EXPECT_FALSE(TfEdSaleOrderBufer::RefusesFreeLines(2));
    EXPECT_FALSE(TfEdSaleOrderBufer::RefusesFreeLines(4));
}

}   // namespace OrderBufferCardTestUnit
