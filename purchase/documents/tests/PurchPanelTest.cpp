// The side panel of the demo purchase card against the real application server: the vendor's available credit and
// overdue payables (GetContragentPurchDue over the purchase entries and the invoices being written), none asked
// without a vendor; the item's figures once the line cursor has rested 500 ms (GetItemParams), the item part emptied
// for a line that is no item; each item of both panels and the item commands open their screen with its filters, or
// give the registry's message for a screen it does not have; an invoice posted through the server stays in the
// vendor's figures as its payable and shows in the panel's entry list. The item and contragent screens come from the
// packages loaded as the client loads them.
#include "purchase/documents/tests/PurchPanelKit.h"
#include "purchase/documents/uEdPurchase.h"

#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/InspectorBar.h"
#include "testkit/Clock.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PurchPanelTestUnit {

namespace {

class PurchPanelTest : public ScreenServerTest {
protected:
    static void SetUpTestSuite() { LoadScreenPackages(); }
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("purch-panel"));
        if (HasFatalFailure()) return;
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        login();
        if (HasFatalFailure()) return;
        WritePurchEntries(server->DbPath());
    }
    TfEdPurchase *open(const char *doc)
    {
        EXPECT_EQ(RequestForm(10011, {so_Normal}, PurchDocFilter(doc)), 0);
        auto *p = FindOpenScreen<TfEdPurchase>();
        EXPECT_NE(p, nullptr);
        if (p) EXPECT_EQ(p->cdsMaster->RecordCount(), 1);
        return p;
    }
    static QStringList itemFigures(TfEdPurchase *p)
    {
        QStringList out;
        for (int k = 2; k <= 7; ++k) out << PanelItem(p, 1, k);
        return out;
    }
};

}   // namespace

