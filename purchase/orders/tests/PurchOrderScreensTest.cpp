// The purchase order card (10201) and the order buffer card (10501) against a server: the quantity each operation
// hands to a buffer; an order handed to a buffer for a receipt (the order closes, the buffer shows the operation and
// only the lines the operation takes something of) and the buffer posted from its card, read back from the database;
// a confirmed order's lines refused for editing until it is reopened; a server's refusal shown by the buffer.
#include "purchase/orders/uEdPurchOrder.h"
#include "purchase/orders/uEdPurchOrderBufer.h"

#include "base/exchange/uImportUtils.h"

#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/LocalHttpService.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>

namespace PurchOrderScreensTestUnit {

namespace {

// Every box answered with its Yes (else OK); what was shown is kept.
class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        if (SayNo && (request.Buttons & (1u << mbNo))) return mrNo;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    QStringList Shown;
    bool SayNo = false;   // a box with No is answered No
};

class PurchOrderScreensTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("purch-order-screens"));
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
    TfEdPurchOrder *openOrder(const QString &id)
    {
        const Variant filter = FilterRows().Where(QStringLiteral("D_PurchHeader.Id"), QStringLiteral("="), id);
        EXPECT_EQ(RequestForm(10201, {so_Normal}, filter), 0);
        return FindOpenScreen<TfEdPurchOrder>();
    }
    static QString text(TDataSet *ds, const char *field) { return ds->FieldByName(field)->AsString(); }
    TAnsweringUI answers;
    std::unique_ptr<TTestClient> peek;
};

}   // namespace

struct TQuantityCase {
    int operation, type;
    double quantity, received, invoiced, rejected, handed;
};

TEST(PurchOrderQuantities, EachOperationHandsWhatTheOrderLineHasLeftForIt)
{
    using O = TfEdPurchOrder;
    const TQuantityCase cases[] = {
        {O::opReceive, 1, 50, 20, 0, 0, 30},
        {O::opReceive, 1, 50, 50, 0, 0, 0},
        {O::opReceive, 1, 50, 20, 0, 40, 0},
        {O::opReceive, 2, 10, 0, 0, 0, 0},
        {O::opReturn, 1, 10, 5, 3, 0, 2},
        {O::opReturn, 2, 10, 5, 3, 0, 0},
        {O::opReject, 1, 50, 20, 0, 5, 25},
        {O::opReject, 2, 10, 0, 0, 4, 6},
        {O::opInvoice, 1, 50, 20, 5, 0, 15},
        {O::opInvoice, 2, 10, 0, 4, 1, 5},
        {O::opReceiveAndInvoice, 1, 50, 20, 20, 5, 25},
        {O::opReceiveAndInvoice, 2, 10, 0, 0, 0, 10},
        {7, 1, 10, 0, 0, 0, 0},
    };
    for (const TQuantityCase &c : cases)
        EXPECT_DOUBLE_EQ(O::CalculatedQuantity(c.operation, c.type, c.quantity, c.received, c.invoiced, c.rejected),
                         c.handed)
            << c.operation << " " << c.type << " " << c.quantity << " " << c.received;
}

// The order the vendor's service takes, against the golden file: the credentials escaped, the order's number and
// comment, the empty sub-document type, the lines' codes and quantities with a decimal point.
TEST(PurchOrderXmlTest, TheOrderSentToTheVendorIsTheGoldenFile)
{
    QFile golden(QStringLiteral(CORVAN_SOURCE_DIR "/purchase/orders/tests/golden/purchase-order.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll()).trimmed();
    const TOrderXml order = TfEdPurchOrder::PurchOrderXml(
        QStringLiteral("stroyinvest-b2b"), QStringLiteral("p&1"), QStringLiteral("ПД00000003"),
        QStringLiteral("Частично получена"), {{QStringLiteral("A-1002"), 50.0}, {QStringLiteral("A-2002"), 22.5}});
    EXPECT_EQ(OrderXmlText(order), expected);
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(OrderXmlBase64(order).toLatin1())), expected);
}

