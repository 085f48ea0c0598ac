// The sale order line selection (10552) and the shipment suggestion (10553) against a server: the selection works
// each line's quantity out by the operation (items sharing what is free or in stock in row order), drops the lines
// that get nothing and hands back the marked lines with a quantity as copies of the opener's template; the
// suggestion is made on the server, shares the free stock over its rows, and makes one saved ship-and-invoice
// buffer per customer whose rows have a quantity to ship above zero (a fraction counts), closed rows left out.
#include "sales/orders/uBrSelectJobEntry.h"
#include "sales/orders/uBrSelectSaleOrder.h"
#include "sales/orders/uEdSaleOrdShipSuggestion.h"
#include "sales/orders/uEdSaleOrderBufer.h"
#include "sales/documents/uEdSaleOrder.h"

#include "appserver/db/Database.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/uSelectOptions.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include "testkit/OracleRun.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QSet>

#include <gtest/gtest.h>

namespace OrderSelectionTestUnit {

using Sel = TfBrSelectSaleOrder;

TEST(SaleOrderLineSelection, EachModeProposesItsQuantity)
{
    // Ordered 20, shipped 8, rejected 2, invoiced 5: open 10, shipped and not invoiced 3.
    const Sel::TLine item{1, 20, 8, 2, 5}, service{2, 20, 8, 2, 5}, overShipped{1, 10, 12, 0, 0};
    const struct {
        int mode;
        Sel::TLine line;
        double free, stock, expected;
    } cases[] = {
        {Sel::cmShipAll, item, 0, 0, 10},
        {Sel::cmShipAll, service, 0, 0, 0},
        {Sel::cmReturn, item, 0, 0, 3},
        {Sel::cmReturn, service, 0, 0, 0},
        {Sel::cmReject, item, 0, 0, 10},
        {Sel::cmReject, service, 0, 0, 10},
        {Sel::cmInvoice, item, 0, 0, 3},
        {Sel::cmInvoice, service, 0, 0, 13},
        {Sel::cmShipStock, item, 100, 4, 4},
        {Sel::cmShipStock, item, 0, 40, 10},
        {Sel::cmShipFree, item, 6, 100, 6},
        {Sel::cmShipFree, service, 6, 100, 0},
        {Sel::cmShipAll, overShipped, 0, 0, 0},
        {Sel::cmShipFree, overShipped, 5, 5, -2},
        {4, item, 0, 0, 10},   // an unknown mode counts as a rejection
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Sel::Proposed(c.mode, c.line, c.free, c.stock), c.expected)
            << "mode " << c.mode << " type " << c.line.Type;
}

// Against the oracle (sales/documents/tests/oracle/sale_oracle.py, decimal arithmetic written apart from this code):
// lines of every kind with what is ordered, shipped, rejected and invoiced, and what is free and in stock, by every
// mode: the proposed quantity is the oracle's to the thousandth.
TEST(SaleOrderLineSelection, EveryCaseOfTheOracleProposesItsQuantity)
{
    QString why;
    const QJsonDocument table =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("selection-quantities.json")}, 0, &why);
    ASSERT_TRUE(table.isArray()) << why.toStdString();
    QSet<int> modes;
    int i = 0;
    for (const QJsonValue &v : table.array()) {
        const QJsonObject c = v.toObject();
        const auto n = [&c](const char *key) { return c.value(QLatin1String(key)).toDouble(); };
        const Sel::TLine line{c.value(QStringLiteral("type")).toInt(), n("ordered"), n("shipped"), n("rejected"),
                              n("invoiced")};
        const int mode = c.value(QStringLiteral("mode")).toInt();
        modes.insert(mode);
        EXPECT_EQ(qRound64(Sel::Proposed(mode, line, n("free"), n("stock")) * 1000), qRound64(n("proposed") * 1000))
            << "case " << i << " mode " << mode << " type " << line.Type;
        ++i;
    }
    EXPECT_EQ(modes.size(), 7);
}

