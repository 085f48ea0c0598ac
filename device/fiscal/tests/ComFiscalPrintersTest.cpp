// The COM fiscal printers through the scripted double of the maker's driver: the settings and the driver's
// initialisation, the receipt's calls (item lines by the template, the split every 249 items, the payment types),
// the recovery of a receipt left open, call failures, status texts, copies, daily and period reports; and a
// ProgID nothing is bound to, as on this system.
#include "device/fiscal/tests/ScriptedFiscal.h"
#include "device/fiscal/uComFiscalPrinters.h"

#include "base/connection/LocalData.h"
#include "base/forms/DeviceFactories.h"
#include "base/utils/CommonUtilsEncode.h"
#include "platform/rtl/Variant.h"
#include "testkit/ScreenModuleFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace ComFiscalPrintersTestUnit {

namespace {
// Lists and texts compared as UTF-8, so that a failure shows them.
std::string text(const QStringList &l)
{
    // The newline after each bar puts every call on a line of its own in the failure message.
    return l.join(QStringLiteral("|\n")).toStdString();
}
std::string text(const QString &s)
{
    return s.toStdString();
}
// make() passes this as DriverName and TearDown unbinds it, so it must be the name under which
// BindScriptedFiscal binds the script.
const QString kProgID = QStringLiteral("Corvan.ScriptedFiscal");

// One receipt item in the order the printer reads it: article, price, quantity, tax group and an
// empty fifth element. Price comes before quantity; both are doubles, so a swap would compile and
// still give the same line total.
Variant row(const QString &article, double price, double qty, int tax)
{
    return VarArrayOf({Variant(article), Variant(price), Variant(qty), Variant(tax), Variant(QString())});
}

// The receipt's common data, with the payment type as its fourth element. The type is passed as a
// Variant so that a test can also give a text or a real number, which the printer treats
// differently from an integer.
Variant common(double amount, const Variant &type)
{
    return VarArrayOf({Variant(QStringLiteral("0000000042")), Variant(amount), Variant::Null(), type});
}

// The calls of the script without the status queries.
QStringList without(const QStringList &calls, const QString &prefix)
{
    // The remaining calls keep their order, so the result can still be compared as a sequence.
    QStringList out;
    for (const QString &c : calls)
        if (!c.startsWith(prefix)) out << c;
    return out;
}
}   // namespace

// Printers live in the global LocalData and talk to the shared script, which records each driver
// call as text and plays the printer's state. A test sets up the script, runs an operation and
// compares the recorded calls. Message boxes must be announced with ui.ExpectMessage before the
// call that shows them.
class ComFiscalPrintersTest : public ScreenModuleTest {
protected:
    void SetUp() override
    {
        SetUpScreens<TFPDatecs, TFPDatecs8>(QStringLiteral("DEMO"));
        module = std::make_unique<TScreenDataModule>(QHash<int, TScreenTable>{});
        // The script has to be bound before a printer is created, because creation already calls
        // the driver.
        script = BindScriptedFiscal();
    }
    void TearDown() override
    {
        // LocalData outlives the test, so each printer is deleted and its pointer cleared;
        // otherwise the next test would find a dangling one. This happens before the driver name
        // is unbound.
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        RegisterFiscalDispatch(kProgID, nullptr);
        ScreenModuleTest::TearDown();
    }
    // Creates a printer in slot 1 with the scripted driver and returns it. The extra parameters
    // follow the two standard ones. The result is null when the object made is not a TFPDatecs.
    TFPDatecs *make(const char *cls = "TFPDatecs", QStringList extra = {})
    {
        // The operator password is given encoded, as the settings hold it; the receipt tests then
        // see it decoded in the OpenFiscalCheck call.
        QStringList params{QStringLiteral("DriverName=") + kProgID,
                           QStringLiteral("OperPass=") + StrEncode(QStringLiteral("0000"), c_FormatMIME64Ini)};
        params += extra;
        // EXPECT is needed here, since the ASSERT macros only work in functions that return void.
        EXPECT_TRUE(CreateFiscalPrinterObject(QString::fromLatin1(cls), params, 1));
        auto *p = dynamic_cast<TFPDatecs *>(LocalData.FiscalPrinters[0].FPComp);
        // Drops the calls made during creation, so a test sees only those of its own operations.
        script->Calls.clear();
        return p;
    }
    std::shared_ptr<TFiscalScript> script;
};

