// A cash receipt with change against the server program, printed through the device factory on the test driver
// TFPProbePrinter as the main window makes it from the client ini ([Devices] and the driver's section): the demo
// sale document paid in cash is posted, the cash dialog shows the cash total and computes the change, the user
// agrees to print, the driver is asked for [document number, amount, Null, fiscal type] with the server's receipt
// lines on printer 1, and the server marks the invoice's receipt printed.
#include "probe/fiscal/uFPProbePrinter.h"

#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uChangeCalculation.h"
#include "base/forms/Base.h"
#include "base/forms/DeviceFactories.h"
#include "base/forms/ScreenDecl.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanIniNames.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ExtCtrls.h"
#include "testkit/ServerProgramFixture.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ProbePrinterReceiptTestUnit {

// A screen that takes payments: the root screen's cash receipt is what is tested.
class TfReceiptProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration ReceiptProbeDecl(typeid(TfReceiptProbe), R"~(
object pnlClient: TPanel Align=alClient
)~");

namespace {
class ProbePrinterReceiptTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("probe-receipt"), QStringLiteral(CORVAN_APPSERVER_EXE),
                     QStringLiteral(CORVAN_TEST_SERVER_DIRS));
        TFPProbePrinter::ClearCalls();
    }
    void TearDown() override
    {
        delete screen;
        screen = nullptr;
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) delete p.FPComp;
        TFPProbePrinter::ClearCalls();
        ServerProgramTest::TearDown();
    }
    // The client ini's devices and the driver's section, as the settings dialog writes them.
    void writeDevices(const QString &log)
    {
        QFile ini(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("[Devices]\nFPType1=TFPProbePrinter\nFPMeth1='В БРОЙ'\n"
                                 "[TFPProbePrinter_1]\nName=Каса 1\nLogFile=%1\n")
                      .arg(log)
                      .toUtf8());
    }
    // What the main window does with them: slot 1's driver by its class, given its section's lines.
    void createDevices()
    {
        TStringList devices;
        GetSectionFromIni(CorvanClientINIFileName, CorvanIni::sec_Devices, devices);
        TFiscalPrinerData &fp = LocalData.FiscalPrinters[0];
        fp.FPType = devices.Values(CorvanIni::key_FPType + QLatin1Char('1'));
        fp.FPMethods = devices.Values(CorvanIni::key_FPMeth + QLatin1Char('1'));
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
        return v;
    }
    TfReceiptProbe *screen = nullptr;
};
}   // namespace

TEST_F(ProbePrinterReceiptTest, ACashReceiptWithChangeReachesTheTestDriverAndTheServer)
{
    const QString log = root + QStringLiteral("receipts.log");
    writeDevices(log);
    // The demo document is paid in cash: posted by the company's cashier.
    login("IVAN", "ivan2024", "1");
    if (HasFatalFailure()) return;
    createDevices();
    if (HasFatalFailure()) return;
    auto *driver = dynamic_cast<TFPProbePrinter *>(LocalData.FiscalPrinters[0].FPComp);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(driver->Params().contains(QStringLiteral("Name=Каса 1")));
    LocalData.ShowChangeForm = true;

    // The demo document paid in cash, posted: its invoice, number and payment document.
    Variant created;
    ASSERT_EQ(dm->GetServerMethods()->PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
    ASSERT_TRUE(VarIsArray(created));
    ASSERT_GE(created.Count(), 4);
    const QString invoice = VarToStr(created[created.LowBound()]);
    const QString number = VarToStr(created[created.LowBound() + 2]);
    const QString payments = VarToStr(created[created.LowBound() + 3]);
    ASSERT_FALSE(invoice.isEmpty());
    ASSERT_FALSE(payments.isEmpty());
    EXPECT_EQ(value(QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("FiscalCheckPrinted"), invoice).ToInt(), 0);

    screen = new TfReceiptProbe(nullptr);
    screen->Construct();
    // The cash dialog shows the cash total; 200.00 handed over gives 26.34 back.
    QString shownTotal, shownChange;
    ui.ExpectModal(
        [&](TCustomForm *f) {
            auto *d = dynamic_cast<TfChangeCalculation *>(f);
            ASSERT_NE(d, nullptr);
            shownTotal = d->edTotal->Text();
            EXPECT_EQ(d->edCash->Text(), shownTotal);
            d->edCash->SetText(QString());
            for (QChar ch : QStringLiteral("200")) d->edCash->TypeChar(ch);
            d->edCash->PressKey(VK_RETURN);
            shownChange = d->edChange->Text();
            d->btnOk->Click();
        },
        QStringLiteral("TfChangeCalculation"));
    // Cash asks before its receipt is printed.
    ui.ExpectMessage(mrYes, QStringLiteral("фискален бон"));
    const Variant rows =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("В БРОЙ")), Variant(173.66), Variant(1), Variant(0)})});
    EXPECT_TRUE(screen->DoCashPrint(invoice, payments, QString(), rows, 0, false));
    EXPECT_EQ(shownTotal, "173.66");
    EXPECT_EQ(shownChange, "26.34");

    const QList<TFPProbeCall> calls = TFPProbePrinter::Calls();
    ASSERT_EQ(calls.size(), 1);
    const TFPProbeCall &call = calls[0];
    EXPECT_EQ(call.Operation, "PrintFiscalCheck");
    EXPECT_EQ(call.Idx, 1);
    EXPECT_EQ(call.Printer, "Каса 1");
    ASSERT_EQ(call.CommonParams.Count(), 4);
    EXPECT_EQ(VarToStr(call.CommonParams[0]), number);   // read from the invoice: none was passed
    EXPECT_NEAR(call.CommonParams[1].ToDouble(), 173.66, 1e-9);
    EXPECT_TRUE(call.CommonParams[2].IsNull());
    EXPECT_EQ(call.CommonParams[3].ToInt(), 0);
    // The server's receipt lines of the invoice: one a document line.
    ASSERT_TRUE(VarIsArray(call.ItemParams));
    EXPECT_EQ(call.ItemParams.Count(), 2);
    // The driver's own record, in the file its section names.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).startsWith(QStringLiteral("PrintFiscalCheck 1 [") + number));
    // The confirmation reached the server.
    EXPECT_EQ(value(QStringLiteral("D_SaleInvoiceHeader"), QStringLiteral("FiscalCheckPrinted"), invoice).ToInt(), 1);
}

}   // namespace ProbePrinterReceiptTestUnit