TEST_F(PurchOrderScreensTest, AReceiptHandsTheOrderToABufferThatPostsIt)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    auto *order = openOrder(QStringLiteral("PO-1-0003"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(text(order->cdsMaster, "DocumentNo"), "ПД00000003");
    EXPECT_EQ(order->cdsDetail->RecordCount(), 2);
    order->acReceiveExecute(order->acReceive.get());
    // The order closed; the buffer took the grout's nothing-left line out and the cement's 30 bags in.
    EXPECT_EQ(FindOpenScreen<TfEdPurchOrder>(), nullptr);
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->OpenedOperation(), 0);
    EXPECT_TRUE(buffer->Caption().endsWith(QStringLiteral(" - Получаване"))) << buffer->Caption().toStdString();
    EXPECT_EQ(text(buffer->cdsMaster, "OperationName"), "Получаване");
    EXPECT_EQ(text(buffer->cdsMaster, "AppliesToDoc_Id"), "PO-1-0003");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(CalculatedQTY) FROM (SELECT CalculatedQTY FROM "
                                    "D_PurchaseLine WHERE Master_Id = 'PO-1-0003' ORDER BY Line_No)")),
              "30,0")
        << answers.Shown.join(u'|').toStdString();
    ASSERT_EQ(buffer->cdsDetail->RecordCount(), 1) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(text(buffer->cdsDetail, "Code"), "A-1002");
    EXPECT_DOUBLE_EQ(buffer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat(), 30.0);
    EXPECT_EQ(text(buffer->cdsDetail, "OrderLine_Id"), "POL-1-0003-1");
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(CalculatedQTY) FROM (SELECT CalculatedQTY FROM "
                                    "D_PurchaseLine WHERE Master_Id = 'PO-1-0003' ORDER BY Line_No)")),
              "30,0");

    buffer->acSaveExecute(buffer->acSave.get());
    ASSERT_TRUE(buffer->pblSuccessSave);
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f', TotalVAT_LCY) FROM D_PurchOrderBufHeader WHERE "
                                    "AppliesToDoc_Id = 'PO-1-0003' AND Posted = 0 AND Id <> 'PB-1-0002'")),
              "288.00");
    buffer->acPostDocumentExecute(buffer->acPostDocument.get());
    EXPECT_EQ(stored(QStringLiteral("SELECT ReceivedQty FROM D_PurchaseLine WHERE Id = 'POL-1-0003-1'")), "50");
    EXPECT_EQ(stored(QStringLiteral("SELECT count(*) FROM D_PurchReceiptHeader WHERE AppliedToDoc_Id = 'PO-1-0003'")),
              "2");
    EXPECT_EQ(text(buffer->cdsMaster, "Posted"), "1");
    EXPECT_FALSE(buffer->acPostDocument->Enabled());

    // The demo buffer over the same order now asks for what is no longer there: the server's refusal is shown.
    FreeScreens();
    answers.Shown.clear();
    const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                              QStringLiteral("PB-1-0002"));
    ASSERT_EQ(RequestForm(10501, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                          {{QStringLiteral("Operation"), Variant(0)}}),
              0);
    auto *second = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(second, nullptr);
    second->acPostDocumentExecute(second->acPostDocument.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("поръчани 50, получени 50")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted FROM D_PurchOrderBufHeader WHERE Id = 'PB-1-0002'")), "0");
}

// A buffer line of an order keeps the order's price when its quantity or its code changes; its amounts follow the
// quantity.
TEST_F(PurchOrderScreensTest, ABufferLineOfAnOrderKeepsTheOrdersPrice)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    auto *order = openOrder(QStringLiteral("PO-1-0003"));
    ASSERT_NE(order, nullptr);
    order->acReceiveExecute(order->acReceive.get());
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->cdsDetail->RecordCount(), 1);
    if (buffer->cdsDetail->State() == dsBrowse) buffer->cdsDetail->Edit();
    buffer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(25);
    EXPECT_DOUBLE_EQ(buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat(), 8.0);
    EXPECT_DOUBLE_EQ(buffer->cdsDetail->FieldByName(QStringLiteral("TotalPrice"))->AsFloat(), 200.0);
    buffer->cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("A-1001"));
    EXPECT_DOUBLE_EQ(buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat(), 8.0);
    EXPECT_EQ(text(buffer->cdsDetail, "OrderLine_Id"), "POL-1-0003-1");
}

// A sale price typed on a buffer line goes to its item's card once the question is answered Yes (the line keeps its
// cost); answered No, nothing is written.
TEST_F(PurchOrderScreensTest, ASalePriceTypedOnABufferLineGoesToTheItemWhenConfirmed)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const QString before = stored(QStringLiteral("SELECT printf('%.2f', UnitPrice) FROM N_Item WHERE Comp_Id = '1' AND "
                                                 "Id = 'A-1002'"));
    auto *order = openOrder(QStringLiteral("PO-1-0003"));
    ASSERT_NE(order, nullptr);
    order->acReceiveExecute(order->acReceive.get());
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(text(buffer->cdsDetail, "Code"), "A-1002");
    if (buffer->cdsDetail->State() == dsBrowse) buffer->cdsDetail->Edit();
    answers.SayNo = true;
    answers.Shown.clear();
    buffer->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(11.5);
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("продажната цена")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(
        stored(QStringLiteral("SELECT printf('%.2f', UnitPrice) FROM N_Item WHERE Comp_Id = '1' AND Id = 'A-1002'")),
        before);
    answers.SayNo = false;
    buffer->cdsDetail->FieldByName(QStringLiteral("UnitPrice"))->SetAsFloat(12.4);
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%d', UnitPrice, PriceIncludesVAT) FROM N_Item WHERE Comp_Id = "
                                    "'1' AND Id = 'A-1002'")),
              QStringLiteral("12.40/0"));
    EXPECT_DOUBLE_EQ(buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat(), 8.0);
    EXPECT_NE(before, QStringLiteral("12.40"));
}