// Against the oracle: the suggestion's rows with their proposals and each item's free quantity; shared over the rows
// in their order, every row's quantity to ship is the oracle's to the thousandth.
TEST(SaleOrderShipSuggestion, EveryCaseOfTheOracleSharesTheFreeStockAlike)
{
    QString why;
    const QJsonDocument table =
        testkit::RunOracle(QStringLiteral(CORVAN_SOURCE_DIR "/sales/documents/tests/oracle/sale_oracle.py"),
                           {QStringLiteral("suggestion-shares.json")}, 0, &why);
    ASSERT_TRUE(table.isArray()) << why.toStdString();
    int i = 0, grown = 0;
    for (const QJsonValue &v : table.array()) {
        const QJsonObject c = v.toObject();
        QHash<QString, double> free;
        const QJsonObject f = c.value(QStringLiteral("free")).toObject();
        for (auto it = f.begin(); it != f.end(); ++it) free.insert(it.key(), it.value().toDouble());
        QList<TSuggestionRow> rows;
        const QJsonArray given = c.value(QStringLiteral("rows")).toArray();
        for (const QJsonValue &r : given) {
            const QJsonObject o = r.toObject();
            rows.append({o.value(QStringLiteral("item")).toString(), o.value(QStringLiteral("ordered")).toDouble(),
                         o.value(QStringLiteral("shipped")).toDouble(),
                         o.value(QStringLiteral("proposed")).toDouble()});
        }
        ShareFreeStock(rows, free);
        for (int n = 0; n < rows.size(); ++n) {
            const QJsonObject o = given[n].toObject();
            const double after = o.value(QStringLiteral("after")).toDouble();
            if (after != o.value(QStringLiteral("proposed")).toDouble()) ++grown;
            EXPECT_EQ(qRound64(rows[n].QtyToShip * 1000), qRound64(after * 1000)) << "case " << i << " row " << n;
        }
        ++i;
    }
    EXPECT_GT(grown, 100);
}

class OrderSelectionTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("order-selection"));
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
    }
    void TearDown() override
    {
        FreeScreens();
        ScreenServerTest::TearDown();
    }
    QStringList stored(const QString &select)
    {
        Database db;
        db.Open(server->DbPath());
        QStringList out;
        for (const auto &row : db.Query(select).rows) {
            QStringList cells;
            for (const Variant &v : row) cells << VarToStr(v);
            out << cells.join(u'|');
        }
        return out;
    }
    // The selection over one order's lines, with the template [Id, CalculatedQTY].
    TfBrSelectSaleOrder *openSelection(const char *order)
    {
        selection = TSelectionList();
        TRecordLine pattern;
        TFieldSet id, qty;
        id.FieldName = QStringLiteral("Id");
        qty.FieldName = QStringLiteral("CalculatedQTY");
        pattern << id << qty;
        selection << pattern;
        RequestForm(
            10552, {so_SelectMulty},
            FilterRows().Where(QStringLiteral("D_SaleLine.Master_Id"), QStringLiteral("="), QString::fromLatin1(order)),
            Variant::Null(), Variant::Null(), &selection);
        auto *s = FindOpenScreen<TfBrSelectSaleOrder>();
        EXPECT_NE(s, nullptr);
        if (s) s->pblSelectWithoutClose = true;
        return s;
    }
    static QStringList rowsOf(TfBrSelectSaleOrder *s)
    {
        QStringList out;
        for (s->cdsMaster->First(); !s->cdsMaster->Eof(); s->cdsMaster->Next())
            out << s->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString() + "=" +
                    s->cdsMaster->FieldByName(QStringLiteral("CalculatedQTY"))->AsString() + "/" +
                    s->cdsMaster->FieldByName(QStringLiteral("Marked"))->AsString();
        return out;
    }
    static QStringList handed(TfBrSelectSaleOrder *s)
    {
        QStringList out;
        for (const TRecordLine &l : s->pblSelectedRecords)
            out << VarToStr(l.value(0).FieldValue) + "=" + VarToStr(l.value(1).FieldValue);
        return out;
    }
    TSelectionList selection;
};

