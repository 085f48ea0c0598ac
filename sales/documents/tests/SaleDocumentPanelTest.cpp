// The side panel of the sale document card (10111) against the real application server: the customer's available
// credit and overdue debt as the header changes, without a server call for a document without a customer; the
// item's figures once the line cursor has rested 500 ms, the free quantity and the quantity on order combined from
// them, the item part emptied for a line without an item; each item of both panels and the four item commands open
// their screen with its filters (the stock by store 880 on the item's stores), or give the registry's message for a
// screen it does not have; a screen under 880 whose query cannot show stock is not opened.
#include "sales/documents/uEdSale.h"
#include "sales/history/uBrSalesHistory.h"

#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "nomenclatures/contragents/uEdContragent.h"
#include "nomenclatures/items/uBrArticle.h"
#include "nomenclatures/items/uEdArticle.h"
#include "nomenclatures/prices/uEdPrices.h"

#include "appserver/db/PackageData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Packages.h"
#include "base/forms/FormClasses.h"
#include "base/forms/ScreenDecl.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Timer.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"
#include "testkit/Variants.h"

#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SaleDocumentPanelTestUnit {

namespace {

class SaleDocumentPanelTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("sale-document-panel"));
        if (HasFatalFailure()) return;
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        classesBefore = FormClassCount();
        login(user, password);
        if (HasFatalFailure()) return;
    }
    void TearDown() override
    {
        FreeScreens();
        DropFormClassesFrom(classesBefore);
        ScreenServerTest::TearDown();
    }
    // The document screen on one document, its panel filled as the base fills it when the data opens.
    TfEdSale *open(const char *doc)
    {
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("D_SaleHeader.Id")), Variant(QStringLiteral("=")),
                                    Variant(QString::fromLatin1(doc)), Variant(QString())})});
        EXPECT_EQ(RequestForm(10111, {so_Normal}, filter), 0);
        auto *p = FindOpenScreen<TfEdSale>();
        EXPECT_NE(p, nullptr);
        if (p) EXPECT_EQ(p->cdsMaster->RecordCount(), 1);
        return p;
    }
    static QString item(TfEdSale *p, int panel, int position)
    {
        TInspectorItem *i = p->ibFloat->Panels(panel)->Items(position);
        return i->PropertyType() == ptInteger ? QString::number(i->IntValue()) : i->TextValue();
    }
    static QStringList itemFigures(TfEdSale *p)
    {
        QStringList out;
        for (int k = 2; k <= 7; ++k) out << item(p, 1, k);
        return out;
    }
    static void click(TfEdSale *p, int panel, int position)
    {
        p->ibFloat->ItemClick(p->ibFloat->Panels(panel)->Items(position));
    }
    int classesBefore = 0;
    const char *user = "DEMO", *password = "demo";
};

// The same, logged in as the system administrator, who holds the rights of every package's screens.
class SaleDocumentPanelAdminTest : public SaleDocumentPanelTest {
protected:
    SaleDocumentPanelAdminTest()
    {
        user = "SYSADMIN";
        password = "admin";
    }
};

// Each filter row as "field|operator|value|join" (the opening screen may add its brackets after them).
QStringList rowTexts(const Variant &filter)
{
    QStringList out;
    if (!VarIsArray(filter)) return out;
    for (const Variant &r : filter.Elements()) {
        QStringList parts;
        for (const Variant &v : r.Elements().mid(0, 4)) parts << (v.IsNull() ? QStringLiteral("Null") : VarToStr(v));
        out << parts.join(u'|');
    }
    return out;
}

}   // namespace