// The buffer's header rules on the waiting demo buffer: a sub-document type gives its payment method when it has
// one, one the company does not have is an error for the caller; a new vendor on a buffer with lines asks whether to
// re-price them (No keeps the order's price), no vendor does nothing; the vendor's selector asks before it acts.
TEST_F(PurchOrderScreensTest, TheBuffersHeaderRulesTakeThePaymentMethodAndAskBeforeTheVendorChanges)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                              QStringLiteral("PB-1-0002"));
    ASSERT_EQ(RequestForm(10501, {so_Normal}, filter), 0);
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    TDataSet *head = buffer->cdsMaster;
    ASSERT_EQ(text(head, "PayMethod_Id"), "БАНКА");
    head->Edit();
    struct TCase {
        const char *type, *method;
        bool refused;
    };
    for (const TCase &c : {TCase{"520", "БАНКА", false}, TCase{"105", "В БРОЙ", false}, TCase{"999", "В БРОЙ", true}}) {
        bool refused = false;
        try {
            head->FieldByName(QStringLiteral("DocSubType_Id"))->SetAsString(QString::fromLatin1(c.type));
        } catch (const std::exception &e) {
            refused = QString::fromUtf8(e.what()).contains(QStringLiteral("Error Getting PaymentMethod!"));
        }
        EXPECT_EQ(refused, c.refused) << c.type;
        EXPECT_EQ(text(head, "PayMethod_Id"), QString::fromUtf8(c.method)) << c.type;
    }

    ASSERT_EQ(buffer->cdsDetail->RecordCount(), 1);
    answers.SayNo = true;
    answers.Shown.clear();
    head->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("5"));
    ASSERT_EQ(answers.Shown.size(), 1) << answers.Shown.join(u'|').toStdString();
    EXPECT_TRUE(answers.Shown.first().contains(QStringLiteral("контрагент"))) << answers.Shown.first().toStdString();
    EXPECT_DOUBLE_EQ(buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat(), 8.0);
    answers.Shown.clear();
    head->FieldByName(QStringLiteral("Contragent_Id"))->Clear();
    EXPECT_TRUE(answers.Shown.isEmpty()) << answers.Shown.join(u'|').toStdString();

    TField *code = head->FieldByName(QStringLiteral("N_Contragent_Code"));
    EXPECT_EQ(buffer->SetSelectorAction(code), -1);
    EXPECT_EQ(answers.Shown.size(), 1);
    answers.SayNo = false;
    EXPECT_GT(buffer->SetSelectorAction(code), 0);
    EXPECT_GT(buffer->SetSelectorAction(head->FieldByName(QStringLiteral("DocumentNo"))), 0);
    EXPECT_EQ(answers.Shown.size(), 2);
    head->Cancel();
}

// The buffer's save gives a line whose business group and currency were emptied the header's, and converts a line
// priced with VAT to the header's net prices (8.00 with 20 % VAT: 6.67); the server's recalculation keeps them.
TEST_F(PurchOrderScreensTest, TheSaveGivesABufferLineTheHeadersGroupsAndCurrency)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const QString line = QStringLiteral("SELECT ifnull(BusinessGroup_Id, '-') || '/' || ifnull(Currency_Id, '-') FROM "
                                        "D_PurchOrderBufLine WHERE Id = 'PBL-1-0002-1'");
    const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                              QStringLiteral("PB-1-0002"));
    ASSERT_EQ(RequestForm(10501, {so_Normal}, filter), 0);
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->cdsDetail->Locate(QStringLiteral("Id"), Variant(QStringLiteral("PBL-1-0002-1")), {}));
    buffer->cdsDetail->Edit();
    buffer->cdsDetail->FieldByName(QStringLiteral("BusinessGroup_Id"))->Clear();
    buffer->cdsDetail->FieldByName(QStringLiteral("Currency_Id"))->SetAsString(QString());
    buffer->cdsDetail->FieldByName(QStringLiteral("PriceIncludingVAT"))->SetAsInteger(1);
    buffer->cdsDetail->Post();
    buffer->acSaveExecute(buffer->acSave.get());
    ASSERT_TRUE(buffer->pblSuccessSave) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(stored(line), "1/BGN");
    EXPECT_EQ(stored(QStringLiteral("SELECT printf('%.2f/%d', DirectUnitCost_ACY, PriceIncludingVAT) FROM "
                                    "D_PurchOrderBufLine WHERE Id = 'PBL-1-0002-1'")),
              "6.67/0");
}

