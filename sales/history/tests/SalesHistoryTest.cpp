// The sales history (2060) against the real application server: opened with the contragent's id, code and name as
// default values it shows the server's counts at once and the name in its combo; with the id only the counts and an
// empty combo; with nothing zeros. A click on a kind lists the lines of that kind's documents filtered on the
// contragent, the document's number and date first and only on its first line; a kind whose tables the demo lacks
// leaves the grid empty and is logged. Another contragent chosen through the contragent lookup refreshes the counts
// and empties the grid.
#include "sales/history/uBrSalesHistory.h"

#include "nomenclatures/contragents/uBrContragentList.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/InspectorBar.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"
#include "testkit/Screens.h"

#include <QtCore/QRegularExpression>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SalesHistoryTestUnit {

namespace {

class SalesHistoryTest : public ScreenServerTest {
protected:
    void SetUp() override { SetUpScreens(QStringLiteral("sales-history")); }
    void TearDown() override
    {
        FreeScreens();
        peek.reset();
        ScreenServerTest::TearDown();
    }
    // The history opened as the sale screens open it: the contragent's id, code and name by position.
    TfBrSalesHistory *open(const QStringList &values)
    {
        if (!loggedIn) login();
        if (HasFatalFailure()) return nullptr;
        loggedIn = true;
        TDefaultValues defaults;
        const char *names[] = {"Contragent_Id", "N_Contragent_Code", "N_Contragent_Name"};
        for (int i = 0; i < values.size(); ++i) defaults.append({QString::fromLatin1(names[i]), Variant(values[i])});
        TSelectionList none;
        EXPECT_EQ(RequestForm(2060, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(), &none, defaults),
                  0);
        return FindOpenScreen<TfBrSalesHistory>();
    }
    static QList<int> counts(TfBrSalesHistory *h)
    {
        QList<int> out;
        TInspectorPanel *p = h->ibFloat->Panels(0);
        for (int i = 0; i < p->ItemCount(); ++i) out << p->Items(i)->IntValue();
        return out;
    }
    static int sum(const QList<int> &values, int from, int to)
    {
        int s = 0;
        for (int i = from; i <= to; ++i) s += values[i];
        return s;
    }
    static void click(TfBrSalesHistory *h, int kind) { h->ibFloat->ItemClick(h->ibFloat->Panels(0)->Items(kind)); }
    // The grid's texts of a column, row by row, as the grid shows them.
    static QStringList shown(TfBrSalesHistory *h, const char *field)
    {
        QStringList out;
        TDataSet *d = h->cdsMaster;
        TField *f = d->FieldByName(QString::fromLatin1(field));
        for (int r = 0; r < d->DisplayRecordCount(); ++r) out << d->DisplayText(r, f);
        return out;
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
    bool loggedIn = false;
};

}   // namespace

TEST_F(SalesHistoryTest, OpenedWithTheContragentItCountsItsDocumentsAndListsAKindGroupedByDocument)
{
    TfBrSalesHistory *h = open({QStringLiteral("1"), QStringLiteral("K-0001"), QStringLiteral("Балкан Логистик ООД")});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->ContragentId(), "1");
    EXPECT_EQ(h->ContragentNo(), "K-0001");
    EXPECT_EQ(h->cbContragentId->Text(), "Балкан Логистик ООД");
    EXPECT_TRUE(h->pblDefaultValues.isEmpty());
    EXPECT_FALSE(h->dbgMaster->TitleButtons());
    // The sixteen kinds with their captions; the contragent's offer, its document being written, its open order, its
    // five posted sales (ФГ-0000000901 to 903, 905 and 906) and its posted credit memo (ФК-0000000905).
    TInspectorPanel *panel = h->ibFloat->Panels(0);
    ASSERT_EQ(panel->ItemCount(), 16);
    EXPECT_EQ(panel->Items(0)->Caption(), "Оферти продажба");
    EXPECT_EQ(panel->Items(11)->Caption(), "Осч. КИ Доставкаа");
    EXPECT_EQ(panel->Items(15)->Caption(), "Осч. Сервизни поръчки");
    const QList<int> c = counts(h);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[2], 1);
    EXPECT_EQ(sum(c, 0, 7), 3);
    EXPECT_EQ(c[8], 5);
    EXPECT_EQ(c[10], 1);
    EXPECT_EQ(sum(c, 9, 15), 1);
    EXPECT_FALSE(h->cdsMaster->Active() && h->cdsMaster->RecordCount() > 0);

    // The kind of the document being written lists its lines under the header's document type.
    int written = -1;
    for (int k = 0; k < 8; k += 2)
        if (c[k] == 1) written = k;
    ASSERT_GE(written, 0);
    click(h, written);
    EXPECT_EQ(h->UsedCDSIndex(), written + 2);
    ASSERT_TRUE(h->cdsMaster->Active());
    EXPECT_EQ(h->cdsMaster->RecordCount(),
              stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).toInt());
    EXPECT_EQ(shown(h, "DocumentNo").join(u','), "ПД00000001,");

    // The posted sales: every line of the contragent's posted invoices, the number and date first and once per
    // document.
    click(h, 8);
    EXPECT_EQ(h->UsedFormId(), 2060);
    EXPECT_EQ(h->UsedCDSIndex(), 10);
    ASSERT_TRUE(h->cdsMaster->Active());
    const QString lines = stored(
        QStringLiteral("SELECT count(*) FROM D_SaleInvoiceLine l JOIN D_SaleInvoiceHeader h ON h.Id = l.Master_Id "
                       "WHERE h.Comp_Id = '1' AND h.Contragent_Id = '1'"));
    ASSERT_GT(lines.toInt(), 3);
    EXPECT_EQ(h->cdsMaster->RecordCount(), lines.toInt());
    EXPECT_EQ(h->cdsMaster->Fields()[0]->FieldName(), "DocumentNo");
    EXPECT_EQ(h->cdsMaster->Fields()[1]->FieldName(), "DocumentDate");
    EXPECT_EQ(h->dbgMaster->Columns().value(0).FieldName, "DocumentNo");
    EXPECT_EQ(h->cdsMaster->IndexName(), "Idx");
    const QStringList numbers = shown(h, "DocumentNo"), dates = shown(h, "DocumentDate");
    QStringList documents;
    for (int r = 0; r < numbers.size(); ++r) {
        EXPECT_EQ(numbers[r].isEmpty(), dates[r].isEmpty()) << r;
        if (!numbers[r].isEmpty()) documents << numbers[r];
    }
    EXPECT_EQ(documents.size(), 5);
    EXPECT_EQ(documents.join(u','),
              stored(QStringLiteral("SELECT group_concat(DocumentNo) FROM (SELECT DocumentNo FROM D_SaleInvoiceHeader "
                                    "WHERE Comp_Id = '1' AND Contragent_Id = '1' ORDER BY DocumentNo)")));
    EXPECT_FALSE(numbers.first().isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4}$")).match(dates.first()).hasMatch())
        << dates.first().toStdString();
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();

    // The service orders: the lines of the customer's orders, nothing logged.
    click(h, 14);
    EXPECT_EQ(h->UsedCDSIndex(), 16);
    EXPECT_EQ(QString::number(h->cdsMaster->Active() ? h->cdsMaster->RecordCount() : 0),
              stored(QStringLiteral("SELECT count(*) FROM D_ServiceOrderLine l JOIN D_ServiceOrderHeader o ON "
                                    "o.Comp_Id = l.Comp_Id AND o.Id = l.Master_Id WHERE o.Comp_Id = '1' AND "
                                    "o.Contragent_Id = '1'")));
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// A sale document being written is counted and listed under its own kind: made a credit memo, it leaves the sales.
TEST_F(SalesHistoryTest, ASaleDocumentIsCountedAndListedUnderItsKind)
{
    login();
    ASSERT_FALSE(HasFatalFailure());
    loggedIn = true;
    stored(QStringLiteral("SELECT 1"));
    ASSERT_EQ(
        peek->S().ExecuteSQLScript(QStringLiteral("UPDATE D_SaleHeader SET DocumentType = 3 WHERE Id = 'SD-1-0001'")),
        0);
    TfBrSalesHistory *h = open({QStringLiteral("1"), QStringLiteral("K-0001"), QStringLiteral("Балкан Логистик ООД")});
    ASSERT_NE(h, nullptr);
    const QList<int> c = counts(h);
    EXPECT_EQ(c[4], 0);
    EXPECT_EQ(c[6], 1);
    click(h, 4);
    EXPECT_EQ(h->cdsMaster->Active() ? h->cdsMaster->RecordCount() : 0, 0);
    click(h, 6);
    ASSERT_TRUE(h->cdsMaster->Active());
    EXPECT_EQ(h->cdsMaster->RecordCount(),
              stored(QStringLiteral("SELECT count(*) FROM D_SaleLine WHERE Master_Id = 'SD-1-0001'")).toInt());
    EXPECT_EQ(shown(h, "DocumentNo").value(0), "ПД00000001");
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(SalesHistoryTest, OpenedWithTheIdOnlyOrWithNothing)
{
    TfBrSalesHistory *h = open({QStringLiteral("1")});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(counts(h)[8], 5);
    EXPECT_EQ(h->cbContragentId->Text(), "");
    h->Close();
    FreeScreens();

    h = open({});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(counts(h), QList<int>(16, 0));
    EXPECT_EQ(h->cbContragentId->Text(), "");
    // A kind clicked before any contragent is chosen asks for the empty id: nothing is listed.
    click(h, 8);
    EXPECT_EQ(h->UsedCDSIndex(), 10);
    ASSERT_TRUE(h->cdsMaster->Active());
    EXPECT_EQ(h->cdsMaster->RecordCount(), 0);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(SalesHistoryTest, AnotherContragentChosenInTheLookupRefreshesTheCountsAndEmptiesTheGrid)
{
    TfBrSalesHistory *h = open({QStringLiteral("1"), QStringLiteral("K-0001"), QStringLiteral("Балкан Логистик ООД")});
    ASSERT_NE(h, nullptr);
    click(h, 8);
    ASSERT_GT(h->cdsMaster->RecordCount(), 0);
    h->cbContragentIdDropDown(h->cbContragentId);
    auto *lookup = FindOpenScreen<TfBrContragentList>();
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(lookup->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("5"))));
    const QString name = lookup->cdsMaster->FieldByName("Name")->AsString();
    const QString code = lookup->cdsMaster->FieldByName("Code")->AsString();
    lookup->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrContragentList>(), nullptr);
    EXPECT_EQ(h->ContragentId(), "5");
    EXPECT_EQ(h->ContragentNo(), code);
    EXPECT_EQ(h->ContragentName(), name);
    EXPECT_EQ(h->cbContragentId->Text(), name);
    EXPECT_FALSE(h->cdsMaster->Active());
    const QList<int> c = counts(h);
    // SD-1-0003, the open purchase order PO-1-0002, and the demo purchase invoices being written PD-1-0002 and
    // PD-1-0003 (purchases of kind 2).
    EXPECT_EQ(sum(c, 0, 7), 4);
    EXPECT_EQ(c[3], 1);
    EXPECT_EQ(c[5], 2);
    EXPECT_EQ(c[8],
              stored(QStringLiteral("SELECT count(*) FROM D_SaleInvoiceHeader WHERE Comp_Id = '1' AND "
                                    "Contragent_Id = '5'"))
                  .toInt());
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