TEST_F(OrderSelectionTest, TheSelectionWorksTheQuantitiesOutDropsEmptyLinesAndHandsBackTheMarkedOnes)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    // The order ПР00000183: cement 20 ordered, 5 shipped; glue 10; transport 1 (a service line).
    TfBrSelectSaleOrder *s = openSelection("SO-1-0001");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->cdsMaster->RecordCount(), 3);
    s->CalculateQTY(Sel::cmShipAll);
    EXPECT_EQ(rowsOf(s), (QStringList{"SOL-1-0001=15/1", "SOL-1-0002=10/1"}));
    // One line unmarked: the other is handed back.
    s->cdsMaster->First();
    s->cdsMaster->Edit();
    s->cdsMaster->FieldByName(QStringLiteral("Marked"))->SetAsInteger(0);
    s->cdsMaster->Post();
    ASSERT_TRUE(s->FillSelectedRecords());
    EXPECT_EQ(handed(s), QStringList{"SOL-1-0002=10"});
    // The dropped transport line does not come back with another mode.
    s->CalculateQTY(Sel::cmInvoice);
    EXPECT_EQ(rowsOf(s), QStringList{"SOL-1-0001=5/1"});
    s->Close();
    Application()->ProcessMessages();

    // Invoicing from the start keeps the transport line with what is not invoiced of it.
    s = openSelection("SO-1-0001");
    ASSERT_NE(s, nullptr);
    s->acInvoiceQTY->Execute();
    EXPECT_EQ(rowsOf(s), (QStringList{"SOL-1-0001=5/1", "SOL-1-0003=1/1"}));
    s->acInverseMark->Execute();
    s->acMarkAll->Execute();
    ASSERT_TRUE(s->FillSelectedRecords());
    EXPECT_EQ(handed(s), (QStringList{"SOL-1-0001=5", "SOL-1-0003=1"}));
    s->Close();
    Application()->ProcessMessages();

    // Shipping asks which quantities; a cancelled choice ships what is ordered. Nothing marked hands back nothing.
    s = openSelection("SO-1-0001");
    ASSERT_NE(s, nullptr);
    ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrCancel); });
    s->acShipQTY->Execute();
    EXPECT_EQ(rowsOf(s), (QStringList{"SOL-1-0001=15/1", "SOL-1-0002=10/1"}));
    s->acUnMarkAll->Execute();
    ASSERT_TRUE(s->FillSelectedRecords());
    EXPECT_TRUE(s->pblSelectedRecords.isEmpty());
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
}

