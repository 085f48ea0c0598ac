// The order buffer card (10551) and its list (10550) against a server: the card opened with the operation of the
// opening screen says it in its caption and posts by it without asking; the posting moves the order's quantities
// and the buffer leaves the list; a free item line stops a shipment before the server is asked; a buffer opened
// without an operation asks for it, and a cancelled choice posts nothing; the receipts of an invoicing (operation 3)
// and of a shipment with its invoice (4) paid in cash reach the fiscal printer's folder as their golden command files.
#include "sales/orders/uBrSaleOrderBufer.h"
#include "sales/orders/uEdSaleOrderBufer.h"

#include "appserver/db/Database.h"
#include "base/connection/LocalData.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "device/fiscal/tests/FakeReader.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/ScreenFixture.h"

#include <QtCore/QFile>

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

// The buffers of the demo order that invoice, paid in cash, posted from their cards through the Eltrade driver the
// client ini names: the command file the fake reader takes for each is its golden one (the invoice's number, the lines
// the buffer invoices, the payment), and the posted invoice is marked printed.
TEST_F(OrderBufferCardTest, TheReceiptsOfAnInvoicingAndOfAShipmentWithItsInvoiceAreTheirGoldenCommandFiles)
{
    const QString folder = root + QStringLiteral("kasa");
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Devices]\nFPType1=TFPEltrade\nFPMeth1='В БРОЙ'\n[TFPEltrade_1]\nLocation=0\n"
                                 "LocalDirectory=%1\n")
                      .arg(folder)
                      .toUtf8());
    }
    login("SYSADMIN", "admin");   // a cashier
    ASSERT_FALSE(HasFatalFailure());
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleOrderBufHeader SET PayMethod_Id = 'В БРОЙ', DirectPay = 1 "
                                "WHERE Id IN ('BUF-1-3', 'BUF-1-4')"));
    }
    TStringList list;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Devices, list);
    TFiscalPrinerData &fp = LocalData.FiscalPrinters[0];
    fp.FPType = list.Values(CorvanIni::key_FPType + QLatin1Char('1'));
    fp.FPMethods = list.Values(CorvanIni::key_FPMeth + QLatin1Char('1'));
    TStringList lines;
    GetSectionFromIni(CorvanClientINIFileName, CorvanIni::FiscalPrinterSection(fp.FPType, 1), lines);
    QStringList params;
    for (int i = 0; i < lines.Count(); ++i) params << lines.Strings(i);
    ASSERT_TRUE(CreateFiscalPrinterObject(fp.FPType, params, 1));
    LocalData.ShowChangeForm = false;
    SetFixedNow(EncodeDateTime(2024, 6, 17, 11, 20, 30, 0));
    const struct {
        const char *buffer;
        int operation;
        const char *golden;
    } cases[] = {{"BUF-1-3", 3, "buffer-invoice-receipt.bon"}, {"BUF-1-4", 4, "buffer-ship-invoice-receipt.bon"}};
    int taken = 0;
    for (const auto &c : cases) {
        TfEdSaleOrderBufer *card = open(c.buffer, c.operation);
        ASSERT_NE(card, nullptr) << c.buffer;
        card->acPostDocument->Execute();
        ASSERT_TRUE(VarIsArray(card->LastPosting)) << c.buffer << ": " << answers.Shown.join(u'|').toStdString();
        const QString invoice = VarToStr(card->LastPosting[2]);
        ASSERT_FALSE(invoice.isEmpty()) << c.buffer;
        ASSERT_TRUE(reader.WaitFor(++taken)) << c.buffer << ": " << answers.Shown.join(u'|').toStdString();
        const auto file = reader.Taken().at(taken - 1);
        const QString number =
            stored(QStringLiteral("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(invoice));
        EXPECT_TRUE(file.first.startsWith(number + QLatin1Char('_'))) << file.first.toStdString();
        QFile golden(QStringLiteral(CORVAN_SOURCE_DIR "/sales/orders/tests/golden/") + QString::fromLatin1(c.golden));
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << c.golden << ", taken:\n"
                                                      << Win1251ToString(file.second).toStdString();
        EXPECT_EQ(file.second, golden.readAll()) << c.golden << ":\n" << Win1251ToString(file.second).toStdString();
        EXPECT_EQ(
            stored(QStringLiteral("SELECT FiscalCheckPrinted FROM D_SaleInvoiceHeader WHERE Id = '%1'").arg(invoice)),
            "1")
            << c.buffer;
        FreeScreens();
    }
    ClearFixedNow();
    for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
        delete p.FPComp;
        p.FPComp = nullptr;
    }
}

}   // namespace OrderBufferCardTestUnit