// The vendor's confirmation accepted: every line of the open order takes the confirmed quantity, price and discount,
// the difference flags cleared, and the order is saved.
TEST_F(PurchOrderScreensTest, AcceptingTheConfirmationTakesTheVendorsFiguresIntoTheOrder)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    stored(QStringLiteral("SELECT 1"));
    EXPECT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE D_PurchaseLine SET ConfirmQuantity = 36, ConfirmPrice = 7.1, ConfirmDiscount = 2 WHERE Id = "
                  "'POL-1-0001-1'; UPDATE D_PurchaseLine SET ConfirmQuantity = 10, ConfirmPrice = 42.1, "
                  "ConfirmDiscount = 0 WHERE Id = 'POL-1-0001-2'")),
              0);
    auto *order = openOrder(QStringLiteral("PO-1-0001"));
    ASSERT_NE(order, nullptr);
    answers.Shown.clear();
    order->acAcceptConfirmationExecute(order->acAcceptConfirmation.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("успешно"))) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT group_concat(printf('%g/%.2f/%g/%d/%d', Quantity, DirectUnitCost_ACY, "
                                    "LineDiscount, QtyDiff, PriceDiff), ' ') FROM (SELECT * FROM D_PurchaseLine WHERE "
                                    "Master_Id = 'PO-1-0001' ORDER BY Line_No)")),
              QStringLiteral("36/7.10/2/0/0 10/42.10/0/0/0"));
}

// A line the vendor did not confirm keeps what was ordered; an order with no confirmation at all is told so and
// neither changed nor saved.
TEST_F(PurchOrderScreensTest, LinesWithoutTheVendorsConfirmationKeepWhatWasOrdered)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const QString lines = QStringLiteral("SELECT group_concat(printf('%g/%.2f/%g', Quantity, DirectUnitCost_ACY, "
                                         "LineDiscount), ' ') FROM (SELECT * FROM D_PurchaseLine WHERE Master_Id = "
                                         "'PO-1-0001' ORDER BY Line_No)");
    const QString ordered = stored(lines);
    const QStringList orderedLines = ordered.split(u' ');
    ASSERT_EQ(orderedLines.size(), 2);
    auto *order = openOrder(QStringLiteral("PO-1-0001"));
    ASSERT_NE(order, nullptr);
    answers.Shown.clear();
    order->acAcceptConfirmationExecute(order->acAcceptConfirmation.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("няма потвърждение")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(stored(lines), ordered);
    FreeScreens();

    EXPECT_EQ(peek->S().ExecuteSQLScript(QStringLiteral("UPDATE D_PurchaseLine SET ConfirmQuantity = 36, ConfirmPrice "
                                                        "= 7.1, ConfirmDiscount = 2 WHERE Id = 'POL-1-0001-1'")),
              0);
    order = openOrder(QStringLiteral("PO-1-0001"));
    ASSERT_NE(order, nullptr);
    answers.Shown.clear();
    order->acAcceptConfirmationExecute(order->acAcceptConfirmation.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("успешно"))) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(stored(lines), QStringLiteral("36/7.10/2 ") + orderedLines[1]);
}

