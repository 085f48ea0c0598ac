// The demo sale document posted from its card on the stand-in server's own posting routines (the sales posting's
// srv_PostSale, srv_AnnulDocument and srv_GetCountOfDocs), end to end: SD-1-0002 leaves the unposted documents and
// shows in the posted list (10120) and card (10121) with its totals, the chain (2050) opens on it and counts its
// entries, a second post of it posts nothing, a document of a closed period is refused with the server's reason and
// stays as it was, and the invoice is annulled from its card. The payment distribution and the receipt are the
// probe card's own (recorded), the server's part is the real one. The books of the server's database balance after
// every test and the annulment restores what the posting moved (the ledger checker, read beside the server). Skipped
// while the server has no such routines.
#include "sales/documents/SalePosting.h"
#include "sales/documents/uEdSale.h"
#include "sales/posted/uBrPostedSale.h"
#include "sales/posted/uEdPostSaleInvoice.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/uCorvanIntf.h"
#include "base/formbases/uBrNavigateDoc.h"
#include "base/formbases/uEdAnnulDocument.h"
#include "base/forms/FormCatalogue.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportPrinters.h"
#include "testkit/KeepingPrinters.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/LedgerCheck.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SalePostingEndToEndTestUnit {

struct TSeen {
    int Distributions = 0;
    QStringList Receipts;       // the invoice ids the receipt step was given
    bool RealReceipt = false;   // the receipt step is the screen's own (printed on the recording printer)
};
TSeen *seen = nullptr;

// What the recording fiscal printer was asked to print.
struct TReceipt {
    QString Number;
    double Amount = 0;
    QStringList Lines;   // "text|price|quantity|VAT rate|VAT group"
    double LinesTotal = 0;
};

// A fiscal printer that records each receipt; a set Failure makes it fail with that text.
class TRecordingPrinter : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;
    QList<TReceipt> Printed;
    QString Failure;
    int PrintInvoice(const Variant &, const Variant &) override { return -1; }
    int PrintFiscalCheck(const Variant &Common, const Variant &Items, int) override
    {
        if (!Failure.isEmpty()) throw Exception(Failure);
        TReceipt r{VarToStr(Common[0]), Common[1].ToDouble(), {}, 0};
        if (VarIsArray(Items))
            for (int i = Items.LowBound(); i <= Items.HighBound(); ++i) {
                const Variant line = Items[i];
                QStringList cells;
                for (int k = line.LowBound(); k <= line.HighBound(); ++k) cells << VarToStr(line[k]);
                r.Lines << cells.join(u'|');
                r.LinesTotal += line[line.LowBound() + 1].ToDouble() * line[line.LowBound() + 2].ToDouble();
            }
        Printed << r;
        return 0;
    }
    int PrintLastFiscalCheck() override { return -1; }
    int PrintDayReportWithAnnul() override { return -1; }
    int PrintDayReportWithoutAnnul() override { return -1; }
    void InitPrintObject(const QStringList &) override {}
    int PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType) override { return -1; }
    int CashInOut(double) override { return -1; }
};

class TfEdSaleE2EProbe : public TfEdSale {
public:
    using TfEdSale::TfEdSale;
    bool DistributeDocumentPaymant(double, const QString &, int, Variant &Payments) override
    {
        ++seen->Distributions;
        Payments = Variant::Null();
        return true;
    }
    bool DoCashPrint(const QString &DocId, const QString &PaymentDocIds, const QString &DocumentNo,
                     const Variant &Payments, int PrintMode, bool IsInvoice) override
    {
        seen->Receipts << DocId;
        if (seen->RealReceipt)
            return TfEdSale::DoCashPrint(DocId, PaymentDocIds, DocumentNo, Payments, PrintMode, IsInvoice);
        return true;
    }
};

class TAnsweringUI : public TScriptedUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &request) override
    {
        Shown << request.Text;
        // The documents keep their own dates (the invoice screen offers today's to a user whose date check is on).
        if (request.Text.contains(QStringLiteral("Датата на документа е различна"))) return mrNo;
        return (request.Buttons & (1u << mbYes)) ? mrYes : mrOk;
    }
    TModalResult RunModal(TCustomForm *form) override
    {
        if (auto *annul = dynamic_cast<TfEdAnnulDocument *>(form)) {
            annul->eAnnulReason->SetText(QStringLiteral("Сгрешен получател"));
            annul->SetModalResult(mrOk);
            return mrOk;
        }
        return TScriptedUIService::RunModal(form);
    }
    QStringList Shown;
};

