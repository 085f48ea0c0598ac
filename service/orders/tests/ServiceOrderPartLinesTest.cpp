// The service order card's part lines against the server program, the card opened from its list as the menu opens
// it: an order whose type sells at unit cost prices a part at its item's cost (divided by the currency factor, with
// VAT when its prices include VAT, no discount) whatever its list price, its quantity and the save keep that price;
// a part is priced for the order's invoiced contragent, not its customer (a distributor's price and its quantity
// price), and for the customer when no invoiced contragent is named; a part whose quantity is above the free stock
// of the workshop's store shows the item information window with the figures and keeps its quantity.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uItemInfo.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ServiceOrderPartLinesTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
double field(TDataSet *d, const char *name)
{
    return d->FieldByName(QString::fromLatin1(name))->AsFloat();
}
}   // namespace

class ServiceOrderPartLinesTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("service-order-parts"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    void login(const char *company, const char *group)
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", company, "-b", group, "-l", "BUL"});
        ASSERT_TRUE(dm->AutoServerLogin());
        dm->LoadLogInData();
    }
    int menuForm(const QString &caption)
    {
        TIncClientDataSet *tree = dm->cdsTreeView();
        for (tree->First(); !tree->Eof(); tree->Next())
            if (tree->FieldByName(QStringLiteral("Caption"))->AsString() == caption)
                return tree->FieldByName(QStringLiteral("FormID"))->AsInteger();
        return 0;
    }
    // The order's card opened from the list of the menu node "Сервизни поръчки".
    TfEdServiceOrder *openOrder(const QString &id)
    {
        const int form = menuForm(s("Сервизни поръчки"));
        EXPECT_EQ(form, 10480);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        auto *list = FindOpenScreen<TfBrServiceOrder>();
        if (!list || !list->cdsMaster->Locate(QStringLiteral("Id"), Variant(id))) return nullptr;
        list->acShowCard->Execute();
        Application()->ProcessMessages();
        return FindOpenScreen<TfEdServiceOrder>();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    void write(const QString &sql)
    {
        stored(QStringLiteral("SELECT 1"));
        ASSERT_EQ(peek->S().ExecuteSQLScript(sql), 0) << sql.toStdString();
    }
    // A part line appended with the code and the quantity.
    static void addPart(TDataSet *l, const char *code, double quantity)
    {
        l->Append();
        l->FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromUtf8(code));
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(quantity);
    }
    std::unique_ptr<TTestClient> peek;
};

// СП00000002 of company 2 is of the type ВЪТР (parts at cost). The shock absorber C-00005 costs 120.00 and lists at
// 174.00, its company gives 2 % on service parts: on this order it is 120.00 / factor (× 1.2 with VAT in the price),
// no discount. The figures are worked out by hand: net value = round(quantity × price, 2) (× 1 / 1.2 for a price
// with VAT), VAT = 20 % of it, rounded.
TEST_F(ServiceOrderPartLinesTest, AnOrderSoldAtCostPricesItsPartsAtTheItemsCost)
{
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f', UnitCost, UnitPrice) FROM N_Item WHERE Comp_Id = '2' "
                                    "AND Id = 'C-00005'")),
              QStringLiteral("120.00/174.00"));
    const struct Case {
        const char *currency;
        double factor;
        int gross;
        double quantity;
        double price;          // cost × (1.2 when gross) / factor, unrounded
        const char *figures;   // TotalValue/TotalVAT of the line (net value and VAT with it)
    } cases[] = {
        {"BGN", 1, 0, 1, 120.0, "120.00/144.00"},
        {"BGN", 1, 0, 3, 120.0, "360.00/432.00"},
        {"EUR", 2, 0, 3, 60.0, "180.00/216.00"},
        {"EUR", 2, 1, 1, 72.0, "60.00/72.00"},
        // 120 / 1.95583 = 61.355026...: net value 61.36, VAT 12.27.
        {"EUR", 1.95583, 0, 1, 120.0 / 1.95583, "61.36/73.63"},
    };
    login("2", "2");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 gross %3 x %4")
                         .arg(QString::fromLatin1(c.currency))
                         .arg(c.factor)
                         .arg(c.gross)
                         .arg(c.quantity)
                         .toStdString());
        write(QStringLiteral("UPDATE D_ServiceOrderHeader SET Currency_Id = '%1', CurrencyFactor = %2, "
                             "PriceIncludingVAT = %3 WHERE Id = 'SO-2-2'")
                  .arg(QString::fromLatin1(c.currency))
                  .arg(c.factor, 0, 'g', 10)
                  .arg(c.gross));
        TfEdServiceOrder *card = openOrder(QStringLiteral("SO-2-2"));
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->SellsAtUnitCost());
        TDataSet *l = card->cdsDetail;
        addPart(l, "C-00005", c.quantity);
        EXPECT_EQ(l->FieldByName(QStringLiteral("PriceIncludingVAT"))->AsInteger(), c.gross);
        EXPECT_NEAR(field(l, "UnitPrice"), c.price, 1e-9);
        EXPECT_NEAR(field(l, "OriginalPrice"), c.price, 1e-9);
        EXPECT_EQ(field(l, "LineDiscount"), 0);
        EXPECT_EQ(field(l, "OriginalDiscount"), 0);
        EXPECT_EQ(QStringLiteral("%1/%2").arg(field(l, "TotalValue"), 0, 'f', 2).arg(field(l, "TotalVAT"), 0, 'f', 2),
                  QString::fromLatin1(c.figures));
        const QString lineId = l->FieldByName(QStringLiteral("Id"))->AsString();
        l->Post();
        card->acSave->Execute();
        Application()->ProcessMessages();
        // The server's recalculation keeps the cost price and gives the same figures.
        EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%.2f/%.2f', LineDiscount, TotalValue, TotalVAT) FROM "
                                        "D_ServiceOrderLine WHERE Id = '%1'")
                             .arg(lineId)),
                  QStringLiteral("0.00/") + QString::fromLatin1(c.figures));
        EXPECT_NEAR(
            stored(QStringLiteral("SELECT UnitPrice FROM D_ServiceOrderLine WHERE Id = '%1'").arg(lineId)).toDouble(),
            c.price, 1e-9);
        card->Close();
        Application()->ProcessMessages();
        write(QStringLiteral("DELETE FROM D_ServiceOrderLine WHERE Id = '%1'").arg(lineId));
        if (auto *list = FindOpenScreen<TfBrServiceOrder>()) list->Close();
        Application()->ProcessMessages();
    }
}