// The vendor's confirmation rows matched to the open order, its first row too: an agreeing line clears its flags, a
// differing quantity keeps its own, an unknown number becomes a free line and a known item not ordered a new line.
TEST_F(PurchOrderScreensTest, TheConfirmationRowsAreMatchedToTheOrderFromTheFirstRow)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    auto *order = openOrder(QStringLiteral("PO-1-0001"));
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->cdsDetail->RecordCount(), 2);
    const auto counts = order->ApplyConfirmation({{QStringLiteral("A-1001"), 40, 7.35, 0},
                                                  {QStringLiteral("A-2001"), 8, 42.10, 0},
                                                  {QStringLiteral("НЯМА-1"), 3, 1.5, 0},
                                                  {QStringLiteral("A-1003"), 5, 10, 0}});
    EXPECT_EQ(counts.QtyDiffs, 2);
    EXPECT_EQ(counts.PriceDiffs, 1);
    EXPECT_EQ(counts.NotFound, 1);
    EXPECT_EQ(counts.NotOrdered, 1);
    QStringList lines;
    for (order->cdsDetail->First(); !order->cdsDetail->Eof(); order->cdsDetail->Next())
        lines << QStringLiteral("%1 %2 %3/%4 %5%6")
                     .arg(text(order->cdsDetail, "Code"), text(order->cdsDetail, "Description").left(6))
                     .arg(order->cdsDetail->FieldByName(QStringLiteral("ConfirmQuantity"))->AsFloat())
                     .arg(order->cdsDetail->FieldByName(QStringLiteral("ConfirmPrice"))->AsFloat())
                     .arg(order->cdsDetail->FieldByName(QStringLiteral("QtyDiff"))->AsInteger())
                     .arg(order->cdsDetail->FieldByName(QStringLiteral("PriceDiff"))->AsInteger());
    EXPECT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.value(0).endsWith(QStringLiteral("40/7.35 00"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.value(1).endsWith(QStringLiteral("8/42.1 10"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.value(2).startsWith(QStringLiteral(".. НЯМА-1 3/1.5 11"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.value(3).startsWith(QStringLiteral("A-1003 "))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.value(3).endsWith(QStringLiteral("5/10 11"))) << lines.join(u'|').toStdString();
}

// The vendor's confirmation read from a text file under the demo definition: the heading line is skipped and every
// data row matched, the first one too, and the order saved with the counts said. A file with a bad row names that
// row's line and leaves the order as stored; so does a file of no rows.
TEST_F(PurchOrderScreensTest, AConfirmationFileIsReadIntoTheOrderOrRefusedByItsLine)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    TImportFilter filter(4151);
    filter.LoadImportParams(stored(QStringLiteral("SELECT DataPort FROM S_DataPort WHERE Id = 4151")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = [&dir](const QString &name, const QString &body) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body.toUtf8());
        return f.fileName();
    };
    const QString lines = QStringLiteral(
        "SELECT group_concat(printf('%s/%g/%g/%d/%d', Code, ifnull(ConfirmQuantity, -1), ifnull(ConfirmPrice, -1), "
        "ifnull(QtyDiff, -1), ifnull(PriceDiff, -1)), ' ') FROM (SELECT * FROM D_PurchaseLine WHERE Master_Id = "
        "'PO-1-0001' ORDER BY Line_No)");
    const QString before = stored(lines);
    auto *order = openOrder(QStringLiteral("PO-1-0001"));
    ASSERT_NE(order, nullptr);

    struct {
        const char *body, *said;
    } const bad[] = {
        {"Номер;Количество;Цена;Отстъпка\nA-1001;40;7.35;0\nA-2001;осем;42.10;0\n", "Ред 3 "},
        {"Номер;Количество;Цена;Отстъпка\nA-1001;40;7.35;0\n;8;42.10;0\n", "Ред 3 "},
        {"Номер;Количество;Цена;Отстъпка\nA-1001;-4;7.35;0\n", "Ред 2 "},
        {"Номер;Количество;Цена;Отстъпка\nA-1001;4;7.35;120\n", "Ред 2 "},
        {"Номер;Количество;Цена;Отстъпка\nA-1001;40\n", "Ред 2 "},
        {"Номер;Количество;Цена;Отстъпка\n", "няма редове"},
    };
    for (const auto &c : bad) {
        answers.Shown.clear();
        EXPECT_FALSE(order->ImportOrderFromFile(&filter, file(QStringLiteral("bad.txt"), QString::fromUtf8(c.body))))
            << c.body;
        EXPECT_TRUE(answers.Shown.join(u'|').contains(QString::fromUtf8(c.said)))
            << c.body << " -> " << answers.Shown.join(u'|').toStdString();
        EXPECT_EQ(stored(lines), before) << c.body;
        EXPECT_EQ(order->cdsDetail->RecordCount(), 2) << c.body;
    }

    answers.Shown.clear();
    EXPECT_TRUE(order->ImportOrderFromFile(
        &filter,
        file(QStringLiteral("good.txt"),
             QStringLiteral("Номер;Количество;Цена;Отстъпка\nA-1001;40;7.35;0\nA-2001;8;42.10\nНЯМА-1;3;1.5;0\n"))));
    EXPECT_TRUE(
        answers.Shown.join(u'|').contains(QStringLiteral("количеството: 1; с разлика в цената: 0; "
                                                         "неразпознати артикули: 1; артикули извън поръчката: 0")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(stored(lines), QStringLiteral("A-1001/40/7.35/0/0 A-2001/8/42.1/1/0 ../3/1.5/1/1"));
}

namespace {

// The text of the first element of that local name in a request body.
QString element(const QByteArray &body, const QString &name)
{
    QXmlStreamReader r(body);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name) return r.readElementText();
    return QString();
}

// A GetInvoiceLines answer of the vendor's service: the result, the lines (code, description, quantity, price,
// discount, kind) and the message.
QByteArray invoiceLinesAnswer(const char *result, const QList<QStringList> &lines, const char *errMsg = "")
{
    QByteArray b = "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
                   "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                   "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body><GetInvoiceLinesResponse "
                   "xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceLinesResult>";
    b += QByteArray(result) + "</GetInvoiceLinesResult><invoiceLines>";
    for (const QStringList &l : lines)
        b += "<InvoiceLine xmlns=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\"><Code>" + l[0].toUtf8() +
            "</Code><Description>" + l[1].toUtf8() + "</Description><LineDiscount>" + l[4].toUtf8() +
            "</LineDiscount><Quantity>" + l[2].toUtf8() + "</Quantity><SinglePriceWithoutVAT>" + l[3].toUtf8() +
            "</SinglePriceWithoutVAT><Type>" + l[5].toUtf8() + "</Type></InvoiceLine>";
    b += "</invoiceLines><errMsg>" + QByteArray(errMsg) + "</errMsg></GetInvoiceLinesResponse></s:Body></s:Envelope>";
    return b;
}

}   // namespace

// A vendor's invoice downloaded into the waiting buffer from the vendor's service: each item line spread over the
// vendor's open order lines of its item, the rest one free line per item and price, a code of no item named and
// nothing placed of it; the header takes the vendor's number. A refusal of the service, a service that does not
// answer, a figure that is no number and a line whose code cannot be resolved are said and leave the buffer as stored.
TEST_F(PurchOrderScreensTest, AVendorsInvoiceIsDownloadedIntoTheBufferAllOrNone)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    TLocalHttpService service;
    ASSERT_TRUE(service.IsListening());
    const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                              QStringLiteral("PB-1-0002"));
    ASSERT_EQ(RequestForm(10501, {so_Normal}, filter), 0);
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    buffer->sURLAddress = service.Url(QStringLiteral("/api"));
    const int lines = buffer->cdsDetail->RecordCount();
    const QString stock =
        QStringLiteral("SELECT (SELECT count(*) FROM D_PurchOrderBufLine WHERE Master_Id = 'PB-1-0002') || '/' || "
                       "ifnull((SELECT VendorInvoiceNo FROM D_PurchOrderBufHeader WHERE Id = 'PB-1-0002'), '-')");
    const QString before = stored(stock);
    TfEdPurchOrderBufer::TVendorDocument doc;
    doc.DocumentNo = QStringLiteral("Ф-0100");
    auto reply = [&service](const QByteArray &body) {
        service.SetAnswer("/api", {200, "OK", {{"Content-Type", "text/xml; charset=utf-8"}}, body});
    };
    struct {
        const char *why;
        QByteArray body;
        bool noAnswer;
        const char *said;
    } const bad[] = {
        {"refused", invoiceLinesAnswer("1", {}, "Няма такъв документ"), false, "Няма такъв документ"},
        {"no answer", QByteArray(), true, "Не беше установена връзка"},
        {"a quantity that is no number",
         invoiceLinesAnswer(
             "0", {{"A-1001", "Цимент", "40", "7.30", "0", "0"}, {"A-2001", "Боя", "много", "42.10", "0", "0"}}),
         false, "invoiceLines[2].Quantity"},
        {"a line without a code after a good one",
         invoiceLinesAnswer("0", {{"A-1001", "Цимент", "40", "7.30", "0", "0"}, {"", "Боя", "4", "42.10", "0", "0"}}),
         false, "няма код на артикул"},
    };
    for (const auto &b : bad) {
        if (b.noAnswer) {
            TLocalHttpAnswer a;
            a.NoAnswer = true;
            service.SetAnswer("/api", a);
        } else {
            reply(b.body);
        }
        answers.Shown.clear();
        EXPECT_FALSE(buffer->DownloadVendorDocument(doc)) << b.why;
        EXPECT_TRUE(answers.Shown.join(u'|').contains(QString::fromUtf8(b.said)))
            << b.why << ": " << answers.Shown.join(u'|').toStdString();
        EXPECT_EQ(buffer->cdsDetail->RecordCount(), lines) << b.why;
        EXPECT_EQ(stored(stock), before) << b.why;
    }

    reply(invoiceLinesAnswer("0",
                             {{"A-1001", "Цимент", "45", "7.30", "0", "1"},
                              {"A-2001", "Боя", "4", "42.10", "2", "0"},
                              {"НЯМА-9", "Непознат", "2", "1.00", "0", "1"},
                              {"A-1001", "Цимент", "3", "7.30", "0", "1"}}));
    answers.Shown.clear();
    ASSERT_TRUE(buffer->DownloadVendorDocument(doc)) << answers.Shown.join(u'|').toStdString();
    QStringList got;
    for (buffer->cdsDetail->First(); !buffer->cdsDetail->Eof(); buffer->cdsDetail->Next())
        if (buffer->cdsDetail->RecNo() > lines)
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(text(buffer->cdsDetail, "Type"), text(buffer->cdsDetail, "Code"))
                       .arg(buffer->cdsDetail->FieldByName(QStringLiteral("Quantity"))->AsFloat())
                       .arg(buffer->cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->AsFloat())
                       .arg(text(buffer->cdsDetail, "OrderLine_Id"));
    EXPECT_EQ(got.join(u'|'),
              QStringLiteral("1 A-1001 40 7.3 POL-1-0001-1|1 A-2001 4 42.1 POL-1-0001-2|1 A-1001 8 7.3 "));
    EXPECT_EQ(text(buffer->cdsMaster, "VendorInvoiceNo"), QStringLiteral("Ф-0100"));
    EXPECT_EQ(element(service.Requests().last().Body, QStringLiteral("documentNo")), QStringLiteral("Ф-0100"));
}

// The download needs the vendor's partner connection of the company and the user's business group, not past its last
// day: without one, or with one that ended yesterday, the user is told and nothing opens.
TEST_F(PurchOrderScreensTest, TheDownloadNeedsAPartnerConnectionStillValid)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                              QStringLiteral("PB-1-0002"));
    ASSERT_EQ(RequestForm(10501, {so_Normal}, filter), 0);
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    // The item charge assignment is for a charge line only.
    answers.Shown.clear();
    buffer->acItemChargeAssigmentExecute(buffer->acItemChargeAssigment.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("допълнителен разход")))
        << answers.Shown.join(u'|').toStdString();
    // The demo's connection with the vendor ended yesterday.
    stored(QStringLiteral("SELECT 1"));
    EXPECT_EQ(peek->S().ExecuteSQLScript(QStringLiteral(
                  "UPDATE N_PartnerConnectionList SET ValidUntil = strftime('%Y%m%d', 'now', 'localtime', '-1 day') "
                  "WHERE Comp_Id = '1' AND Contragent_Id = '2'")),
              0);
    answers.Shown.clear();
    buffer->acGetDocFromVendorExecute(buffer->acGetDocFromVendor.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("изтекла"))) << answers.Shown.join(u'|').toStdString();
    // None at all.
    EXPECT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("DELETE FROM N_PartnerConnectionList WHERE Comp_Id = '1' AND Contragent_Id = '2'")),
              0);
    answers.Shown.clear();
    buffer->acGetDocFromVendorExecute(buffer->acGetDocFromVendor.get());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("Не е намерена точно една връзка с партньора")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_TRUE(buffer->sURLAddress.isEmpty());
}