namespace {

class SalePostingEndToEndTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        if (!ProcedureRegistry::Standard().Find(QStringLiteral("srv_PostSale")))
            GTEST_SKIP() << "the server has no posting routine of sale documents";
        seen = &steps;
        registerProbes<TfEdSaleE2EProbe, TfBrPostedSale, TfEdPostSaleInvoice>();
        SetUpScreens(QStringLiteral("sale-posting-e2e"));
        if (HasFatalFailure()) return;
        SetUIService(&answers);
    }
    void TearDown() override
    {
        if (ledger) EXPECT_EQ(ledger->Faults(), QStringList());
        ledger.reset();
        ledgerDb.reset();
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
            p.FPMethods.clear();
        }
        FreeScreens();
        SetUIService(&ui);
        seen = nullptr;
        peek.reset();
        ScreenServerTest::TearDown();
    }
    TfEdSaleE2EProbe *openCard()
    {
        login("SYSADMIN", "admin");
        if (HasFatalFailure()) return nullptr;
        // The ledger checker over the server's database, made once the login has made it.
        ledgerDb = std::make_unique<Database>();
        ledgerDb->Open(server->DbPath(), QString());
        ledger = std::make_unique<TLedgerCheck>(*ledgerDb);
        AddFormData(QStringLiteral("10111"),
                    TFormData(QStringLiteral("Документ за продажба"), QStringLiteral("TfEdSaleE2EProbe"), "", 10111, "",
                              QStringLiteral("D_SaleHeader"), 0, "", QStringLiteral("DocumentDate, DocumentNo"), "",
                              false));
        EXPECT_EQ(RequestForm(10111, {so_Normal}), 0);
        return FindOpenScreen<TfEdSaleE2EProbe>();
    }
    static bool gotoDocument(TDataSet *ds, const char *field, const QString &value)
    {
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(QString::fromLatin1(field))->AsString() == value) return true;
        return false;
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }
    bool shown(const QString &part) const
    {
        for (const QString &t : answers.Shown)
            if (t.contains(part)) return true;
        return false;
    }
    TSeen steps;
    TAnsweringUI answers;
    std::unique_ptr<TTestClient> peek;
    std::unique_ptr<Database> ledgerDb;
    std::unique_ptr<TLedgerCheck> ledger;
};

}   // namespace

TEST_F(SalePostingEndToEndTest, TheDemoDocumentIsPostedSeenInThePostedScreensAndTheChainAndAnnulled)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0002"));
    const QMap<QString, qint64> balances = ledger->Balances();
    card->acPostDocument->Execute();
    EXPECT_FALSE(shown(QStringLiteral("Грешка при осчетоводяване"))) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'"), "0");
    const QString invoice = stored("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0002'");
    ASSERT_FALSE(invoice.isEmpty());
    EXPECT_EQ(stored("SELECT TotalVAT_LCY FROM D_SaleInvoiceHeader WHERE Id = '" + invoice + "'"), "173.66");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleInvoiceLine WHERE Master_Id = '" + invoice + "'"), "2");
    EXPECT_EQ(steps.Receipts, QStringList{invoice});
    // The invoice screen stays open after posting.
    EXPECT_EQ(FindOpenScreen<TfEdSaleE2EProbe>(), card);

    // In the posted list and card.
    EXPECT_EQ(RequestForm(10120, {so_Normal}), 0);
    TfBrPostedSale *list = FindOpenScreen<TfBrPostedSale>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gotoDocument(list->cdsMaster, "Id", invoice));
    EXPECT_EQ(list->cdsMaster->FieldByName("SourceDoc_Id")->AsString(), "SD-1-0002");

    // The chain on it, and the server's counts: two item entries, two value entries, its ledger and VAT entries.
    list->acNavigateDoc->Execute();
    TfBrNavigateDoc *chain = FindOpenScreen<TfBrNavigateDoc>();
    ASSERT_NE(chain, nullptr) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(chain->DocId(), invoice);
    Variant counts;
    ASSERT_GE(dm->GetServerMethods()->GetCountOfDocs(invoice, 0, 0, QStringLiteral("3"), counts), 0);
    ASSERT_TRUE(VarIsArray(counts));
    const int lo = VarArrayLowBound(counts);
    EXPECT_EQ(VarToStr(counts[lo + TfBrNavigateDoc::ltInvoice]), "1");
    EXPECT_EQ(VarToStr(counts[lo + TfBrNavigateDoc::ltRowsEntry]), "2");
    EXPECT_EQ(VarToStr(counts[lo + TfBrNavigateDoc::ltValueEntry]), "2");
    EXPECT_NE(VarToStr(counts[lo + TfBrNavigateDoc::ltGLEntry]), "0");
    EXPECT_EQ(VarToStr(counts[lo + TfBrNavigateDoc::ltVATEntry]), "1");

    // Annulled from its card.
    list->acShowCard->Execute();
    TfEdPostSaleInvoice *posted = FindOpenScreen<TfEdPostSaleInvoice>();
    ASSERT_NE(posted, nullptr);
    posted->acAnnulDocument->Execute();
    EXPECT_EQ(stored("SELECT Annulled || ' ' || AnnulDescr FROM D_SaleInvoiceHeader WHERE Id = '" + invoice + "'"),
              "1 Сгрешен получател")
        << answers.Shown.join('|').toStdString();
    EXPECT_EQ(ledger->Faults(), QStringList());
    EXPECT_EQ(ledger->Restored(balances), QStringList());
}