// The purchase kinds read the purchase documents' own lines: the vendor's documents being written and its open order
// list their lines (the local unit price their net unit cost), a kind without documents lists none, and nothing is
// logged.
TEST_F(SalesHistoryTest, ThePurchaseKindsListTheVendorsPurchaseLines)
{
    TfBrSalesHistory *h = open({QStringLiteral("5"), QStringLiteral("K-0005"), QStringLiteral("Балкан Логистик ООД")});
    ASSERT_NE(h, nullptr);
    const QList<int> c = counts(h);
    ASSERT_EQ(c[5], 2);
    struct TCase {
        int kind;
        const char *documents, *prices;
    } cases[] = {{5, "ДП00000002,,ДП00000003,", "9.96,22.88,90.00,34.13"},
                 {3, "ПД00000002", "10.00"},   // the open purchase order PO-1-0002
                 {1, "", ""},
                 {7, "", ""}};
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.kind);
        click(h, k.kind);
        EXPECT_EQ(h->UsedCDSIndex(), k.kind + 2);
        ASSERT_TRUE(h->cdsMaster->Active());
        EXPECT_EQ(shown(h, "DocumentNo").join(u','), QString::fromUtf8(k.documents));
        QStringList prices;
        TDataSet *d = h->cdsMaster;
        for (d->First(); !d->Eof(); d->Next())
            prices << QString::number(d->FieldByName(QStringLiteral("UnitPrice_LCY"))->AsFloat(), 'f', 2);
        prices.sort();
        QStringList expected = QString::fromUtf8(k.prices).split(u',', Qt::SkipEmptyParts);
        expected.sort();
        EXPECT_EQ(prices, expected);
    }
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace SalesHistoryTestUnit