TEST_F(ComFiscalPrintersTest, TheSettingsReachTheDriverAndTheHeaderAndFooterLines)
{
    // Created directly and not by make(), which would clear the very calls this test checks.
    ASSERT_TRUE(CreateFiscalPrinterObject(
        QStringLiteral("TFPDatecs"),
        {QStringLiteral("ComputerName=kasa2"), QStringLiteral("DriverName=") + kProgID, QStringLiteral("Port=259"),
         QStringLiteral("BaudRate=19200"), QStringLiteral("Byte=7"), QStringLiteral("TimeOut=300"),
         QStringLiteral("HeaderText=Магазин Лале<EOL>ул. Роза 5<EOL>"), QStringLiteral("FooterText="),
         QStringLiteral("OperatorCode=x"),
         QStringLiteral("OperName=") + StrEncode(QStringLiteral("Иван"), c_FormatMIME64Ini),
         QStringLiteral("TotalFreeLine=1")},
        1));
    auto *p = dynamic_cast<TFPDatecs *>(LocalData.FiscalPrinters[0].FPComp);
    ASSERT_NE(p, nullptr);
    // Port and timeout are kept as single bytes: 259 - 256 = 3 and 300 - 256 = 44.
    EXPECT_EQ(p->FPPort, 3);
    EXPECT_EQ(p->FPTimeOut, 44);
    // The operator code "x" is no number, so the code becomes 1.
    EXPECT_EQ(p->FPOperCode, 1);
    EXPECT_EQ(p->FPOperator, QStringLiteral("Иван"));
    EXPECT_TRUE(p->FPFreeLineTotal);
    EXPECT_FALSE(p->FPFreeLineHeader);
    // Header lines are numbered from 0 and footer lines from 6. Blank ones are sent as empty texts
    // too, here 2, 6 and 7.
    EXPECT_EQ(script->Calls,
              (QStringList{"create on 'kasa2'", "Init 3 19200 1 0 7", "SetHeaderAndFooter 0 'Магазин Лале'",
                           "SetHeaderAndFooter 1 'ул. Роза 5'", "SetHeaderAndFooter 2 ''", "SetHeaderAndFooter 6 ''",
                           "SetHeaderAndFooter 7 ''"}));
}

TEST_F(ComFiscalPrintersTest, WithoutABoundDriverThePrinterStaysAndRefusesItsOperations)
{
    // The missing driver is reported once, at creation, yet creation succeeds and the component
    // stays in slot 2.
    ui.ExpectMessage(mrOk, QStringLiteral("Липсва драйвер за фискален принтер!"));
    EXPECT_TRUE(
        CreateFiscalPrinterObject(QStringLiteral("TFPDatecs8"), {QStringLiteral("DriverName=FP3530.Driver")}, 2));
    auto *p = Supports<IFiscalPrinterIntf>(LocalData.FiscalPrinters[1].FPComp);
    ASSERT_NE(p, nullptr);
    const Variant items = VarArrayOf({row(QStringLiteral("Хляб"), 1.25, 10, 1)});
    // Without a driver the results differ by operation: most give -1, some of them with a message,
    // but a receipt without rows gives 1 and CashInOut gives 0.
    const struct {
        const char *name;
        std::function<int()> call;
        int result;
        const char *message;   // the message shown, or none
    } cases[] = {
        {"PrintInvoice", [&] { return p->PrintInvoice(common(1, Variant(1)), items); }, -1, nullptr},
        {"PrintFiscalCheck", [&] { return p->PrintFiscalCheck(common(12.5, Variant(1)), items, 2); }, -1,
         "Грешка: Липсва драйвер"},
        {"PrintFiscalCheck without rows",
         [&] { return p->PrintFiscalCheck(common(12.5, Variant(1)), Variant::Null(), 2); }, 1, nullptr},
        {"PrintLastFiscalCheck", [&] { return p->PrintLastFiscalCheck(); }, -1, "Липсва драйвер"},
        {"PrintDayReportWithAnnul", [&] { return p->PrintDayReportWithAnnul(); }, -1, nullptr},
        {"PrintDayReportWithoutAnnul", [&] { return p->PrintDayReportWithoutAnnul(); }, -1, nullptr},
        {"PrintReportByPeriod",
         [&] { return p->PrintReportByPeriod(EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), fprtDetail); }, -1,
         "Липсва драйвер"},
        {"CashInOut", [&] { return p->CashInOut(-20); }, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message) ui.ExpectMessage(mrOk, QString::fromUtf8(c.message));
        EXPECT_EQ(c.call(), c.result);
    }
    // The script is still bound under its own name, so an empty list shows that no operation fell
    // back to it.
    EXPECT_TRUE(script->Calls.isEmpty());
}