TEST_F(OrderSelectionTest, TheSuggestionMakesOneSavedShipAndInvoiceBufferPerCustomer)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    RequestForm(10553, {so_Normal});
    auto *g = FindOpenScreen<TfEdSaleOrdShipSuggestion>();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->CheckDataModification(false, false, true));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    g->acGenerateSuggestion->Execute();
    // Company 1's open item lines: the cement's 15 and the glue's 10 of ПР00000183, the glue of ПР00000184.
    QStringList rows;
    for (g->cdsMaster->First(); !g->cdsMaster->Eof(); g->cdsMaster->Next())
        rows << g->cdsMaster->FieldByName(QStringLiteral("SaleLine_Id"))->AsString() + "=" +
                g->cdsMaster->FieldByName(QStringLiteral("QtyToShip"))->AsString();
    EXPECT_EQ(rows, (QStringList{"SOL-1-0001=15", "SOL-1-0002=10", "SOL-1-0004=10"}));
    const QStringList customers = g->CustomersToShip();
    ASSERT_EQ(customers.size(), 2);
    // The second customer's only row: half a unit still brings its customer in (a number, not its whole part);
    // the glue of the first order closed.
    ASSERT_TRUE(g->cdsMaster->Locate(QStringLiteral("SaleLine_Id"), Variant(QStringLiteral("SOL-1-0004")), {}));
    g->cdsMaster->Edit();
    g->cdsMaster->FieldByName(QStringLiteral("QtyToShip"))->SetAsFloat(0.5);
    g->cdsMaster->Post();
    ASSERT_TRUE(g->cdsMaster->Locate(QStringLiteral("SaleLine_Id"), Variant(QStringLiteral("SOL-1-0002")), {}));
    g->cdsMaster->Edit();
    g->cdsMaster->FieldByName(QStringLiteral("Closed"))->SetAsInteger(1);
    g->cdsMaster->Post();
    EXPECT_EQ(g->CustomersToShip(), customers);

    ui.ExpectMessage(mrYes, QStringLiteral("буфер"));
    ui.ExpectMessage(mrNo);   // no printing
    ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrOk); });
    ui.ExpectMessage(mrNo, QStringLiteral("осчетоводите"));
    ui.ExpectMessage(mrNo, QStringLiteral("осчетоводите"));
    ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
    g->acMakeOrderBufer->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    ASSERT_EQ(g->MadeBuffers.size(), 2);
    for (const QString &b : g->MadeBuffers) EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(
        stored(QStringLiteral("SELECT h.Operation, c.Code, l.OrderLine_Id, l.Code, printf('%.1f', l.Quantity), "
                              "printf('%.2f', l.UnitPrice), printf('%.2f', l.TotalValue), printf('%.2f', h.TotalValue) "
                              "FROM D_SaleOrderBufHeader h JOIN D_SaleOrderBufLine l ON l.Master_Id = h.Id "
                              "JOIN N_Contragent c ON c.Id = h.Contragent_Id WHERE h.Id IN ('%1', '%2') "
                              "ORDER BY l.OrderLine_Id")
                   .arg(g->MadeBuffers.value(0), g->MadeBuffers.value(1))),
        // Priced as their order lines: 15 x 9.60 and 0.5 x 14.90, the buffers' totals following.
        (QStringList{"4|" + customers[0] + "|SOL-1-0001|A-1001|15.0|9.60|144.00|144.00",
                     "4|" + customers[1] + "|SOL-1-0004|A-1003|0.5|14.90|7.45|7.45"}));
    // Each buffer takes the chosen sub-type and its order's payment method.
    EXPECT_EQ(stored(QStringLiteral("SELECT h.DocSubType_Id = s.Id, h.PayMethod_Id = o.PayMethod_Id FROM "
                                    "D_SaleOrderBufHeader h JOIN N_SubDocument s ON s.Comp_Id = h.Comp_Id AND "
                                    "s.Code = '101' AND s.SaleOrPurchase = 0 JOIN D_SaleOrderBufLine l ON "
                                    "l.Master_Id = h.Id JOIN D_SaleLine ol ON ol.Id = l.OrderLine_Id JOIN D_SaleHeader "
                                    "o ON o.Id = ol.Master_Id WHERE h.Id IN ('%1', '%2') ORDER BY h.Id")
                         .arg(g->MadeBuffers.value(0), g->MadeBuffers.value(1))),
              (QStringList{"1|1", "1|1"}));
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
}

