// The demo sale document paid in cash against the demo server, its receipt printed by the root screen's cash
// receipt through the Eltrade driver the main window makes from the client ini: the command file reaches a fake
// reader over a temporary folder with the server's receipt lines, and the server marks the invoice's receipt
// printed; with the reader's folder not writable nothing is marked.
#include "device/fiscal/tests/FakeReader.h"
#include "device/fiscal/uFiscalPrinters.h"

#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/Base.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

namespace DemoReceiptTestUnit {

// A screen that takes payments: the root screen's cash receipt is what is tested.
class TfReceiptScreen : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration ReceiptScreenDecl(typeid(TfReceiptScreen), R"~(
object pnlClient: TPanel Align=alClient
)~");

namespace {
class DemoReceiptTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("demo-receipt"));
        if (HasFatalFailure()) return;
        registerProbes<TFPEltrade>();
        folder = root + QStringLiteral("kasa");
    }
    void TearDown() override
    {
        ClearFixedNow();
        delete screen;
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        ScreenServerTest::TearDown();
    }
    // The client ini's devices and the driver's section, as the settings screens write them, and what the main
    // window makes of them.
    void devices(const QString &dir)
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Devices]\nFPType1=TFPEltrade\nFPMeth1='В БРОЙ'\n[TFPEltrade_1]\nLocation=0\n"
                                 "LocalDirectory=%1\n")
                      .arg(dir)
                      .toUtf8());
        ini.close();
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
    }
    Variant value(const QString &table, const QString &field, const QString &id)
    {
        Variant v;
        const Variant filter = VarArrayOf({VarArrayOf(
            {Variant(QStringLiteral("Id")), Variant(QStringLiteral("=")), Variant(id), Variant(QString())})});
        EXPECT_EQ(dm->GetServerMethods()->RequestValue(0, table, field, filter, v, false), 1) << field.toStdString();
        while (VarIsArray(v) && v.Count() > 0) v = v[v.LowBound()];
        return v;
    }
    // Posts the demo document paid in cash: its invoice, number and payment document.
    void post(QString &invoice, QString &number, QString &payments)
    {
        Variant created;
        ASSERT_EQ(dm->GetServerMethods()->PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
        ASSERT_TRUE(VarIsArray(created));
        ASSERT_GE(created.Count(), 4);
        invoice = VarToStr(created[created.LowBound()]);
        number = VarToStr(created[created.LowBound() + 2]);
        payments = VarToStr(created[created.LowBound() + 3]);
        ASSERT_FALSE(invoice.isEmpty());
    }
    bool printCash(const QString &invoice, const QString &payments)
    {
        screen = new TfReceiptScreen(nullptr);
        screen->Construct();
        ui.ExpectMessage(mrYes, QStringLiteral("фискален бон"));
        const Variant rows =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("В БРОЙ")), Variant(173.66), Variant(1), Variant(0)})});
        return screen->DoCashPrint(invoice, payments, QString(), rows, 0, false);
    }
    QString folder;
    TfReceiptScreen *screen = nullptr;
};
}   // namespace

TEST_F(DemoReceiptTest, ACashSaleReachesTheReaderAndIsMarkedPrinted)
{
    TFakeReader reader(folder, QStringLiteral("\\.bon$"));
    // The demo document is paid in cash: posted by the company's cashier.
    login("IVAN", "ivan2024");
    if (HasFatalFailure()) return;
    devices(folder);
    if (HasFatalFailure()) return;
    LocalData.ShowChangeForm = false;
    SetFixedNow(EncodeDateTime(2024, 3, 14, 14, 30, 5, 120));
    QString invoice, number, payments;
    post(invoice, number, payments);
    if (HasFatalFailure()) return;
    EXPECT_EQ(value(QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("FiscalCheckPrinted"), invoice).ToInt(), 0);

    EXPECT_TRUE(printCash(invoice, payments));
    ASSERT_TRUE(reader.WaitFor(1));
    const auto taken = reader.Taken().at(0);
    EXPECT_EQ(taken.first, number + QStringLiteral("_143005120.bon"));
    // The company asks for the document number; the server's two receipt lines; paid in cash, 173.66.
    QStringList lines = Win1251ToString(taken.second).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 5) << Win1251ToString(taken.second).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Документ No: "));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("%^")) && lines[1].endsWith(QLatin1Char('^')));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("%^")) && lines[2].endsWith(QLatin1Char('^')));
    EXPECT_EQ(lines[3], QStringLiteral("#E1173.66"));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(value(QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("FiscalCheckPrinted"), invoice).ToInt(), 1);
}

TEST_F(DemoReceiptTest, AReceiptThatCannotBeWrittenIsNotMarkedPrinted)
{
    QFile blocker(root + QStringLiteral("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The demo document is paid in cash: posted by the company's cashier.
    login("IVAN", "ivan2024");
    if (HasFatalFailure()) return;
    devices(root + QStringLiteral("blocked/kasa"));
    if (HasFatalFailure()) return;
    LocalData.ShowChangeForm = false;
    QString invoice, number, payments;
    post(invoice, number, payments);
    if (HasFatalFailure()) return;
    printCash(invoice, payments);
    EXPECT_EQ(value(QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("FiscalCheckPrinted"), invoice).ToInt(), 0);
    EXPECT_TRUE(logged.join('\n').contains(QStringLiteral("не може да бъде създадена")))
        << logged.join('\n').toStdString();
}

}   // namespace DemoReceiptTestUnit