TEST_F(ComFiscalPrintersTest, AReceiptSellsItsItemsByTheTemplateAndPaysByThePaymentType)
{
    TFPDatecs *p = make("TFPDatecs", {QStringLiteral("FiscalCheckFormat=<NAME><NEWLINE>КОЛ. <QUANTITY> x <PRICE>")});
    ASSERT_NE(p, nullptr);
    const Variant items =
        VarArrayOf({row(QStringLiteral("Мляко"), 1.5, 2, 20), row(QStringLiteral("Вода"), 0.8, 1, 0)});
    EXPECT_EQ(p->PrintFiscalCheck(common(3.5, Variant(2)), items, 1), 0);
    // The line is padded to 24 characters at the gap after the first word: 4 for the label, 8
    // spaces and 12 for "2.000 x 1.50".
    const QString line2 = QStringLiteral("КОЛ.") + QString(8, ' ') + QStringLiteral("2.000 x 1.50");
    ASSERT_EQ(line2.size(), 24);
    // Sell gets the line totals, 1.5 x 2 = 3 and 0.8 x 1 = 0.8. The payment is their sum, 3.8, and
    // not the 3.5 of the common data. Tax 20 gives group B and tax 0 group A; payment type 2 gives
    // D.
    EXPECT_EQ(text(script->Calls),
              text(QStringList{"GetPrinterStatus", "OpenFiscalCheck 1 '0000' 1", "Sell 'Мляко' '" + line2 + "' B 3 0",
                               "Sell 'Вода' 'КОЛ.        1.000 x 0.80' A 0.8 0", "SubTotal",
                               "Total 'Документ No : ' '" + QString(25, ' ') + "' D 3.8", "CloseFiscalCheck"}));
    // Payment types: 1 P, 3 N, 4 C; 5, a text, a real number and a missing element P.
    const struct {
        Variant common;
        const char *pay;
    } pays[] = {{common(1, Variant(1)), "P"},
                {common(1, Variant(3)), "N"},
                {common(1, Variant(4)), "C"},
                {common(1, Variant(5)), "P"},
                {common(1, Variant(QStringLiteral("2"))), "P"},
                {common(1, Variant(2.0)), "P"},
                {VarArrayOf({Variant(1), Variant(1.0)}), "P"}};
    for (const auto &c : pays) {
        script->Calls.clear();
        EXPECT_EQ(p->PrintFiscalCheck(c.common, items, 1), 0);
        // Guards the index below: Total is the last call but one, just before CloseFiscalCheck.
        ASSERT_GE(script->Calls.size(), 2);
        // The closing quote and the spaces around the letter keep the match off letters inside the
        // printed texts.
        EXPECT_TRUE(script->Calls[script->Calls.size() - 2].contains(QStringLiteral("' %1 ").arg(c.pay)))
            << script->Calls[script->Calls.size() - 2].toStdString();
    }
}