TEST_F(SalePostingEndToEndTest, ASecondPostOfTheSameDocumentPostsNothing)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0002"));
    const QString before = stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader");
    card->acPostDocument->Execute();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader"), QString::number(before.toInt() + 1));
    // The same document posted again (another session's card still showing it): the server refuses it.
    Variant created;
    answers.Shown.clear();
    EXPECT_THROW(dm->GetServerMethods()->PostSale(QStringLiteral("SD-1-0002"), created, Variant::Null()), Exception);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader"), QString::number(before.toInt() + 1));
}

// Posting with printing prints the posted invoice on the printer with the company's default form of a posted invoice
// and counts that copy on the server: the invoice's CopiesPrinted goes from 0 to 1; a posting without printing
// counts none.
TEST_F(SalePostingEndToEndTest, PostingWithPrintingCountsOnePrintedCopyOfThePostedInvoice)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    TKeepingPrinters printers;
    SetReportPrinters(&printers);
    // The company's default forms of a posted invoice, without the choice of a form.
    LocalData.SelectPrintForm = false;
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0002"));
    card->acPostAndPrintDocument->Execute();
    SetReportPrinters(nullptr);
    EXPECT_FALSE(shown(QStringLiteral("Грешка"))) << answers.Shown.join('|').toStdString();
    const QString invoice = stored("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0002'");
    ASSERT_FALSE(invoice.isEmpty());
    const QString number = stored("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE Id = '" + invoice + "'");
    ASSERT_EQ(printers.jobs.size(), 1) << answers.Shown.join('|').toStdString();
    EXPECT_TRUE(printers.jobs[0].contains(number)) << printers.jobs[0].toStdString();
    EXPECT_EQ(stored("SELECT CopiesPrinted FROM D_SaleInvoiceHeader WHERE Id = '" + invoice + "'"), "1");

    // Posted without printing: no copy counted.
    ASSERT_EQ(RequestForm(10111, {so_Normal}), 0);
    TfEdSaleE2EProbe *again = FindOpenScreen<TfEdSaleE2EProbe>();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(gotoDocument(again->cdsMaster, "Id", "SD-1-0001"));
    again->acPostDocument->Execute();
    const QString second = stored("SELECT Id FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0001'");
    ASSERT_FALSE(second.isEmpty()) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(stored("SELECT CopiesPrinted FROM D_SaleInvoiceHeader WHERE Id = '" + second + "'"), "0");
}

TEST_F(SalePostingEndToEndTest, APostingOfAClosedPeriodIsRefusedWithTheReasonAndChangesNothing)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE C_PostingSetup SET ClosedUntil = '20240630' WHERE Comp_Id = '1'"));
    }
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0003"));
    const QString invoices = stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader");
    card->acPostDocument->Execute();
    EXPECT_TRUE(shown(QStringLiteral("Грешка при осчетоводяване на документ!")))
        << answers.Shown.join('|').toStdString();
    EXPECT_TRUE(shown(QStringLiteral("30.06.2024"))) << answers.Shown.join('|').toStdString();   // the reason
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader"), invoices);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleHeader WHERE Id = 'SD-1-0003'"), "1");
    EXPECT_TRUE(steps.Receipts.isEmpty());
    ASSERT_EQ(FindOpenScreen<TfEdSaleE2EProbe>(), card);
    card->acEditRecord->Execute();
    EXPECT_EQ(card->cdsMaster->State(), dsEdit);
    card->acCancel->Execute();
}

