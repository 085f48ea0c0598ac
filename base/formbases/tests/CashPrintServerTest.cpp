// The root screen's payment operations against the real application server with the demo payment methods: the
// split of a combined method in the payment window, and the fiscal receipt of the cash rows (the automatic-print
// question, the printer of each method, the receipt data, the confirmations by the payment document ids in turn).
// The printers are test drivers that record what they were asked to print.
#include "base/forms/Base.h"

#include "base/connection/LocalData.h"
#include "base/formbases/uDistributePaymentMethod.h"
#include "base/forms/ScreenDecl.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace CashPrintServerTestUnit {

class TfCashPrintProbe : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration CashPrintProbeDecl(typeid(TfCashPrintProbe), R"~(
object pnlClient: TPanel Align=alClient
)~");

namespace {

struct TPrinted {
    int Printer;
    QString Number;
    double Amount;
    int FiscalType;
    QStringList Lines;   // "text amount" of each receipt line
};
QList<TPrinted> printed;

// A printer that records each receipt; Result is its answer.
class TRecordingPrinter : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;
    int Result = 0;
    int PrintInvoice(const Variant &, const Variant &) override { return -1; }
    int PrintFiscalCheck(const Variant &Common, const Variant &Items, int Idx) override
    {
        TPrinted p{Idx, VarToStr(Common[0]), Common[1].ToDouble(), Common[3].ToInt(), {}};
        EXPECT_TRUE(Common[2].IsNull());
        if (VarIsArray(Items))
            for (int i = Items.LowBound(); i <= Items.HighBound(); ++i)
                p.Lines << VarToStr(Items[i][0]) + QLatin1Char(' ') + VarToStr(Items[i][1]);
        printed << p;
        return Result;
    }
    int PrintLastFiscalCheck() override { return -1; }
    int PrintDayReportWithAnnul() override { return -1; }
    int PrintDayReportWithoutAnnul() override { return -1; }
    void InitPrintObject(const QStringList &) override {}
    int PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType) override { return -1; }
    int CashInOut(double) override { return -1; }
};

Variant row(const char *method, double amount, const Variant &direct, int fiscalType)
{
    return VarArrayOf({Variant(QString::fromUtf8(method)), Variant(amount), direct, Variant(fiscalType)});
}

class CashPrintServerTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("cash-print"));
        if (HasFatalFailure()) return;
        // The demo document is paid in cash: posted by the company's cashier.
        login("IVAN", "ivan2024");
        if (HasFatalFailure()) return;
        LocalData.ShowChangeForm = false;
        screen = new TfCashPrintProbe(nullptr);
        screen->Construct();
        printed.clear();
    }
    void TearDown() override
    {
        delete screen;
        screen = nullptr;
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        printed.clear();
        ScreenServerTest::TearDown();
    }
    TRecordingPrinter *attach(int slot, const QString &methods, int result = 0)
    {
        auto *p = new TRecordingPrinter(nullptr);
        p->Result = result;
        LocalData.FiscalPrinters[slot - 1].FPComp = p;
        LocalData.FiscalPrinters[slot - 1].FPMethods = methods;
        return p;
    }
    // The demo document paid in cash, posted: [invoice id, number, payment ids].
    QStringList post()
    {
        Variant created;
        EXPECT_EQ(dm->GetServerMethods()->PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), 1);
        // [invoice id, shipment id, number, payment ids]: the three this case reads.
        if (!VarIsArray(created) || created.Count() < 4) return {};
        return {VarToStr(created[0]), VarToStr(created[2]), VarToStr(created[3])};
    }
    int receiptPrinted(const QString &invoice)
    {
        Variant v;
        const Variant filter = VarArrayOf({VarArrayOf(
            {Variant(QStringLiteral("Id")), Variant(QStringLiteral("=")), Variant(invoice), Variant(QString())})});
        dm->GetServerMethods()->RequestValue(0, QStringLiteral("D_SaleInvoiceHeader"),
                                             QStringLiteral("FiscalCheckPrinted"), filter, v, false);
        return v.ToInt();
    }
    TfCashPrintProbe *screen = nullptr;
};

}   // namespace