// The whole order priced at cost again (the header's command): the demo line stored at the list price and another
// business group takes the item's cost, the order's group and no discount; an item without a cost keeps its price.
TEST_F(ServiceOrderPartLinesTest, TheWholeOrderIsPricedAtCostAgainAndAnItemWithoutCostKeepsItsPrice)
{
    write(QStringLiteral("UPDATE D_ServiceOrderLine SET UnitPrice = 174, OriginalPrice = 174, LineDiscount = 2, "
                         "BusinessGroup_Id = '1' WHERE Id = 'SOL-2-2-1'; "
                         "UPDATE N_Item SET UnitCost = 0 WHERE Comp_Id = '2' AND Id = 'C-00004'"));
    login("2", "2");
    TfEdServiceOrder *card = openOrder(QStringLiteral("SO-2-2"));
    ASSERT_NE(card, nullptr);
    TDataSet *l = card->cdsDetail;
    // The workshop's store has no brake pads: their figures are shown after the code and again after the quantity.
    int warned = 0;
    ui.OnUnscriptedModal = [&warned](TCustomForm *f) {
        if (!dynamic_cast<TfItemInfo *>(f)) return false;
        ++warned;
        f->SetModalResult(mrOk);
        return true;
    };
    addPart(l, "C-00004", 1);
    ui.OnUnscriptedModal = nullptr;
    EXPECT_EQ(warned, 2);
    // No cost: the line keeps what it had (no price), nothing is said.
    EXPECT_EQ(field(l, "UnitPrice"), 0);
    l->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(50);
    l->Post();
    card->GetItemPrice(true);
    ASSERT_TRUE(l->Locate(QStringLiteral("Id"), Variant(QStringLiteral("SOL-2-2-1"))));
    EXPECT_EQ(field(l, "UnitPrice"), 120);
    EXPECT_EQ(field(l, "LineDiscount"), 0);
    EXPECT_EQ(l->FieldByName(QStringLiteral("BusinessGroup_Id"))->AsString(), QStringLiteral("2"));
    EXPECT_NEAR(field(l, "TotalValue"), 120.00, 1e-9);
    ASSERT_TRUE(l->Locate(QStringLiteral("Code"), Variant(QStringLiteral("C-00004"))));
    EXPECT_EQ(field(l, "UnitPrice"), 50);
    EXPECT_NEAR(field(l, "TotalValue"), 50.00, 1e-9);
    card->acCancel->Execute();
}