// The protocol from a buffer needs exactly one copy template to the protocol and the company's VAT posting groups;
// without either, or while no protocol screen can open, the user is told, nothing is made and the buffer stays.
TEST_F(PurchOrderScreensTest, TheProtocolIsMadeOnlyWithItsTemplateAndTheVATGroups)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                              QStringLiteral("PB-1-0002"));
    ASSERT_EQ(RequestForm(10501, {so_Normal}, filter), 0);
    auto *buffer = FindOpenScreen<TfEdPurchOrderBufer>();
    ASSERT_NE(buffer, nullptr);
    answers.Shown.clear();
    EXPECT_FALSE(buffer->GenerateProtocol());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("шаблон"))) << answers.Shown.join(u'|').toStdString();
    stored(QStringLiteral("SELECT 1"));
    EXPECT_EQ(
        peek->S().ExecuteSQLScript(QStringLiteral(
            "INSERT INTO S_CopyDocTemplateHeader (Id, Comp_Id, Description, SrcForm_Id, TrgForm_Id, BiDirRelation) "
            "VALUES ('CT-T-10501-11001', '1', 'Протокол от буфер', 10501, 11001, 0)")),
        0);
    answers.Shown.clear();
    EXPECT_FALSE(buffer->GenerateProtocol());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("ДДС групи")))
        << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(peek->S().ExecuteSQLScript(
                  QStringLiteral("UPDATE C_GLSetup SET VATProd_PostingGroup = 'ДДС20' WHERE Id = '1'")),
              0);
    answers.Shown.clear();
    EXPECT_FALSE(buffer->GenerateProtocol());
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("11001"))) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(FindOpenScreen<TfEdPurchOrderBufer>(), buffer);
}