TEST_F(CashPrintServerTest, TwoCashRowsPrintOnTheirOwnPrintersAndConfirmThePaymentIdsInTurn)
{
    const QStringList doc = post();
    ASSERT_EQ(doc.size(), 3);
    attach(1, QString());                                // lists nothing: takes every method no printer lists
    attach(2, QStringLiteral("'БАНКА';'В БРОЙ'"), -1);   // does not print
    // The first row's printer fails: its id is used up all the same, the second row confirms the second id.
    const Variant rows =
        VarArrayOf({row("В БРОЙ", 100, Variant(1), 0), row("КАРТА", 73.66, Variant(QStringLiteral("1")), 1)});
    EXPECT_TRUE(screen->DoCashPrint(doc[0], QStringLiteral("NO-SUCH;") + doc[0], doc[1], rows, 1, false));
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed[0].Printer, 2);
    EXPECT_EQ(printed[1].Printer, 1);
    EXPECT_NEAR(printed[0].Amount, 100, 1e-9);
    EXPECT_NEAR(printed[1].Amount, 73.66, 1e-9);
    EXPECT_EQ(printed[0].FiscalType, 0);
    EXPECT_EQ(printed[1].FiscalType, 1);
    EXPECT_EQ(printed[0].Number, doc[1]);
    // Several rows: each receipt shares its row's amount among the document's VAT groups (one here, 20 %).
    ASSERT_EQ(printed[0].Lines.size(), 1);
    ASSERT_EQ(printed[1].Lines.size(), 1);
    EXPECT_TRUE(printed[1].Lines[0].endsWith(QStringLiteral("73.66"))) << printed[1].Lines[0].toStdString();
    EXPECT_EQ(receiptPrinted(doc[0]), 1);
}

TEST_F(CashPrintServerTest, OneCashRowReadsTheNumberAndTheInvoicesLinesAndConfirmsTheInvoice)
{
    const QStringList doc = post();
    ASSERT_EQ(doc.size(), 3);
    attach(1, QStringLiteral("'В БРОЙ'"));
    // Cash asks before printing (its setting is 2); Yes prints.
    ui.ExpectMessage(mrYes, QStringLiteral("фискален бон"));
    EXPECT_TRUE(
        screen->DoCashPrint(doc[0], QString(), QString(), VarArrayOf({row("В БРОЙ", 173.66, Variant(1), 0)}), 0, true));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].Number, doc[1]);    // read from the invoice
    EXPECT_EQ(printed[0].Lines.size(), 2);   // the document's lines
    EXPECT_EQ(receiptPrinted(doc[0]), 1);
}

TEST_F(CashPrintServerTest, WithoutCashOrWithoutConsentNothingIsPrinted)
{
    attach(1, QString());
    struct TCase {
        const char *what;
        Variant rows;
        int printMode;
        bool ask;   // the question is shown and answered No
        bool result;
    } cases[] = {
        {"a cash row of 0.00", VarArrayOf({row("В БРОЙ", 0, Variant(1), 0)}), 1, false, false},
        {"a card only, printing without asking", VarArrayOf({row("КАРТА", 50, Variant(0), 1)}), 1, false, false},
        {"a missing direct-pay flag", VarArrayOf({row("В БРОЙ", 50, Variant(), 0)}), 1, false, false},
        // A method whose setting is not 2 is not printed on request, and nobody is asked.
        {"methods that do not ask", VarArrayOf({row("КАРТА", 50, Variant(1), 1), row("БАНКА", 5, Variant(1), 3)}), 0,
         false, false},
        {"the user declines", VarArrayOf({row("В БРОЙ", 50, Variant(1), 0)}), 0, true, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.ask) ui.ExpectMessage(mrNo, QStringLiteral("фискален бон"));
        EXPECT_EQ(screen->DoCashPrint(QStringLiteral("INV"), QStringLiteral("P1"), QStringLiteral("1"), c.rows,
                                      c.printMode, false),
                  c.result);
        EXPECT_TRUE(printed.isEmpty());
    }
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
}