// The receipt of a document paid in cash, printed by the card's own receipt step on the workstation's printer: it
// carries the invoice's number and the amount paid, its lines add up to that amount, and the server records it
// printed (the invoice and its payment document). The user is told of the posting with the invoice's number.
TEST_F(SalePostingEndToEndTest, TheReceiptCarriesTheInvoiceNumberAddsUpAndIsConfirmedOnTheServer)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    steps.RealReceipt = true;
    auto *printer = new TRecordingPrinter(nullptr);
    LocalData.FiscalPrinters[0].FPComp = printer;
    LocalData.FiscalPrinters[0].FPMethods = QStringLiteral("'В БРОЙ'");
    LocalData.ShowChangeForm = false;
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0002"));
    card->acPostDocument->Execute();
    const QString number = stored("SELECT DocumentNo FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = 'SD-1-0002'");
    ASSERT_EQ(number, "2000000042");
    ASSERT_EQ(printer->Printed.size(), 1) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(printer->Printed[0].Number, number);
    EXPECT_DOUBLE_EQ(printer->Printed[0].Amount, 173.66);
    EXPECT_NEAR(printer->Printed[0].LinesTotal, 173.66, 1e-9) << printer->Printed[0].Lines.join(' ').toStdString();
    EXPECT_EQ(stored("SELECT h.FiscalCheckPrinted || ' ' || h.N_Print_Check || ' ' || p.FiscalCheckPrinted FROM "
                     "D_SaleInvoiceHeader h JOIN G_LJnlLine_Archive p ON p.AppliesToDoc_Id = h.Id WHERE h.DocumentNo = "
                     "'2000000042'"),
              "1 1 1");
    EXPECT_TRUE(shown(QStringLiteral("Документ ПД00000002 е осчетоводен: фактура № 2000000042")))
        << answers.Shown.join('|').toStdString();
    EXPECT_EQ(FindOpenScreen<TfEdSaleE2EProbe>(), card);
}

// A receipt that fails after the server posted: the document is posted, the card says so and that the receipt
// failed, and stays open, read again; the invoice stays without a printed receipt.
TEST_F(SalePostingEndToEndTest, AReceiptThatFailsAfterThePostingLeavesTheDocumentPostedAndSaysSo)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    steps.RealReceipt = true;
    auto *printer = new TRecordingPrinter(nullptr);
    printer->Failure = QStringLiteral("Принтерът не отговаря");
    LocalData.FiscalPrinters[0].FPComp = printer;
    LocalData.FiscalPrinters[0].FPMethods = QStringLiteral("'В БРОЙ'");
    LocalData.ShowChangeForm = false;
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0002"));
    card->acPostDocument->Execute();
    EXPECT_EQ(stored("SELECT DocumentNo || ' ' || FiscalCheckPrinted FROM D_SaleInvoiceHeader WHERE SourceDoc_Id = "
                     "'SD-1-0002'"),
              "2000000042 0");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleHeader WHERE Id = 'SD-1-0002'"), "0");
    EXPECT_TRUE(shown(QStringLiteral("е осчетоводен: фактура № 2000000042")) &&
                shown(QStringLiteral("Фискалният бон не е отпечатан: Принтерът не отговаря")))
        << answers.Shown.join('|').toStdString();
    EXPECT_FALSE(shown(QStringLiteral("Грешка при осчетоводяване"))) << answers.Shown.join('|').toStdString();
    EXPECT_EQ(FindOpenScreen<TfEdSaleE2EProbe>(), card);
}

// A document the warehouse still checks is held back, whatever the card read before: the card reads the document
// again after the server's recalculation, and its gate (or the server, had it not) shows the reason; the document
// stays unposted.
TEST_F(SalePostingEndToEndTest, ADocumentInTheWarehouseCheckIsNotPosted)
{
    TfEdSaleE2EProbe *card = openCard();
    ASSERT_NE(card, nullptr);
    {
        Database db;
        db.Open(server->DbPath());
        db.Query(QStringLiteral("UPDATE D_SaleHeader SET CheckStatus = 1 WHERE Id = 'SD-1-0003'"));
    }
    ASSERT_TRUE(gotoDocument(card->cdsMaster, "Id", "SD-1-0003"));
    const QString invoices = stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader");
    // The card read the document before it was sent: its own gate lets it through, the server's holds it.
    EXPECT_EQ(card->cdsMaster->FieldByName("CheckStatus")->AsInteger(), 0);
    card->acPostDocument->Execute();
    EXPECT_TRUE(shown(QStringLiteral("Проверката на документа в склада не е приключила")) ||
                shown(QStringLiteral("Документ ПД00000003 е изпратен за проверка в склада")))
        << answers.Shown.join('|').toStdString();
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleInvoiceHeader"), invoices);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM D_SaleHeader WHERE Id = 'SD-1-0003'"), "1");
}

}   // namespace SalePostingEndToEndTestUnit