TEST_F(OrderSelectionTest, TheOrderCardHandsAShipmentToTheBufferByTheCompanysTemplate)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    RequestForm(
        10171, {so_Normal},
        FilterRows().Where(QStringLiteral("D_SaleHeader.Id"), QStringLiteral("="), QStringLiteral("SO-1-0001")));
    auto *order = FindOpenScreen<TfEdSaleOrder>();
    ASSERT_NE(order, nullptr);
    // The ordered quantities (the third option).
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = dynamic_cast<TfSelectOption *>(f);
            ASSERT_NE(d, nullptr);
            d->rgOptions->SetItemIndex(2);
            f->SetModalResult(1);
        },
        QStringLiteral("TfSelectOption"));
    order->acShipment->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    auto *buffer = FindOpenScreen<TfEdSaleOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(FindOpenScreen<TfEdSaleOrder>(), nullptr);
    EXPECT_EQ(buffer->Operation(), 0);
    EXPECT_EQ(buffer->cdsMaster->FieldByName(QStringLiteral("Order_Id"))->AsString(), "SO-1-0001");
    EXPECT_EQ(buffer->cdsMaster->FieldByName(QStringLiteral("Contragent_Id"))->AsString(), "1");
    // Only the lines the operation takes something of: the order's third line (nothing left to ship) stays out.
    QStringList lines;
    for (buffer->cdsDetail->First(); !buffer->cdsDetail->Eof(); buffer->cdsDetail->Next())
        lines << buffer->cdsDetail->FieldByName(QStringLiteral("OrderLine_Id"))->AsString() + "=" +
                buffer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsString();
    EXPECT_EQ(lines, (QStringList{"SOL-1-0001=15", "SOL-1-0002=10"}));
    // Saved and posted by its operation: the order has shipped what the buffer held.
    buffer->acSave->Execute();
    ASSERT_TRUE(buffer->pblSuccessSave);
    ui.ExpectMessage(mrYes);
    // The buffer made from the order is numbered from the buffers' series (after the demo's six), and the card says
    // what its posting made.
    ui.ExpectMessage(mrOk, QStringLiteral("Документ БФ00000007 е осчетоводен: експедиционна бележка № ЕБ00000001."));
    buffer->acPostDocument->Execute();
    EXPECT_EQ(stored(QStringLiteral("SELECT Id, printf('%.0f', ShippedQty) FROM D_SaleLine WHERE Master_Id = "
                                    "'SO-1-0001' ORDER BY Line_No")),
              (QStringList{"SOL-1-0001|20", "SOL-1-0002|10", "SOL-1-0003|0"}));
    EXPECT_EQ(stored(QStringLiteral("SELECT SourceDocumentNo, OrderNo FROM D_ShipmentHeader WHERE DocumentNo = "
                                    "'ЕБ00000001' AND Comp_Id = '1'")),
              (QStringList{"БФ00000007|ПР00000183"}));
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
}