TEST_F(CashPrintServerTest, AMethodNoPrinterListsGoesToPrinterOneAndASlotWithoutDriverIsSkipped)
{
    LocalData.FiscalPrinters[0].FPMethods = QStringLiteral("'КАРТА'");
    attach(2, QStringLiteral("'БАНКА'"));
    EXPECT_TRUE(screen->DoCashPrint(QStringLiteral("INV"), QStringLiteral("P1"), QStringLiteral("1"),
                                    VarArrayOf({row("В БРОЙ", 20, Variant(1), 0)}), 1, false));
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(CashPrintServerTest, AMethodWithoutItsSettingFailsTheWholeReceipt)
{
    attach(1, QString());
    LocalData.ShowChangeForm = true;
    try {
        screen->DoCashPrint(QStringLiteral("INV"), QStringLiteral("P1"), QStringLiteral("1"),
                            VarArrayOf({row("В БРОЙ", 20, Variant(1), 0), row("НЯМА ТАКЪВ", 5, Variant(1), 0)}), 1,
                            false);
        ADD_FAILURE() << "the receipt went on";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("настройка за метод на плащане")) << e.what();
    }
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(ui.Shown().isEmpty());   // not even the cash dialog
}

TEST_F(CashPrintServerTest, ACombinedMethodIsSplitInThePaymentWindowAndAPlainOneIsNot)
{
    Variant payments = Variant(1);
    EXPECT_TRUE(screen->DistributeDocumentPaymant(254.4, QStringLiteral("БАНКА"), 0, payments));
    EXPECT_TRUE(payments.IsNull());
    EXPECT_TRUE(ui.Shown().isEmpty());

    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = dynamic_cast<TfDistributePaymentMethod *>(f);
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(d->pblLineArray.size(), 2);
            EXPECT_EQ(d->pblLineArray[0]->Id(), "В БРОЙ");
            EXPECT_EQ(d->pblLineArray[1]->Id(), "КАРТА");
            EXPECT_EQ(d->lblReqVal->Caption(), "254.40");
            TEdit *card = d->pblLineArray[1]->ValueEdit();
            card->SetText(QString());
            for (QChar ch : QStringLiteral("54.4")) {
                card->TypeChar(ch);
                card->DispatchKeyUp(Word(ch.unicode()), 0);
            }
            d->btnOk->Click();
        },
        QStringLiteral("TfDistributePaymentMethod"));
    ASSERT_TRUE(screen->DistributeDocumentPaymant(254.4, QStringLiteral("КОМБИНИРАНО"), 0, payments));
    ASSERT_TRUE(VarIsArray(payments));
    ASSERT_EQ(payments.Count(), 2);
    EXPECT_EQ(VarToStr(payments[0][0]), "В БРОЙ");
    EXPECT_NEAR(payments[0][1].ToDouble(), 200, 1e-9);
    EXPECT_EQ(payments[0][2].ToInt(), 1);
    EXPECT_EQ(VarToStr(payments[1][0]), "КАРТА");
    EXPECT_NEAR(payments[1][1].ToDouble(), 54.4, 1e-9);
    EXPECT_EQ(payments[1][3].ToInt(), 1);

    // Cancelled: False, and the posting stops.
    ui.ExpectModal([](TCustomForm *f) { f->SetModalResult(mrCancel); }, QStringLiteral("TfDistributePaymentMethod"));
    EXPECT_FALSE(screen->DistributeDocumentPaymant(254.4, QStringLiteral("КОМБИНИРАНО"), 0, payments));
}

}   // namespace CashPrintServerTestUnit
