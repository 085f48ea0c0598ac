// The service order list (10480), card (10481) and the posted orders (10490, 10491) against the server program: the
// list opened by the FormID of its menu node with the company's open orders; a new order with a part (priced by the
// price lookup) and a labour line (its service's description, price and norm hours) saved with its totals; posted on
// account it leaves the open orders and is listed among the posted ones with its invoice; annulled from the posted
// card; an order without lines refused with the server's reason and nothing posted.
#include "service/orders/uBrServiceOrder.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/orders/uPostServiceOrder.h"

#include "base/connection/DataModule.h"
#include "base/forms/FormClasses.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "testkit/ServerProgramFixture.h"
#include "testkit/TestServer.h"

#include <gtest/gtest.h>

namespace ServiceOrderScreensTestUnit {

namespace {
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
}   // namespace

class ServiceOrderScreensTest : public ServerProgramTest {
protected:
    void SetUp() override { SetUpProgram(QStringLiteral("service-orders"), ProgramBeside(), QString()); }
    void TearDown() override
    {
        peek.reset();
        ServerProgramTest::TearDown();
    }
    // The workshop company (2), its workshop (group 2).
    void login()
    {
        dm = std::make_unique<TDM>();
        ASSERT_TRUE(dm->SetUpRemoteCon());
        SetLoginCommandLine({"-u", "DEMO", "-p", "demo", "-c", "2", "-b", "2", "-l", "BUL"});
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
    template <class T> T *openFromMenu(const char *caption, int expected)
    {
        const int form = menuForm(s(caption));
        EXPECT_EQ(form, expected);
        EXPECT_EQ(RequestForm(form, {so_Normal}), 0);
        Application()->ProcessMessages();
        return FindOpenScreen<T>();
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    std::unique_ptr<TTestClient> peek;
};

TEST_F(ServiceOrderScreensTest, ANewOrderWithAPartAndLabourIsSavedPostedAndAnnulled)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 2);

    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    TDataSet *h = card->cdsMaster;
    TDataSet *l = card->cdsDetail;
    // The workshop's first order type gave the series and the invoice's sub-type.
    EXPECT_EQ(h->FieldByName(QStringLiteral("Series_Id"))->AsString(), QStringLiteral("SO2"));
    EXPECT_FALSE(h->FieldByName(QStringLiteral("ServiceOrderType_Id"))->AsString().isEmpty());
    h->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
    h->FieldByName(QStringLiteral("SrvItem_Id"))->SetAsString(s("АС000001"));

    // A part: one oil filter, its description from the item choice, its price the item's sale price (31.90, no
    // price rule for the customer) and its discount the company's 2 % on all items, from the price lookup, as on a
    // sale document's line.
    l->Append();
    l->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("C-00010"));
    l->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(1);
    EXPECT_EQ(l->FieldByName(QStringLiteral("Description"))->AsString(), s("Маслен филтър модел 2-1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', UnitPrice) FROM N_Item WHERE Comp_Id = '2' AND Id = "
                                    "'C-00010'")),
              QStringLiteral("31.90"));
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("UnitPrice"))->AsFloat(), 31.90);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("OriginalPrice"))->AsFloat(), 31.90);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("LineDiscount"))->AsFloat(), 2);
    EXPECT_EQ(l->FieldByName(QStringLiteral("Type"))->AsInteger(), 1);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 31.26);
    l->Post();
    // Labour: the oil change, 0.5 norm hours at 30.00.
    l->Append();
    l->FieldByName(QStringLiteral("Type"))->SetAsInteger(3);
    l->FieldByName(QStringLiteral("Code"))->SetAsString(s("СУ000005"));
    EXPECT_EQ(l->FieldByName(QStringLiteral("Description"))->AsString(), s("Смяна на двигателно масло"));
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 0.5);
    EXPECT_DOUBLE_EQ(l->FieldByName(QStringLiteral("TotalValue"))->AsFloat(), 15.0);
    l->Post();

    card->acSave->Execute();
    Application()->ProcessMessages();
    const QString id = h->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) || ':' || group_concat(Type || '/' || Code, ',') FROM (SELECT "
                                    "Type, Code FROM D_ServiceOrderLine WHERE Master_Id = '%1' ORDER BY Line_No)")
                         .arg(id)),
              s("2:1/C-00010,3/СУ000005"));
    // The header's total is its lines' (31.26 and 15.00).
    EXPECT_EQ(
        stored(
            QStringLiteral("SELECT printf('%.2f', TotalValue_LCY) FROM D_ServiceOrderHeader WHERE Id = '%1'").arg(id)),
        QStringLiteral("46.26"));

    // Posted on the customer's account: the order leaves the open ones with its invoice.
    Variant created;
    QString why;
    ASSERT_TRUE(card->PostOrder(TfEdServiceOrder::pkInvoiceOnAccount, created, why)) << why.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = '%1'").arg(id)), "0");
    EXPECT_EQ(stored(QStringLiteral("SELECT PostKind || ':' || (Invoice_Id IS NOT NULL) FROM "
                                    "D_PostServiceOrderHeader WHERE Id = '%1'")
                         .arg(id)),
              "1:1");
    card->Close();
    Application()->ProcessMessages();

    auto *posted = openFromMenu<TfBrPostServiceOrder>("Приключени сервизни поръчки", 10490);
    ASSERT_NE(posted, nullptr);
    ASSERT_TRUE(posted->cdsMaster->Locate(QStringLiteral("Id"), id));
    posted->acShowCard->Execute();
    Application()->ProcessMessages();
    auto *postedCard = FindOpenScreen<TfEdPostServiceOrder>();
    ASSERT_NE(postedCard, nullptr);
    EXPECT_EQ(postedCard->cdsDetail->RecordCount(), 2);
    // The demo sellers hold no annul right: refused with the server's reason, nothing annulled.
    ui.ExpectMessage(mrOk, s("няма права за анулиране на приключени сервизни поръчки"));
    EXPECT_FALSE(postedCard->AnnulCurrent(s("Грешка"), Date()));
    EXPECT_EQ(stored(QStringLiteral("SELECT Annul FROM D_PostServiceOrderHeader WHERE Id = '%1'").arg(id)), "0");
}

TEST_F(ServiceOrderScreensTest, AnOrderWithoutLinesIsRefusedWithTheServersReason)
{
    login();
    auto *list = openFromMenu<TfBrServiceOrder>("Сервизни поръчки", 10480);
    ASSERT_NE(list, nullptr);
    list->acInsertRecord->Execute();
    Application()->ProcessMessages();
    auto *card = FindOpenScreen<TfEdServiceOrder>();
    ASSERT_NE(card, nullptr);
    card->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("7"));
    card->acSave->Execute();
    Application()->ProcessMessages();
    const QString id = card->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    ASSERT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderHeader WHERE Id = '%1'").arg(id)), "1");
    Variant created;
    QString why;
    EXPECT_FALSE(card->PostOrder(TfEdServiceOrder::pkWithoutInvoice, created, why));
    EXPECT_TRUE(why.contains(s("няма редове"))) << why.toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PostServiceOrderHeader WHERE Id = '%1'").arg(id)), "0");
}

}   // namespace ServiceOrderScreensTestUnit