TEST_F(SaleDocumentPanelTest, TheCustomersCreditAndOverdueDebtFollowTheHeaderAndNoCustomerAsksNothing)
{
    TFixedClock day(EncodeDate(2024, 7, 1) + EncodeTime(10, 0, 0, 0));
    TfEdSale *p = open("SD-1-0001");
    ASSERT_NE(p, nullptr);
    // The open invoice fell due in June, less the open credit memo of June (ФК-0000000905, 11.52).
    EXPECT_EQ(item(p, 0, 1), "7411.52");
    EXPECT_EQ(item(p, 0, 2), "12588.48");
    EXPECT_EQ(p->prtCreditLimit, 7411.52);
    EXPECT_EQ(p->prtExpDuty, 12588.48);

    // Without a customer both figures are 0.00 and the server is not asked.
    p->cdsMaster->Edit();
    p->cdsMaster->FieldByName("Contragent_Id")->Clear();
    const int mark = markRequests();
    p->GetPanelDetailsMaster();
    EXPECT_EQ(requestsSince(mark), 0);
    EXPECT_EQ(item(p, 0, 1), "0.00");
    EXPECT_EQ(item(p, 0, 2), "0.00");
    EXPECT_EQ(p->prtCreditLimit, 0);
    EXPECT_EQ(p->prtExpDuty, 0);
    p->cdsMaster->Cancel();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(SaleDocumentPanelTest, TheItemsFiguresShowOnceTheLineCursorHasRestedHalfASecond)
{
    TfEdSale *p = open("SD-1-0001");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsDetail->RecordCount(), 2);
    clock.Advance(1000);
    p->cdsDetail->First();
    clock.Advance(1000);
    // A-1001 for contragent 1 on 3 June: 340 in stock, all of it in the document's store (the line itself is not
    // counted against it), one other item of its reusable group, everyone's price of the pallet (the March price has
    // run out), its discount group's discount; 240 free: the 100 bags of the invoice deducting the customer's advance,
    // not posted yet, are held.
    EXPECT_EQ(itemFigures(p), (QStringList{"340", "1", "1", "1", "240", "0"}));
    EXPECT_EQ(p->prtQTYCompanyStore, 340);
    EXPECT_EQ(p->prtReusableAtr, 1);

    // Moving to the next line changes nothing until the cursor has rested 500 ms.
    p->cdsDetail->Next();
    clock.Advance(499);
    EXPECT_EQ(item(p, 1, 2), "340");
    const int mark = markRequests();
    clock.Advance(1);
    EXPECT_EQ(requestsSince(mark), 1);
    // A-2001: 42 in stock, all in the store, no reusable group, one price; one more piece on SD-1-0003, not posted
    // yet, so the free quantity of the store is 42 - 1.
    EXPECT_EQ(itemFigures(p), (QStringList{"42", "0", "1", "0", "41", "0"}));
    EXPECT_EQ(p->prtQTYInvoiced, 1);
    EXPECT_EQ(p->prtQTYBGStore, 42);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(SaleDocumentPanelTest, ALineWithoutAnItemEmptiesTheItemPartAndKeepsTheFigures)
{
    TfEdSale *p = open("SD-1-0001");
    ASSERT_NE(p, nullptr);
    p->cdsDetail->First();
    p->GetPanelDetailsDetail();
    ASSERT_EQ(item(p, 1, 2), "340");
    struct TCase {
        int type;
        bool asks;
    } cases[] = {{2, false}, {4, false}, {1, true}, {3, true}, {6, true}};
    for (const TCase &c : cases) {
        p->GetPanelDetailsDetail();
        ASSERT_EQ(item(p, 1, 2), "340") << c.type;
        p->cdsDetail->Edit();
        p->cdsDetail->FieldByName("Type")->SetValue(Variant(c.type));
        p->cdsDetail->FieldByName("Code")->Clear();
        const int mark = markRequests();
        p->GetPanelDetailsDetail();
        EXPECT_EQ(requestsSince(mark), c.asks ? 1 : 0) << c.type;
        EXPECT_EQ(itemFigures(p), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"})) << c.type;
        EXPECT_TRUE(item(p, 1, 0).isEmpty()) << c.type;
        EXPECT_EQ(p->prtQTYCompanyStore, 340) << c.type;   // the public figures keep their last values
        p->cdsDetail->Cancel();
    }
    // The customer's items are text items: emptied.
    p->GetPanelDetailsMaster();
    ASSERT_FALSE(item(p, 0, 1).isEmpty());
    p->ClearContragentPanel();
    EXPECT_TRUE(item(p, 0, 1).isEmpty());
    EXPECT_TRUE(item(p, 0, 2).isEmpty());
}

TEST_F(SaleDocumentPanelTest, EachPanelItemOpensItsScreenWithItsFiltersOrGivesTheRegistrysMessage)
{
    // The stock by store is the inventory package's: loaded as the client loads it.
    const QString stockvane = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/libStockvane.so";
    ASSERT_TRUE(QFileInfo::exists(stockvane)) << "build the inventory package (Stockvane) first";
    if (!LoadedPackageFiles().contains(stockvane)) LoadPackage(stockvane);
    TfEdSale *p = open("SD-1-0001");
    ASSERT_NE(p, nullptr);
    p->cdsDetail->First();   // A-1001
    const QString today = FormatDateTime(QStringLiteral("yyyymmdd"), Date());
    struct TCase {
        int panel, position;
        const char *form;   // the class opened, or the FormID the registry has no screen for
        QStringList filter, restrict;
    } cases[] = {
        {0,
         1,
         "TfBrContragentRecord",
         {"dv_ContragentEntry.Opened|=|1|"},
         {"dv_ContragentEntry.Contragent_ID|=|1|AND", "dv_ContragentEntry.Gen_PostingType|=|1|"}},
        {0, 0, "TfEdContragent", {"c.Id|=|1|"}, {}},
        {0, 3, "TfBrSalesHistory", {}, {}},
        {0, 2, "2740", {}, {}},   // "Просрочени задълж." (position 2) has the Tag 3
        {0, 4, "9070", {}, {}},
        {1, 0, "TfEdArticle", {"N_Item.Id|=|A-1001|"}, {}},
        {1,
         1,
         "TfBrArticleEntry",
         {},
         {"dv_ItemEntry.Item_Id|=|A-1001|AND", "dv_ItemEntry.Comp_Id|=|1|AND", "dv_ItemEntry.BusinessGroup_Id|=|1|"}},
        {1,
         2,
         "TfBrStockByStore",
         {},
         {"G_LItemEntry_0.SLevel|=|3|AND", "G_LItemEntry_0.fComp_Id|=|1|AND", "G_LItemEntry_0.fItem_Id|=|A-1001|"}},
        {1, 5, "622", {}, {}},
        {1, 6, "10800", {}, {}},
        {1, 7, "10790", {}, {}},
        {1,
         8,
         "TfBrArticleEntry",
         {},
         {"dv_ItemEntry.EntryType|=|1|AND", "dv_ItemEntry.Contragent_Id|=|1|AND", "dv_ItemEntry.Item_id|=|A-1001|"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.panel) + "/" + std::to_string(c.position));
        const bool message = QString::fromLatin1(c.form).at(0).isDigit();
        if (message) ui.ExpectMessage(mrOk, QStringLiteral("регистриран екран с номер ") + QString::fromLatin1(c.form));
        click(p, c.panel, c.position);
        TfBase *opened = FindOpenScreen<TfBase>();
        ASSERT_NE(opened, nullptr);
        if (message) {
            EXPECT_EQ(opened, p);
            EXPECT_EQ(ui.PendingExpectations(), 0);
            continue;
        }
        EXPECT_EQ(opened->ClassName(), QString::fromLatin1(c.form));
        if (!c.filter.isEmpty()) EXPECT_EQ(rowTexts(opened->pblFilter), c.filter);
        if (!c.restrict.isEmpty()) EXPECT_EQ(rowTexts(opened->pblRestrictFilter), c.restrict);
        // The filters name the columns of the opened screen's query: the server took them.
        if (auto *card = dynamic_cast<TfEdContragent *>(opened)) {
            ASSERT_EQ(card->cdsMaster->RecordCount(), 1);
            EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), "1");
        }
        // The stock by store shows the item's stores only.
        if (c.panel == 1 && c.position == 2) {
            ASSERT_TRUE(opened->cdsMaster->Active());
            EXPECT_GT(opened->cdsMaster->RecordCount(), 0);
            for (opened->cdsMaster->First(); !opened->cdsMaster->Eof(); opened->cdsMaster->Next())
                EXPECT_EQ(opened->cdsMaster->FieldByName("fItem_Id")->AsString(), "A-1001");
        }
        if (auto *h = dynamic_cast<TfBrSalesHistory *>(opened)) {
            EXPECT_EQ(h->ContragentId(), "1");
            EXPECT_EQ(h->ContragentName(), p->cdsMaster->FieldByName("N_Contragent_Name")->AsString());
            EXPECT_EQ(h->ibFloat->Panels(0)->Items(8)->IntValue(), 5);
        }
        FreeComponentNow(opened);
        Application()->ProcessMessages();
    }
    // The registry's messages, and nothing else, in the log (the stock by store's own message is not an error).
    EXPECT_EQ(logged.size(), 5) << logged.join('\n').toStdString();
    for (const QString &m : logged) EXPECT_TRUE(m.contains("Не е регистриран екран с номер")) << m.toStdString();
    logged.clear();
    // The prices valid today for the customer: its own, its price group's (none) or everyone's.
    click(p, 1, 4);
    auto *prices = FindOpenScreen<TfEdPrices>();
    ASSERT_NE(prices, nullptr);
    const QStringList rows = rowTexts(prices->pblRestrictFilter);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[0], "N_SalesPrice.Item_Id|=|A-1001|AND");
    EXPECT_EQ(rows[1],
              "N_SalesPrice.SalesCode|=|" + p->cdsMaster->FieldByName("N_Contragent_Code")->AsString() + "|AND");
    EXPECT_EQ(rows[2], "N_SalesPrice.SalesType|=|0|OR ");
    EXPECT_EQ(rows[3], "N_SalesPrice.SalesCode|=||AND");
    EXPECT_EQ(rows[6], "N_SalesPrice.StartingDate|<=|" + today + "|OR");
    EXPECT_EQ(rows[9], "N_SalesPrice.EndingDate|IS|Null|");
    // The brackets: "((" before the customer's own rows and the dates, "))" after the last.
    const Variant first = prices->pblRestrictFilter.Elements()[1], last = prices->pblRestrictFilter.Elements()[9];
    EXPECT_TRUE(VarToStr(first.Elements().value(4)).startsWith("((")) << VariantText(first).toStdString();
    EXPECT_TRUE(VarToStr(last.Elements().value(4)).startsWith("))")) << VariantText(last).toStdString();
    FreeComponentNow(prices);
    Application()->ProcessMessages();
    // The item/customer history does nothing without a customer.
    p->cdsMaster->Edit();
    p->cdsMaster->FieldByName("Contragent_Id")->Clear();
    const int before = Screen()->FormCount();
    click(p, 1, 8);
    EXPECT_EQ(Screen()->FormCount(), before);
    // The prices without a customer: no price group is found, which is said in Bulgarian, and nothing opens.
    try {
        click(p, 1, 4);
        ADD_FAILURE() << "the prices opened without a customer";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Ценовата група на контрагента")))
            << e.what();
    }
    EXPECT_EQ(Screen()->FormCount(), before);
    p->cdsMaster->Cancel();
    EXPECT_TRUE(ui.Failures().isEmpty());
}

