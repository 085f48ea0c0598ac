// The COM fiscal printers, absent on this system: the factory answers False for them with the reason logged, and
// an absent driver left in its slot refuses every printing operation with -1 and says why.
#include "device/fiscal/uComFiscalPrinters.h"

#include "base/connection/LocalData.h"
#include "base/forms/DeviceFactories.h"
#include "platform/rtl/Variant.h"
#include "testkit/Print.h"
#include "testkit/ScreenModuleFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace ComFiscalPrintersTestUnit {

class ComFiscalPrintersTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TFPDatecs, TFPDatecs8>(QStringLiteral("DEMO"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{});
    }
};

TEST_F(ComFiscalPrintersTest, CreatingACOMPrinterAnswersFalseAndLogsWhy)
{
    for (const char *cls : {"TFPDatecs", "TFPDatecs8"}) {
        SCOPED_TRACE(cls);
        logged.clear();
        EXPECT_FALSE(CreateFiscalPrinterObject(QString::fromLatin1(cls), {QStringLiteral("Computer=kasa1")}, 2));
        const QString log = logged.join('\n');
        EXPECT_TRUE(log.contains(QString::fromLatin1(cls)) && log.contains("COM драйвера")) << log.toStdString();
        EXPECT_EQ(logged.size(), 1) << log.toStdString();
    }
}

TEST_F(ComFiscalPrintersTest, AnAbsentDriverInItsSlotRefusesEveryOperation)
{
    EXPECT_FALSE(CreateFiscalPrinterObject(QStringLiteral("TFPDatecs8"), {}, 1));
    // The factory stores a driver before it takes its settings, so the slot may hold it: it prints nothing.
    auto *printer = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[0].FPComp);
    ASSERT_NE(printer, nullptr);
    const Variant common =
        VarArrayOf({Variant(QStringLiteral("0000000042")), Variant(12.5), Variant::Null(), Variant(1)});
    const Variant items = VarArrayOf(
        {VarArrayOf({Variant(QStringLiteral("Хляб")), Variant(1.25), Variant(10.0), Variant(1), Variant(QString())})});
    const struct {
        const char *name;
        std::function<int()> call;
    } cases[] = {
        {"PrintInvoice", [&] { return printer->PrintInvoice(common, items); }},
        {"PrintFiscalCheck", [&] { return printer->PrintFiscalCheck(common, items, 1); }},
        {"PrintLastFiscalCheck", [&] { return printer->PrintLastFiscalCheck(); }},
        {"PrintDayReportWithAnnul", [&] { return printer->PrintDayReportWithAnnul(); }},
        {"PrintDayReportWithoutAnnul", [&] { return printer->PrintDayReportWithoutAnnul(); }},
        {"PrintReportByPeriod",
         [&] { return printer->PrintReportByPeriod(TDateTime(46000), TDateTime(46030), fprtDetail); }},
        {"CashInOut", [&] { return printer->CashInOut(-20); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        ui.ExpectMessage(mrOk, "TFPDatecs8");
        EXPECT_EQ(c.call(), -1);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged.at(0).contains("TFPDatecs8") && logged.at(0).contains("COM драйвера"))
            << logged.at(0).toStdString();
    }
}

}   // namespace ComFiscalPrintersTestUnit