TEST_F(ComFiscalPrintersTest, TwoHundredFiftyItemsPrintAsTwoReceiptsTheFirstPaidWithItsSubtotal)
{
    TFPDatecs *p = make("TFPDatecs", {QStringLiteral("FiscalCheckFormat=<NAME>")});
    ASSERT_NE(p, nullptr);
    TVariantArray rows;
    for (int i = 0; i < 250; ++i) rows << row(QStringLiteral("Артикул %1").arg(i), 1, 1, 1);
    EXPECT_EQ(p->PrintFiscalCheck(common(10, Variant(1)), VarArrayOf(rows), 1), 0);
    // The item lines are left out so that the frame of both receipts can be compared whole.
    const QStringList calls = without(script->Calls, QStringLiteral("Sell"));
    EXPECT_EQ(calls,
              (QStringList{"GetPrinterStatus", "OpenFiscalCheck 1 '0000' 1", "SubTotal",
                           "Total 'Документ No : ' '" + QString(25, ' ') + "' P 249", "CloseFiscalCheck",
                           "OpenFiscalCheck 1 '0000' 1", "SubTotal",
                           "Total 'Документ No : ' '" + QString(25, ' ') + "' P 249", "CloseFiscalCheck"}));
    EXPECT_EQ(script->Calls.filter(QStringLiteral("Sell")).size(), 250);
    // Position 255 proves where the split falls: status and open take 0 and 1, the first 249 sales
    // 2 to 250, then come subtotal, total, close and the second open at 254. Articles count from
    // 0, so number 249 is the 250th item.
    EXPECT_EQ(script->Calls.indexOf(QStringLiteral("Sell 'Артикул 249' '' B 1 0")), 255);
}

TEST_F(ComFiscalPrintersTest, ABlankTemplateFallsBackToTheBuiltInOneAndALongLineIsRefused)
{
    TFPDatecs *p = make();
    const Variant items = VarArrayOf({row(QStringLiteral("Мляко"), 1.5, 2, 0)});
    // No FiscalCheckFormat was given: the receipt still succeeds, and the fallback is noted in the
    // log.
    EXPECT_EQ(p->PrintFiscalCheck(common(3, Variant(1)), items, 1), 0);
    EXPECT_TRUE(logged.contains(QStringLiteral("FP ERROR")));
    // With the status and open calls removed, the first three entries are the item's own lines.
    // Each of the two padded ones is again 24 characters wide.
    const QStringList sells = without(without(script->Calls, "GetPrinterStatus"), "Open");
    ASSERT_GE(sells.size(), 3);
    EXPECT_EQ(text(sells[0]), text(QStringLiteral("PrintFiscalText 'Мляко'")));
    EXPECT_EQ(text(sells[1]),
              text(QStringLiteral("PrintFiscalText 'ЕДИН. ЦЕНА") + QString(10, ' ') + QStringLiteral("1.50'")));
    EXPECT_EQ(text(sells[2]),
              text(QStringLiteral("Sell 'КОЛИЧЕСТВО") + QString(9, ' ') + QStringLiteral("2.000' 'ОБЩО' A 3 0")));

    // A substituted value longer than a line: told, then the fallback.
    QStringList lines;
    TFiscalCheckItem item;
    item.Article = QStringLiteral("X");
    // With three decimals this quantity takes 23 digits, a point and 3 more digits, 27 characters
    // against a line of 24.
    item.Quantity = 1e22;
    ui.ExpectMessage(mrOk, QStringLiteral("превишава максималната дължина"));
    EXPECT_EQ(p->FormatCheckLine(QStringLiteral("<QUANTITY>"), item, lines), -1);
}

TEST_F(ComFiscalPrintersTest, AReceiptLeftOpenIsOfferedToBeClosedFirst)
{
    TFPDatecs *p = make("TFPDatecs", {QStringLiteral("FiscalCheckFormat=<NAME>")});
    const Variant items = VarArrayOf({row(QStringLiteral("Хляб"), 1, 1, 1)});
    // The script now reports a receipt that an earlier operation left unfinished, with 7.5 to pay.
    script->ReceiptOpen = true;
    script->OpenAmount = 7.5;
    // No: the new receipt is not printed.
    ui.ExpectMessage(mrNo, QStringLiteral("Съществува отворен фискален бон"));
    // Declining the question leads to this second message; the two are expected in the order they
    // appear.
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при приключване на бон!"));
    EXPECT_EQ(p->PrintFiscalCheck(common(1, Variant(1)), items, 1), -1);
    EXPECT_EQ(script->Calls.filter(QStringLiteral("OpenFiscalCheck")).size(), 0);
    // Yes: the open receipt is paid with its own amount and closed, then the new one prints.
    script->Calls.clear();
    // The refusal left the script's receipt open, so the same question comes again.
    ui.ExpectMessage(mrYes, QStringLiteral("Съществува отворен фискален бон"));
    EXPECT_EQ(p->PrintFiscalCheck(common(1, Variant(1)), items, 1), 0);
    const QStringList calls = without(script->Calls, QStringLiteral("GetPrinterStatus"));
    ASSERT_GE(calls.size(), 4);
    EXPECT_EQ(calls[0], QStringLiteral("CheckFiscalCloseStatus"));
    EXPECT_TRUE(calls[1].startsWith(QStringLiteral("Total")) && calls[1].endsWith(QStringLiteral(" P 7.5")));
    EXPECT_EQ(calls[2], QStringLiteral("CloseFiscalCheck"));
    EXPECT_EQ(calls[3], QStringLiteral("OpenFiscalCheck 1 '0000' 1"));
}