// A catalogue whose 880 is a screen that cannot show stock: the VAT protocols' card over its own query, as the
// demo catalogue had it (tests/foreign880).
class SaleDocumentPanelForeign880Test : public SaleDocumentPanelAdminTest {
protected:
    void SetUp() override
    {
        savedDirs = PackageServerDirs();
        SetPackageServerDirs(savedDirs +
                             QStringList{QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/foreign880")});
        SaleDocumentPanelAdminTest::SetUp();
    }
    void TearDown() override
    {
        SaleDocumentPanelAdminTest::TearDown();
        SetPackageServerDirs(savedDirs);
    }
    QStringList savedDirs;
};

// The panel's "Нал. по обекти" opens FormID 880 with a restricting filter on the stock view's columns (SLevel,
// fComp_Id, fItem_Id). A screen under 880 whose query has none of those columns (the VAT protocols' card here) is
// not opened: the item says so (it opened the card, which the server then refused the filter).
TEST_F(SaleDocumentPanelForeign880Test, TheStockByBusinessGroupSaysTheScreenUnder880CannotShowStock)
{
    const QString ledgeron = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/libLedgeron.so";
    ASSERT_TRUE(QFileInfo::exists(ledgeron)) << "build the accounting package (Ledgeron) first";
    if (!LoadedPackageFiles().contains(ledgeron)) LoadPackage(ledgeron);
    TfEdSale *p = open("SD-1-0001");
    ASSERT_NE(p, nullptr);
    p->cdsDetail->First();   // A-1001
    const int before = Screen()->FormCount();
    ui.ExpectMessage(mrOk, QStringLiteral("не показва наличност по обекти (заявката му няма колона SLevel)"));
    click(p, 1, 2);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(Screen()->FormCount(), before);
    EXPECT_EQ(FindOpenScreen<TfBase>(), p);
    EXPECT_FALSE(server->LogErrors().join('\n').contains("G_LItemEntry_0.SLevel"));
    EXPECT_TRUE(ui.Failures().isEmpty());
}

TEST_F(SaleDocumentPanelTest, TheReusableItemsOfALineOpenTheItemListOnItsGroupOrSayThereAreNone)
{
    TfEdSale *p = open("SD-1-0001");
    ASSERT_NE(p, nullptr);
    p->cdsDetail->First();   // A-1001 of the group RG-CEM
    const int before = Screen()->FormCount();
    p->acReusableItems->Execute();
    TfBase *list = FindOpenScreen<TfBase>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list, p);
    EXPECT_EQ(Screen()->FormCount(), before + 1);
    EXPECT_TRUE(rowTexts(list->pblFilter).join(u';').contains("N_Item.ReusableGroup_Id|=|RG-CEM"))
        << rowTexts(list->pblFilter).join(u';').toStdString();
    EXPECT_TRUE(list->pblShowOption.Contains(so_SelectMulty));
    FreeComponentNow(list);
    Application()->ProcessMessages();
    // A-2001 has no reusable group.
    p->cdsDetail->Next();
    ui.ExpectMessage(mrOk, QStringLiteral("заменими"));
    p->acReusableItems->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(FindOpenScreen<TfBase>(), p);
}

}   // namespace SaleDocumentPanelTestUnit
