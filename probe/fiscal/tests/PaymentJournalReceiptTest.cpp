// The fiscal receipt of a cash receipt posted from the payment journal (830) against the server program, printed on
// the test driver TFPProbePrinter in the first printer slot: the cash method asks before its receipt (mode 2), the
// user agrees, the driver is asked for [payment number, amount, posted line, fiscal payment type] with the server's
// receipt lines on printer 1, and the server marks the posted line's receipt printed; a receipt the driver fails
// to print is not reported.
#include "probe/fiscal/uFPProbePrinter.h"

#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/office/uPaymentJournal.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ActnList.h"
#include "testkit/Screens.h"
#include "testkit/ServerProgramFixture.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace PaymentJournalReceiptTestUnit {

namespace {
class PaymentJournalReceiptTest : public ServerProgramTest {
protected:
    void SetUp() override
    {
        SetUpProgram(QStringLiteral("probe-payment-receipt"), QStringLiteral(CORVAN_APPSERVER_EXE),
                     QStringLiteral(CORVAN_TEST_SERVER_DIRS));
        TFPProbePrinter::ClearCalls();
    }
    void TearDown() override
    {
        FreeScreens();
        for (TFiscalPrinerData &p : LocalData.FiscalPrinters) {
            delete p.FPComp;
            p.FPComp = nullptr;
        }
        TFPProbePrinter::ClearCalls();
        ServerProgramTest::TearDown();
    }
    // The test driver in the first slot, answering result to every receipt.
    void driver(int result)
    {
        auto *d = new TFPProbePrinter(nullptr);
        d->InitPrintObject({QStringLiteral("Name=Каса 1"), QStringLiteral("Result=%1").arg(result)});
        LocalData.FiscalPrinters[0].FPComp = d;
        LocalData.FiscalPrinters[0].FPMethods = QStringLiteral("'В БРОЙ'");
    }
    // A cash receipt of 1000.00 for SI-2024-0009 posted from the journal, the receipt's question answered Yes.
    void post()
    {
        ASSERT_EQ(RequestForm(830, {so_Normal}), 0);
        TfPaymentJournal *j = FindOpenScreen<TfPaymentJournal>();
        ASSERT_NE(j, nullptr);
        j->cdsMaster->Append();
        for (const auto &[field, value] :
             QList<QPair<const char *, Variant>>{{"Bal_Account_Id", Variant(QStringLiteral("3"))},
                                                 {"Contragent_Id", Variant(QStringLiteral("3"))},
                                                 {"PostingDate", Variant(EncodeDate(2024, 6, 10))},
                                                 {"CurrencyFactor", Variant(1.0)},
                                                 {"Amount", Variant(1000.0)},
                                                 {"AppliesToDoc_Id", Variant(QStringLiteral("SI-2024-0009"))},
                                                 {"ExternalDocumentNo", Variant(QStringLiteral("SI-2024-0009"))},
                                                 {"Remaining", Variant(2400.0)}})
            j->cdsMaster->FieldByName(field)->SetValue(value);
        j->cdsMaster->Post();
        ui.ExpectMessage(mrYes, QStringLiteral("осчетоводите"));
        ui.ExpectMessage(mrOk, QStringLiteral("Осчетоводяването приключи успешно"));
        ui.ExpectMessage(mrYes, QStringLiteral("фискален бон"));
        j->acPostDocument->Execute();
    }
    QString printed()
    {
        Variant v;
        dm->GetServerMethods()->RequestValue(-1,
                                             // the receipt's line, not the demo's service order paid in cash
                                             QStringLiteral("SELECT Id || '|' || FiscalCheckPrinted FROM "
                                                            "G_LJnlLine_Archive WHERE JournalBatch_Id = 'КАСА' AND "
                                                            "DocumentNo LIKE 'ПКО%'"),
                                             QString(), Variant::Null(), v, false);
        return VarToStr(v.IsArray() ? v[v.LowBound()] : v);
    }
};
}   // namespace

TEST_F(PaymentJournalReceiptTest, TheReceiptOfACashReceiptIsPrintedOnTheDriverAndReportedToTheServer)
{
    login("SYSADMIN", "admin", "1");
    if (HasFatalFailure()) return;
    LocalData.ChangeCalculation = false;
    driver(0);
    post();
    if (HasFatalFailure()) return;
    const QList<TFPProbeCall> calls = TFPProbePrinter::Calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].Operation, "PrintFiscalCheck");
    EXPECT_EQ(calls[0].Idx, 1);
    ASSERT_EQ(calls[0].CommonParams.Count(), 4);
    EXPECT_EQ(VarToStr(calls[0].CommonParams[0]), "ПКО0000001");
    EXPECT_DOUBLE_EQ(calls[0].CommonParams[1].ToDouble(), 1000.0);
    EXPECT_EQ(calls[0].CommonParams[3].ToInt(), 0);
    EXPECT_TRUE(calls[0].ItemParams.IsArray());
    const QString line = printed();
    EXPECT_EQ(line, VarToStr(calls[0].CommonParams[2]) + QStringLiteral("|1"));
}

TEST_F(PaymentJournalReceiptTest, AReceiptTheDriverFailsToPrintIsNotReported)
{
    login("SYSADMIN", "admin", "1");
    if (HasFatalFailure()) return;
    LocalData.ChangeCalculation = false;
    driver(-1);
    post();
    if (HasFatalFailure()) return;
    EXPECT_EQ(TFPProbePrinter::Calls().size(), 1);
    EXPECT_TRUE(printed().endsWith(QStringLiteral("|0"))) << printed().toStdString();
}

}   // namespace PaymentJournalReceiptTestUnit
