// The device factories: a driver class registered by name is created with the application object as owner, stored
// where the system finds it and handed its settings; an unknown name, a class without the interface, a slot out of
// range and a failing initialisation each give False without raising.
#include "base/forms/DeviceFactories.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/Base.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/ui/Forms.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"

#include <gtest/gtest.h>

namespace DeviceFactoriesTestUnit {
namespace {

QStringList lastParams;

class TTestPrinter : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;
    int PrintInvoice(const Variant &, const Variant &) override { return 0; }
    int PrintFiscalCheck(const Variant &, const Variant &, int) override { return 0; }
    int PrintLastFiscalCheck() override { return 0; }
    int PrintDayReportWithAnnul() override { return 0; }
    int PrintDayReportWithoutAnnul() override { return 0; }
    void InitPrintObject(const QStringList &slParams) override
    {
        lastParams = slParams;
        if (slParams.contains(QStringLiteral("Port=none"))) throw Exception(QStringLiteral("Портът липсва"));
    }
    int PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType) override { return 0; }
    int CashInOut(double) override { return 0; }
};

class TTestPaintMix : public TComponent, public IPaintMIXIntf {
public:
    using TComponent::TComponent;
    int ImportPaintsMIX(TClientDataSet *&, TClientDataSet *&, bool, IBaseIntf *) override { return 0; }
    void InitPaintsMIX(const QStringList &slParams) override { lastParams = slParams; }
};

// A registered class that is no device.
class TTestNoDevice : public TComponent {
public:
    using TComponent::TComponent;
};

// Stands in for the devices package's barcode window.
class TfBarcodeInput : public TForm {
public:
    using TForm::TForm;
};

class DeviceFactoriesTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TTestPrinter, TTestPaintMix, TTestNoDevice>(QStringLiteral("DEMO"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{});
        lastParams.clear();
    }
};

}

TEST_F(DeviceFactoriesTest, APrinterDriverIsMadeByItsNameStoredInItsSlotAndGivenItsSettings)
{
    const QStringList params = {QStringLiteral("Port=/dev/ttyS0"), QStringLiteral("Speed=9600")};
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TTestPrinter"), params, 1));
    TComponent *first = LocalData.FiscalPrinters[0].FPComp;
    ASSERT_NE(dynamic_cast<TTestPrinter *>(first), nullptr);
    EXPECT_EQ(first->Owner(), Application());
    EXPECT_EQ(lastParams, params);
    EXPECT_EQ(LocalData.FiscalPrinters[1].FPComp, nullptr);
    // A second call for the slot replaces the object; the first stays with the application object.
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TTestPrinter"), params, 1));
    EXPECT_NE(LocalData.FiscalPrinters[0].FPComp, first);
    EXPECT_EQ(first->Owner(), Application());
    ASSERT_TRUE(CreateFiscalPrinterObject(QStringLiteral("TTestPrinter"), {}, 3));
    EXPECT_NE(dynamic_cast<TTestPrinter *>(LocalData.FiscalPrinters[2].FPComp), nullptr);
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}

TEST_F(DeviceFactoriesTest, RefusalsGiveFalseAndLeaveTheSlotAsItWas)
{
    const struct {
        const char *name, *className, *param;
        int index;
        const char *logs;   // a part of the logged line; "" when nothing is logged
        bool stored;
    } cases[] = {
        {"an empty class name", "", "", 2, "", false},
        {"a driver whose package is not loaded", "TNoSuchPrinter", "", 2, "", false},
        {"a class that is no printer", "TTestNoDevice", "", 2, "", false},
        {"a slot below the table", "TTestPrinter", "", 0, "Няма фискален принтер с номер 0", false},
        {"a slot beyond the table", "TTestPrinter", "", 4, "Няма фискален принтер с номер 4", false},
        // The driver is stored before it is initialised, as it was made.
        {"a failing initialisation", "TTestPrinter", "Port=none", 2, "Портът липсва", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocalData.FiscalPrinters[1].FPComp = nullptr;
        logged.clear();
        const QStringList params = *c.param ? QStringList{QString::fromLatin1(c.param)} : QStringList{};
        EXPECT_FALSE(CreateFiscalPrinterObject(QString::fromLatin1(c.className), params, c.index));
        EXPECT_EQ(LocalData.FiscalPrinters[1].FPComp != nullptr, c.stored);
        if (*c.logs)
            EXPECT_TRUE(logged.join('\n').contains(QString::fromUtf8(c.logs))) << logged.join('\n').toStdString();
        else
            EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
    }
}

TEST_F(DeviceFactoriesTest, ThePaintMixDriverAndTheBarcodeWindowGoToTheDataModule)
{
    const QStringList params = {QStringLiteral("Folder=/srv/mix")};
    EXPECT_FALSE(CreatePaintsMIXObject(QStringLiteral("TTestNoDevice"), params));
    EXPECT_EQ(DM->PaintMIX, nullptr);
    ASSERT_TRUE(CreatePaintsMIXObject(QStringLiteral("TTestPaintMix"), params));
    EXPECT_NE(dynamic_cast<TTestPaintMix *>(DM->PaintMIX), nullptr);
    EXPECT_EQ(lastParams, params);

    // Without the devices package there is no barcode window; with its class registered, there is one.
    CreateBarcodeForm();
    EXPECT_EQ(DM->BarcodeForm, nullptr);
    RegisterFormClass<TfBarcodeInput>(QStringLiteral("the barcode window a screen opens by F3"));
    CreateBarcodeForm();
    ASSERT_NE(dynamic_cast<TfBarcodeInput *>(DM->BarcodeForm), nullptr);
    EXPECT_EQ(DM->BarcodeForm->Owner(), Application());
    EXPECT_TRUE(logged.isEmpty()) << logged.join('\n').toStdString();
}
}