TEST_F(ComFiscalPrintersTest, AFailedSaleEndsTheReceiptWithTheStatusAndTheLog)
{
    TFPDatecs *p = make("TFPDatecs", {QStringLiteral("FiscalCheckFormat=<NAME>")});
    // Only the sale fails; OpenFiscalCheck before it succeeds, which is why a receipt is left
    // open.
    script->Failing << QStringLiteral("Sell");
    script->Status[0] = 0x01;   // wrong parameters
    // The receipt stays open on the printer: closing it is offered, the user declines.
    ui.ExpectMessage(mrNo, QStringLiteral("Съществува отворен фискален бон"));
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка: Грешни параметри!Отворен е фискален бон!"));
    EXPECT_EQ(p->PrintFiscalCheck(common(1, Variant(1)), VarArrayOf({row(QStringLiteral("Хляб"), 1, 1, 1)}), 1), -1);
    ASSERT_GE(logged.size(), 2);
    // The log's first entry adds a hint about the tax groups to the status text; the second holds
    // the error code and the name of the failing method.
    EXPECT_EQ(logged.at(0), QStringLiteral("Грешни параметри!Отворен е фискален бон!Проверете данъчните групи!"));
    EXPECT_TRUE(logged.at(1).contains(QStringLiteral("ErrorCode : -1")) &&
                logged.at(1).contains(QStringLiteral("Additional : FPDatecs.PrintFiscalCheck")))
        << logged.at(1).toStdString();
    EXPECT_EQ(script->Calls.filter(QStringLiteral("CloseFiscalCheck")).size(), 0);
}

TEST_F(ComFiscalPrintersTest, TheStatusBytesReadAsTheirMessages)
{
    TFPDatecs *p = make();
    QString status;
    // Four of this byte's bits report a good state when set, so clearing the byte brings up all
    // four messages at once.
    script->Status[5] = 0;
    ASSERT_TRUE(p->GetPrinterStatus(status));
    EXPECT_EQ(status,
              QStringLiteral("Фискалната памет не е форматирана!Фискалният принтер не е фискализиран!"
                             "Не е установен серийният номер на фискалния принтер!"
                             "Не е установен номерът на фискалната памет!"));
    // 0x3A sets four bits (0x02, 0x08, 0x10 and 0x20), and the four messages disappear. The bits
    // set in bytes 2 and 4 work the other way: each adds its message.
    script->Status[5] = 0x3A;
    script->Status[2] = 0x01;
    script->Status[4] = 0x10;
    ASSERT_TRUE(p->GetPrinterStatus(status));
    EXPECT_EQ(status, QStringLiteral("Хартията е свършила!Фискалната памет е пълна!"));
    // Byte 2 holds 0x01, which shares no bit with the mask 0x28, so the answer is 0. The negative
    // results tell errors apart: -2 for a byte index out of range, -3 for a failed status query.
    EXPECT_EQ(p->GetPrinterStatusBit(2, 0x28), 0);
    EXPECT_EQ(p->GetPrinterStatusBit(6, 0x28), -2);
    script->Failing << QStringLiteral("GetPrinterStatus");
    ui.ExpectMessage(mrOk, QStringLiteral("статус-бит"));
    EXPECT_EQ(p->GetPrinterStatusBit(2, 0x28), -3);
}