TEST_F(OrderSelectionTest, TheJobEntrySelectionHandsBackTheTickedEntriesByPositionAndNothingOnFailure)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    // The sale invoice's template: the line fields the answer's positions land in.
    TRecordLine pattern;
    for (const char *name : {"JobEntry_Id", "Type", "Code", "Description", "Measure_Id", "PriceIncludingVat",
                             "Quantity", "UnitPrice", "UnitCost_LCY", "LineDiscount", "VATPercent",
                             "VATProdPostGroup_Id", "InventoryPostGroup_Id", "GenProdPostGroup_Id"}) {
        TFieldSet fs;
        fs.FieldName = QString::fromLatin1(name);
        pattern << fs;
    }
    selection = TSelectionList();
    selection << pattern;
    RequestForm(
        2640, {so_SelectMulty},
        FilterRows().Where(QStringLiteral("G_LJobEntry.Contragent_Id"), QStringLiteral("="), QStringLiteral("1")),
        Variant::Null(), Variant::Null(), &selection);
    auto *s = FindOpenScreen<TfBrSelectJobEntry>();
    ASSERT_NE(s, nullptr);
    s->pblSelectWithoutClose = true;
    EXPECT_TRUE(s->CheckDataModification(true, false, false));
    EXPECT_FALSE(s->CheckDataModification(false, true, true));
    // Company 1's posted entries of the customer that are not invoiced (the third is not posted).
    QStringList ids;
    for (s->cdsMaster->First(); !s->cdsMaster->Eof(); s->cdsMaster->Next())
        ids << s->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    EXPECT_EQ(ids, (QStringList{"JE-1-1", "JE-1-2"}));
    ASSERT_TRUE(s->cdsMaster->Locate(QStringLiteral("Id"), Variant(QStringLiteral("JE-1-2")), {}));
    s->cdsMaster->Edit();
    s->cdsMaster->FieldByName(QStringLiteral("Marked"))->SetAsInteger(1);
    s->cdsMaster->Post();
    ASSERT_TRUE(s->FillSelectedJobEntries());
    ASSERT_EQ(s->pblSelectedRecords.size(), 1);
    QStringList values;
    for (const TFieldSet &fs : s->pblSelectedRecords.first()) values << fs.FieldName + "=" + VarToStr(fs.FieldValue);
    EXPECT_EQ(values.mid(0, 11),
              (QStringList{"JobEntry_Id=JE-1-2", "Type=6", "Code=2", "Description=Изготвяне на проект", "Measure_Id=ч",
                           "PriceIncludingVat=0", "Quantity=8", "UnitPrice=30", "UnitCost_LCY=12", "LineDiscount=0",
                           "VATPercent=20"}));
    // Inverted: the other entry only.
    s->acMarkInverse->Execute();
    ASSERT_TRUE(s->FillSelectedJobEntries());
    ASSERT_EQ(s->pblSelectedRecords.size(), 1);
    EXPECT_EQ(VarToStr(s->pblSelectedRecords.first().value(0).FieldValue), "JE-1-1");
    // A failure while filling hands nothing over, is said, and the list stays open.
    s->cdsMaster->Close();
    EXPECT_FALSE(s->FillSelectedJobEntries());
    ui.ExpectMessage(mrOk, QStringLiteral("Операцията"));
    s->pblSelectWithoutClose = false;
    s->acSelect->Execute();
    EXPECT_EQ(ui.PendingExpectations(), 0);
    EXPECT_EQ(FindOpenScreen<TfBrSelectJobEntry>(), s);
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
}

TEST_F(OrderSelectionTest, TheBufferTakesTheLinesChosenInTheSelectionOfItsOrder)
{
    login("DEMO", "demo");
    ASSERT_FALSE(HasFatalFailure());
    RequestForm(
        10551, {so_Normal},
        FilterRows().Where(QStringLiteral("D_SaleOrderBufHeader.Id"), QStringLiteral("="), QStringLiteral("BUF-1-0")));
    auto *buffer = FindOpenScreen<TfEdSaleOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    const int before = buffer->cdsDetail->RecordCount();
    buffer->acSelectOrderLines->Execute();
    auto *s = FindOpenScreen<TfBrSelectSaleOrder>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cdsMaster->RecordCount(), 3);   // the lines of ПР00000183
    s->CalculateQTY(Sel::cmReject);
    s->cdsMaster->First();
    s->cdsMaster->Edit();
    s->cdsMaster->FieldByName(QStringLiteral("Marked"))->SetAsInteger(0);
    s->cdsMaster->Post();
    s->acSelect->Execute();
    Application()->ProcessMessages();
    EXPECT_EQ(FindOpenScreen<TfBrSelectSaleOrder>(), nullptr);
    ASSERT_EQ(buffer->cdsDetail->RecordCount(), before + 2);
    QStringList added;
    buffer->cdsDetail->Last();
    for (int i = 0; i < 2; ++i, buffer->cdsDetail->Prior())
        added.prepend(buffer->cdsDetail->FieldByName(QStringLiteral("OrderLine_Id"))->AsString() + "|" +
                      buffer->cdsDetail->FieldByName(QStringLiteral("Code"))->AsString() + "|" +
                      buffer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsString());
    EXPECT_EQ(added, (QStringList{"SOL-1-0002|A-1003|10", "SOL-1-0003|703|1"}));
    EXPECT_TRUE(ui.Failures().isEmpty()) << ui.Failures().join('|').toStdString();
}

}   // namespace OrderSelectionTestUnit