// СП00000001 of company 1: the customer Агро Дунав (3). With the distributor Стройинвест Варна (2) as the invoiced
// contragent, the cement A-1001 is the distributors' 8.90 (the customer's would be March's 9.40 for everyone) and,
// from 100 bags, Стройинвест's own 8.50; without an invoiced contragent the customer's 9.40.
TEST_F(ServiceOrderPartLinesTest, APartIsPricedForTheInvoicedContragent)
{
    const struct Case {
        const char *invoiced;
        double quantity, price;
    } cases[] = {{"2", 1, 8.90}, {"2", 100, 8.50}, {"", 1, 9.40}, {"", 100, 9.40}};
    login("1", "1");
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(QString::fromLatin1(c.invoiced)).arg(c.quantity).toStdString());
        write(QStringLiteral("UPDATE D_ServiceOrderHeader SET Contragent_Id = '3', InvToContragent_Id = %1 WHERE Id = "
                             "'SO-1-1'")
                  .arg(*c.invoiced ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.invoiced))
                                   : QStringLiteral("NULL")));
        TfEdServiceOrder *card = openOrder(QStringLiteral("SO-1-1"));
        ASSERT_NE(card, nullptr);
        TDataSet *l = card->cdsDetail;
        // Typed as the user types it: the code with one bag, then the quantity.
        addPart(l, "A-1001", 1);
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(c.quantity);
        EXPECT_NEAR(field(l, "UnitPrice"), c.price, 1e-9);
        const double discount = field(l, "LineDiscount");
        // Net value = round(quantity × price × (1 - discount / 100), 2).
        const double net = std::round(c.quantity * c.price * (100 - discount)) / 100.0;
        EXPECT_NEAR(field(l, "TotalValue"), net, 1e-9) << discount;
        l->Cancel();
        card->acCancel->Execute();
        card->Close();
        Application()->ProcessMessages();
        if (auto *list = FindOpenScreen<TfBrServiceOrder>()) list->Close();
        Application()->ProcessMessages();
    }
}

// The workshop's store (group 2 of company 2) holds 24 shock absorbers C-00005 (25 less the one of the demo's order
// posted at cost), one of them on the open order СП00000002, and -1 oil filter C-00010 (the one of the demo's cash
// order), one of which is on the first line of СП00000001 already. On СП00000001: 1 more filter is short by 3
// (-1 - 1 - 1); 23 absorbers leave 0 and say nothing; 30 are short by 7 (24 - 1 - 30). The window names the item,
// its store and the line's quantity, and the line keeps the quantity typed.
TEST_F(ServiceOrderPartLinesTest, APartAboveTheFreeStockShowsTheItemsFigures)
{
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '2' AND "
                                    "BusinessGroup_Id = '2' AND Item_Id = 'C-00005'")),
              QStringLiteral("24"));
    EXPECT_EQ(stored(QStringLiteral("SELECT ifnull(sum(Quantity), 0) FROM G_LItemEntry WHERE Comp_Id = '2' AND "
                                    "BusinessGroup_Id = '2' AND Item_Id = 'C-00010'")),
              QStringLiteral("-1"));
    const struct Case {
        const char *code;
        double quantity;
        bool shown;
        double store, free;
    } cases[] = {{"C-00010", 1, true, -1, -3}, {"C-00005", 23, false, 24, 0}, {"C-00005", 30, true, 24, -7}};
    login("2", "2");
    TfEdServiceOrder *card = openOrder(QStringLiteral("SO-2-1"));
    ASSERT_NE(card, nullptr);
    TDataSet *l = card->cdsDetail;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2").arg(QString::fromLatin1(c.code)).arg(c.quantity).toStdString());
        l->Append();
        l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(c.quantity);
        int shown = 0;
        QString item, store, current, free;
        if (c.shown)
            ui.ExpectModal(
                [&](TCustomForm *form) {
                    auto *info = dynamic_cast<TfItemInfo *>(form);
                    ASSERT_NE(info, nullptr);
                    ++shown;
                    item = info->dbeItem->Text();
                    store = QString::number(TfItemInfo::FloatValue(info->dbeStore));
                    current = QString::number(TfItemInfo::FloatValue(info->dbeCurrent));
                    free = QString::number(TfItemInfo::FloatValue(info->dbeDivide));
                    form->SetModalResult(mrOk);
                },
                QStringLiteral("TfItemInfo"));
        l->FieldByName(QStringLiteral("Code"))->SetAsString(QString::fromLatin1(c.code));
        EXPECT_EQ(ui.PendingExpectations(), 0);
        EXPECT_EQ(shown, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_EQ(item, QString::fromLatin1(c.code));
            EXPECT_EQ(store, QString::number(c.store));
            EXPECT_EQ(current, QString::number(c.quantity));
            EXPECT_EQ(free, QString::number(c.free));
        }
        EXPECT_EQ(field(l, "Quantity"), c.quantity);
        // The check itself answers so again.
        if (c.shown) ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrOk); }, QStringLiteral("TfItemInfo"));
        EXPECT_EQ(card->CheckItemQty(), !c.shown);
        l->Cancel();
    }
    card->acCancel->Execute();
}

}   // namespace ServiceOrderPartLinesTestUnit