TEST_F(PurchOrderScreensTest, AConfirmedOrderIsLockedUntilItIsReopened)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    auto *order = openOrder(QStringLiteral("PO-1-0002"));
    ASSERT_NE(order, nullptr);
    EXPECT_FALSE(order->CheckDataModification(true, false, false));
    EXPECT_FALSE(order->CheckDataModification(false, true, false));
    EXPECT_TRUE(order->CheckDataModification(false, false, true));
    order->acUnLockOrderExecute(order->acUnLockOrder.get());
    EXPECT_EQ(stored(QStringLiteral("SELECT DocStatus FROM D_PurchHeader WHERE Id = 'PO-1-0002'")), "0");
    EXPECT_TRUE(order->CheckDataModification(true, false, false));
    // Confirming it again stamps the time.
    order->cdsMaster->Edit();
    order->cdsMaster->FieldByName(QStringLiteral("DocStatus"))->SetAsInteger(1);
    EXPECT_FALSE(order->cdsMaster->FieldByName(QStringLiteral("AutoOrderStartDate"))->IsNull());
}

// The order line's quantities as they are typed: what is received and to be received, invoiced and to be invoiced,
// stay within the ordered quantity (a refused value leaves the line as it was), each quantity keeps its "_base" copy,
// and a new quantity of a line nothing was done with is all to be received. The order's VAT step rounds its local
// figures to the cent at a foreign rate.
TEST_F(PurchOrderScreensTest, AnOrderLinesQuantitiesStayWithinWhatWasOrdered)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    auto *order = openOrder(QStringLiteral("PO-1-0003"));
    ASSERT_NE(order, nullptr);
    order->acUnLockOrderExecute(order->acUnLockOrder.get());   // the confirmed order opened for typing
    TDataSet *line = order->cdsDetail;
    ASSERT_TRUE(line->Locate(QStringLiteral("Id"), Variant(QStringLiteral("POL-1-0003-1")), {}));
    ASSERT_EQ(text(line, "Quantity") + u'/' + text(line, "ReceivedQty") + u'/' + text(line, "QtyToReceive"),
              QStringLiteral("50/20/30"));
    struct TCase {
        const char *field;
        double value;
        bool refused;
        const char *after;   // field/its _base copy afterwards
    };
    const TCase cases[] = {{"QtyToReceive", 31, true, "30/30"}, {"QtyToReceive", 25, false, "25/25"},
                           {"QtyToInvoice", 51, true, "20/20"}, {"QtyToInvoice", 12, false, "12/12"},
                           {"Quantity", 40, true, "50/50"},     {"Quantity", 45, false, "45/45"}};
    for (const TCase &c : cases) {
        const QString field = QString::fromLatin1(c.field);
        if (line->State() != dsEdit) line->Edit();
        bool refused = false;
        try {
            line->FieldByName(field)->SetAsFloat(c.value);
        } catch (const std::exception &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << c.field << " " << c.value;
        EXPECT_EQ(text(line, c.field) + u'/' + text(line, (field + QStringLiteral("_base")).toLatin1().constData()),
                  QString::fromLatin1(c.after))
            << c.field << " " << c.value;
    }
    EXPECT_EQ(text(line, "QtyToReceive"), "25");
    line->Cancel();

    FreeScreens();
    order = openOrder(QStringLiteral("PO-1-0001"));
    ASSERT_NE(order, nullptr);
    line = order->cdsDetail;
    ASSERT_TRUE(line->Locate(QStringLiteral("Id"), Variant(QStringLiteral("POL-1-0001-1")), {}));
    line->Edit();
    line->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(45);
    EXPECT_EQ(text(line, "QtyToReceive"), "45");
    // At 1.95583 the local value and VAT are each rounded to the cent.
    order->cdsMaster->Edit();
    order->cdsMaster->FieldByName(QStringLiteral("CurrencyFactor"))->SetAsFloat(1.95583);
    order->UpdateVATAmounts();
    const double value = line->FieldByName(QStringLiteral("TotalValue"))->AsFloat();
    const double lcy = line->FieldByName(QStringLiteral("TotalValue_LCY"))->AsFloat();
    const double vatLcy = line->FieldByName(QStringLiteral("VATValue_LCY"))->AsFloat();
    EXPECT_GT(value, 0);
    EXPECT_DOUBLE_EQ(lcy, std::round(value * 1.95583 * 100) / 100);
    EXPECT_DOUBLE_EQ(vatLcy, std::round(lcy * 20) / 100);
    EXPECT_DOUBLE_EQ(line->FieldByName(QStringLiteral("TotalVAT_LCY"))->AsFloat(), lcy + vatLcy);
}