TEST_F(PurchPanelTest, TheVendorsCreditAndOverduePayablesFollowTheHeaderAndNoVendorAsksNothing)
{
    TFixedClock day(EncodeDate(2024, 7, 1) + EncodeTime(10, 0, 0, 0));
    TfEdPurchase *p = open("PD-1-0001");
    ASSERT_NE(p, nullptr);
    p->GetPanelDetailsMaster();
    // K-0002: 1200.00 left of one invoice and 640.00 of another, both due in June, and 1185.12 being written (due
    // 12 July): 3025.12 payable of a 50000.00 limit, 1840.00 overdue.
    EXPECT_EQ(PanelItem(p, 0, 1), "46974.88");
    EXPECT_EQ(PanelItem(p, 0, 2), "1840.00");
    EXPECT_DOUBLE_EQ(CreditLimit(p), 46974.88);
    // On 1 June nothing had fallen due yet and the invoice being written was not there.
    {
        TFixedClock june(EncodeDate(2024, 6, 1) + EncodeTime(10, 0, 0, 0));
        p->GetPanelDetailsMaster();
        EXPECT_EQ(PanelItem(p, 0, 1), "48160.00");
        EXPECT_EQ(PanelItem(p, 0, 2), "0.00");
    }

    // Without a vendor both figures are 0.00 and the server is not asked (the document has lines: the change asks
    // whether prices are to be taken again).
    p->cdsMaster->Edit();
    ui.ExpectMessage(mrNo, QStringLiteral("промяна на контрагент"));
    p->cdsMaster->FieldByName("Contragent_Id")->Clear();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    const int mark = markRequests();
    p->GetPanelDetailsMaster();
    EXPECT_EQ(requestsSince(mark), 0);
    EXPECT_EQ(PanelItem(p, 0, 1), "0.00");
    EXPECT_EQ(PanelItem(p, 0, 2), "0.00");
    EXPECT_EQ(CreditLimit(p), 0);
    p->cdsMaster->Cancel();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(PurchPanelTest, TheServerAnswersAnUnknownVendorWithNoDataAndRefusesADateItCannotRead)
{
    TrdmCorvanClient *server = DM->GetServerMethods();
    struct TCase {
        const char *vendor, *date;
        int result;
    } cases[] = {{"2", "20240701", 0}, {"NO-SUCH", "20240701", -1}, {"", "20240701", -1}, {"2", "1.7.2024", -1}};
    for (const TCase &c : cases) {
        Variant out;
        int r = 0;
        try {
            r = server->GetContragentPurchDue(QString::fromLatin1(c.vendor), 0, QString::fromLatin1(c.date), out);
        } catch (const std::exception &) {
            r = -2;   // refused with its reason
        }
        if (c.result == 0) {
            EXPECT_EQ(r, 0);
            ASSERT_TRUE(VarIsArray(out));
            EXPECT_EQ(VarToStr(out.Elements().value(2)), "3025.12");   // the payables due
        } else {
            EXPECT_LT(r, 0) << c.vendor << " " << c.date;
        }
    }
    logged.clear();
}

TEST_F(PurchPanelTest, TheItemsFiguresShowOnceTheLineCursorHasRestedAndALineWithoutAnItemEmptiesThem)
{
    TfEdPurchase *p = open("PD-1-0001");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cdsDetail->RecordCount(), 2);
    clock.Advance(1000);
    p->cdsDetail->First();
    clock.Advance(1000);
    // A-1001: 340 in the company's stock, all of it in the document's store, one other item of its reusable group,
    // one purchase price of the vendor and no purchase discount, 10 on a sale document and 100 on the advance's
    // deduction invoice, neither posted yet: 230 free.
    const QStringList first = itemFigures(p);
    EXPECT_EQ(first, (QStringList{"340", "1", "1", "0", "230", "0"})) << first.join(' ').toStdString();
    EXPECT_EQ(ReusableAtr(p), 1);

    // Moving to the next line changes nothing until the cursor has rested 500 ms.
    p->cdsDetail->Next();
    clock.Advance(499);
    EXPECT_EQ(PanelItem(p, 1, 2), "340");
    const int mark = markRequests();
    clock.Advance(1);
    EXPECT_EQ(requestsSince(mark), 1);
    EXPECT_EQ(PanelItem(p, 1, 2), "42");

    // A line that is no item (account, charge, fixed asset) or has no code empties the item part without asking.
    struct TCase {
        int type;
        bool code;
    } cases[] = {{2, true}, {3, true}, {4, true}, {1, false}, {5, false}};
    for (const TCase &c : cases) {
        p->GetPanelDetailsDetail();
        ASSERT_EQ(PanelItem(p, 1, 2), "42") << c.type;
        p->cdsDetail->Edit();
        p->cdsDetail->FieldByName("Type")->SetValue(Variant(c.type));
        if (!c.code) p->cdsDetail->FieldByName("Code")->Clear();
        const int before = markRequests();
        p->GetPanelDetailsDetail();
        EXPECT_EQ(requestsSince(before), 0) << c.type;
        EXPECT_EQ(itemFigures(p), (QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"})) << c.type;
        p->cdsDetail->Cancel();
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(PurchPanelTest, EachPanelItemOpensItsScreenWithItsFiltersOrGivesTheRegistrysMessage)
{
    TfEdPurchase *p = open("PD-1-0001");
    ASSERT_NE(p, nullptr);
    p->cdsDetail->First();   // A-1001
    struct TCase {
        int panel, position;
        const char *form;   // the class opened, or the FormID the registry has no screen for
        QStringList filter, restrict;
    } cases[] = {
        {0, 0, "TfEdContragent", {"c.Id|=|2|"}, {}},
        {0,
         1,
         "TfBrContragentRecord",
         {"dv_ContragentEntry.Opened|=|1|"},
         {"dv_ContragentEntry.Contragent_ID|=|2|AND", "dv_ContragentEntry.Gen_PostingType|=|0|"}},
        {0, 3, "TfBrSalesHistory", {}, {}},   // "История" (position 3) has the Tag 2
        {0, 2, "3730", {}, {}},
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
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + std::to_string(c.panel) + "/" + std::to_string(c.position));
        const bool message = QString::fromLatin1(c.form).at(0).isDigit();
        // Screens the registry lacks here.
        if (message) ui.ExpectMessage(mrOk, QStringLiteral("регистриран екран с номер ") + QString::fromLatin1(c.form));
        ClickPanelItem(p, c.panel, c.position);
        TfBase *opened = FindOpenScreen<TfBase>();
        ASSERT_NE(opened, nullptr);
        if (message) {
            EXPECT_EQ(opened, p);
            EXPECT_EQ(ui.PendingExpectations(), 0);
            continue;
        }
        EXPECT_EQ(opened->ClassName(), QString::fromLatin1(c.form));
        if (!c.filter.isEmpty()) EXPECT_EQ(FilterRowTexts(opened->pblFilter), c.filter);
        if (!c.restrict.isEmpty()) EXPECT_EQ(FilterRowTexts(opened->pblRestrictFilter), c.restrict);
        // The contragent card shows the document's vendor, and only it.
        if (c.panel == 0 && c.position == 0) {
            ASSERT_TRUE(opened->cdsMaster->Active());
            EXPECT_EQ(opened->cdsMaster->RecordCount(), 1);
            EXPECT_EQ(opened->cdsMaster->FieldByName(QStringLiteral("Code"))->AsString(), "K-0002");
        }
        // The stock by store shows the item's stores only.
        if (c.panel == 1 && c.position == 2) {
            ASSERT_TRUE(opened->cdsMaster->Active());
            EXPECT_GT(opened->cdsMaster->RecordCount(), 0);
            for (opened->cdsMaster->First(); !opened->cdsMaster->Eof(); opened->cdsMaster->Next())
                EXPECT_EQ(opened->cdsMaster->FieldByName(QStringLiteral("fItem_Id"))->AsString(), "A-1001");
        }
        FreeComponentNow(opened);
        Application()->ProcessMessages();
    }
    // The purchase prices (710): the demo sellers may not see them, and the registry of rights says so.
    ui.ExpectMessage(mrOk, QStringLiteral("екран 710"));
    ClickPanelItem(p, 1, 4);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    if (TfBase *refused = FindOpenScreen<TfBase>(); refused != p) {
        // The refused list is made before the rights are read; it is not shown and goes with the test's screens.
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->ClassName(), "TfEdPrices");
        EXPECT_FALSE(refused->Visible());
        FreeComponentNow(refused);
        Application()->ProcessMessages();
    }
    // The article map of the line menu opens the item's card as F11 does.
    p->acShowArticleMap->Execute();
    TfBase *card = FindOpenScreen<TfBase>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->ClassName(), "TfEdArticle");
    FreeComponentNow(card);
    Application()->ProcessMessages();
    // A-2001 has no reusable group: the message says so and nothing opens.
    p->cdsDetail->Next();
    ui.ExpectMessage(mrOk, QStringLiteral("заменими"));
    ClickPanelItem(p, 1, 3);
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(FindOpenScreen<TfBase>(), p);
    EXPECT_TRUE(ui.Failures().isEmpty());
}

// A purchase invoice of K-0002 posted through the server's PostPurchase leaves the invoices being written and becomes
// the vendor's payable: the panel's figures stay what they were while it was being written, and the panel's entry
// list (380) shows it beside the vendor's other open purchase entries with what is left of it.
TEST_F(PurchPanelTest, APostedInvoiceStaysInTheVendorsFiguresAndShowsInTheEntryList)
{
    TFixedClock day(EncodeDate(2024, 7, 1) + EncodeTime(10, 0, 0, 0));
    // 10 x A-1001 at 7.35, 20 % VAT: 73.50 + 14.70 = 88.20, dated 14 June, due 25 June.
    TTestClient admin(server->Port());
    ASSERT_EQ(admin.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
    ASSERT_EQ(admin.S().ExecuteSQLScript(QStringLiteral(
                  "INSERT INTO D_PurchHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentNo, DocumentDate, "
                  "DueDate, Contragent_Id, VendorInvoiceNo, PayMethod_Id, Currency_Id, CurrencyFactor, "
                  "GenBusPostGroup_Id, TotalValue, VatValue, TotalVat, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
                  "C_User_Id) VALUES ('PD-T-9', '1', 2, '1', 'ДП00000961', '20240614', '20240625', '2', '0000004861', "
                  "'БАНКА', 'BGN', 1, 'ВЪТР', 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 'SYSADMIN');"
                  "INSERT INTO D_PurchaseLine (Id, Comp_Id, Master_Id, Line_No, DocumentType, Type, Code, Description, "
                  "Quantity, Quantity_Base, DirectUnitCost_ACY, UnitCost_ACY, UnitCost_LCY, TotalPrice, VATPercent, "
                  "TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, "
                  "GenProdPostGroup_Id, Currency_Id) VALUES ('PL-T-9', '1', 'PD-T-9', 1, 2, 1, 'A-1001', 'Цимент', "
                  "10, 10, 7.35, 7.35, 7.35, 73.50, 20, 73.50, 73.50, 14.70, 88.20, 73.50, 14.70, 88.20, 'СТОКИ', "
                  "'BGN');")),
              0);
    TfEdPurchase *p = open("PD-1-0001");
    ASSERT_NE(p, nullptr);
    // Being written: 1840.00 of open entries, 1185.12 of PD-1-0001 and 88.20 of PD-T-9; all but PD-1-0001 (due
    // 12 July) overdue. 50000.00 - 3113.32 of credit left.
    const QStringList writing{QStringLiteral("46886.68"), QStringLiteral("1928.20")};
    p->GetPanelDetailsMaster();
    EXPECT_EQ((QStringList{PanelItem(p, 0, 1), PanelItem(p, 0, 2)}), writing);

    Variant created;
    ASSERT_EQ(admin.S().PostPurchase(QStringLiteral("PD-T-9"), created), 1);
    const QString invoice = VarToStr(created.Elements().value(0));
    ASSERT_FALSE(invoice.isEmpty());
    ASSERT_EQ(VarToStr(admin.Value(QStringLiteral("SELECT count(*) FROM D_PurchHeader WHERE Id = 'PD-T-9'"))), "0");
    p->GetPanelDetailsMaster();
    EXPECT_EQ((QStringList{PanelItem(p, 0, 1), PanelItem(p, 0, 2)}), writing);
    EXPECT_DOUBLE_EQ(CreditLimit(p), 46886.68);

    // The entry list of the panel: the vendor's open purchase entries, the posted invoice's among them.
    ClickPanelItem(p, 0, 1);
    auto *entries = FindOpenScreen<TfBase>();
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(entries->ClassName(), "TfBrContragentRecord");
    ASSERT_TRUE(entries->cdsMaster->Active());
    QStringList rows;
    for (entries->cdsMaster->First(); !entries->cdsMaster->Eof(); entries->cdsMaster->Next())
        rows << entries->cdsMaster->FieldByName(QStringLiteral("Document_Id"))->AsString() + u' ' +
                FormatFloat(QStringLiteral("0.00"),
                            entries->cdsMaster->FieldByName(QStringLiteral("Remaining"))->AsFloat());
    QStringList expected{QStringLiteral("PI-2024-0021 -1200.00"), QStringLiteral("PI-2024-0027 -640.00"),
                         invoice + QStringLiteral(" -88.20")};
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows, expected) << rows.join(u'\n').toStdString();
    FreeComponentNow(entries);
    Application()->ProcessMessages();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(PurchPanelTest, TheSavedAndReloadedDocumentShowsTheServersTotals)
{
    TfEdPurchase *p = open("PD-1-0001");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->cdsDetail->Locate(QStringLiteral("Code"), Variant(QStringLiteral("A-2001"))));
    // 10 instead of 6, priced again at the vendor's 41.50: 735.00 + 415.00 net, 20 % VAT.
    p->cdsDetail->Edit();
    p->cdsDetail->FieldByName("Quantity")->SetAsFloat(10);
    p->cdsDetail->Post();
    p->acSave->Execute();
    ASSERT_TRUE(p->pblSuccessSave);
    FreeComponentNow(p);
    Application()->ProcessMessages();

    p = open("PD-1-0001");
    ASSERT_NE(p, nullptr);
    for (const auto &[field, total] : {std::pair{"TotalValue", 1150.0}, std::pair{"TotalVat", 1380.0},
                                       std::pair{"TotalValue_LCY", 1150.0}, std::pair{"TotalVAT_LCY", 1380.0}})
        EXPECT_DOUBLE_EQ(p->cdsMaster->FieldByName(QString::fromLatin1(field))->AsFloat(), total) << field;
    // The vendor's payables follow the saved invoice: 1840.00 of entries and 1380.00 being written.
    Variant due;
    ASSERT_EQ(DM->GetServerMethods()->GetContragentPurchDue(QStringLiteral("2"), 0, QStringLiteral("20240701"), due),
              0);
    EXPECT_EQ(VarToStr(due.Elements().value(2)), "3220");
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace PurchPanelTestUnit