TEST_F(ComFiscalPrintersTest, CopiesAndReportsCallTheirDriverMethods)
{
    TFPDatecs *p = make();
    ui.ExpectMessage(mrYes, QStringLiteral("дубликат"));
    EXPECT_EQ(p->PrintLastFiscalCheck(), 0);
    ui.ExpectMessage(mrNo, QStringLiteral("дубликат"));
    // A declined copy returns 1, neither success nor failure, and makes no driver call; the list
    // below therefore has just one PrintDoubleCheck.
    EXPECT_EQ(p->PrintLastFiscalCheck(), 1);
    // The driver method is the same for both daily reports; the argument decides, 1 with annulment
    // and 3 without.
    EXPECT_EQ(p->PrintDayReportWithAnnul(), 0);
    EXPECT_EQ(p->PrintDayReportWithoutAnnul(), 0);
    // For a period the report type picks the method: simple asks for the sums, detailed prints the
    // fiscal memory by dates.
    EXPECT_EQ(p->PrintReportByPeriod(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), fprtSimple), 0);
    EXPECT_EQ(p->PrintReportByPeriod(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), fprtDetail), 0);
    EXPECT_EQ(without(script->Calls, QStringLiteral("GetPrinterStatus")),
              (QStringList{"PrintDoubleCheck 1", "DailyReport 1", "DailyReport 3",
                           "GetSumsByPeriod 01.02.2026 28.02.2026", "PrintFiscalMemoryByDates 01.02.2026 28.02.2026"}));

    // This printer takes slot 1 over and make() clears the calls, so the next list holds only what
    // TFPDatecs8 sends.
    TFPDatecs *p8 = make("TFPDatecs8");
    EXPECT_EQ(p8->PrintDayReportWithAnnul(), 0);
    EXPECT_EQ(p8->PrintReportByPeriod(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), fprtDetail), 0);
    // Compared unfiltered: these reports make no status query, unlike those of TFPDatecs.
    EXPECT_EQ(script->Calls,
              (QStringList{"CUSTOM_CMD_1 120 'PS' ''", "CUSTOM_CMD_1 120 'E' ''", "DAILY_REPORT_8 1 1",
                           "PRINT_FMBYDATES 01.02.2026 28.02.2026 1"}));
    // Failures: the user is told, -1.
    script->Failing << QStringLiteral("DAILY_REPORT_8") << QStringLiteral("PRINT_FMBYDATES");
    ui.ExpectMessage(mrOk, QStringLiteral("Грешка при печат на дневен отчет!"));
    EXPECT_EQ(p8->PrintDayReportWithoutAnnul(), -1);
    ui.ExpectMessage(mrOk, QStringLiteral("за периода от 01.02.2026 до 28.02.2026!"));
    EXPECT_EQ(p8->PrintReportByPeriod(EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), fprtSimple), -1);
}

TEST_F(ComFiscalPrintersTest, AReceiptOfASlotWithCopiesAsksForTheCopyAfterIt)
{
    TFPDatecs *p = make("TFPDatecs", {QStringLiteral("FiscalCheckFormat=<NAME>")});
    // The copy setting is read from the slot passed as the last argument, 3 (index 2), although
    // the printer object itself sits in slot 1.
    LocalData.FiscalPrinters[2].FPDublicate = true;
    ui.ExpectMessage(mrYes, QStringLiteral("дубликат"));
    EXPECT_EQ(p->PrintFiscalCheck(common(1, Variant(1)), VarArrayOf({row(QStringLiteral("Хляб"), 1, 1, 1)}), 3), 0);
    EXPECT_EQ(script->Calls.last(), QStringLiteral("PrintDoubleCheck 1"));
    // An empty item list: nothing reaches the printer.
    script->Calls.clear();
    ui.ExpectMessage(mrOk, QStringLiteral("Липсват данни за фискалния бон!"));
    // An empty array is refused with a message and -1, while Null rows, as in the test without a
    // driver, return 1 silently.
    EXPECT_EQ(p->PrintFiscalCheck(common(1, Variant(1)), VarArrayOf(TVariantArray()), 3), -1);
    EXPECT_TRUE(script->Calls.isEmpty());
}

}   // namespace ComFiscalPrintersTestUnit