// A posted buffer takes no more lines (neither a vendor's document nor order lines) and keeps the figures it was
// posted with when it is saved; a waiting one offers its order's lines in the order-line selection, which has no
// screen yet: the user is told so and the buffer keeps its lines. Posting from the card is said.
TEST_F(PurchOrderScreensTest, APostedBufferTakesNoLinesAndAWaitingOneIsToldTheOrderLinesScreenIsMissing)
{
    login("SYSADMIN", "admin");
    ASSERT_FALSE(HasFatalFailure());
    const auto open = [](const char *id) {
        const Variant filter = FilterRows().Where(QStringLiteral("D_PurchOrderBufHeader.Id"), QStringLiteral("="),
                                                  QString::fromLatin1(id));
        return RequestForm(10501, {so_Normal}, filter, Variant::Null(), Variant::Null(), nullptr,
                           {{QStringLiteral("Operation"), Variant(0)}}) == 0
            ? FindOpenScreen<TfEdPurchOrderBufer>()
            : nullptr;
    };
    const auto action = [](TfEdPurchOrderBufer *b, const char *name) {
        return dynamic_cast<TAction *>(b->FindComponent(QString::fromLatin1(name)));
    };
    auto *posted = open("PB-1-0001");
    ASSERT_NE(posted, nullptr);
    posted->UpdateActionState();
    for (const char *name : {"acGetDocFromVendor", "acAddPurchOrderLines", "acPostDocument"}) {
        ASSERT_NE(action(posted, name), nullptr) << name;
        EXPECT_FALSE(action(posted, name)->Enabled()) << name;
    }
    FreeScreens();

    auto *waiting = open("PB-1-0002");
    ASSERT_NE(waiting, nullptr);
    waiting->UpdateActionState();
    ASSERT_NE(action(waiting, "acAddPurchOrderLines"), nullptr);
    EXPECT_TRUE(action(waiting, "acAddPurchOrderLines")->Enabled());
    const int lines = waiting->cdsDetail->RecordCount();
    answers.Shown.clear();
    waiting->acAddPurchOrderLinesExecute(action(waiting, "acAddPurchOrderLines"));
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("10510"))) << answers.Shown.join(u'|').toStdString();
    EXPECT_EQ(waiting->cdsDetail->RecordCount(), lines);

    // Posted from the card with its operation: said, and the posting date shows.
    answers.Shown.clear();
    waiting->acPostDocumentExecute(waiting->acPostDocument.get());
    EXPECT_EQ(stored(QStringLiteral("SELECT Posted FROM D_PurchOrderBufHeader WHERE Id = 'PB-1-0002'")), "1")
        << answers.Shown.join(u'|').toStdString();
    EXPECT_TRUE(answers.Shown.join(u'|').contains(QStringLiteral("Буфер БП00000002 е осчетоводен")))
        << answers.Shown.join(u'|').toStdString();
}

}   // namespace PurchOrderScreensTestUnit
