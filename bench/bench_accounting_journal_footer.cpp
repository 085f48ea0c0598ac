// The accounting journal (FormID 2040) over the real application server on loopback, as SYSADMIN, on a batch of
// 5,000 lines (accounts 602, 503 and 504 against 501, prepared in the demo database before the server starts), with
// footer totals on the lines grid (SUM of Amount_LCY, DebitAmount and CreditAmount) and on the totals grid (SUM of
// DebitAmount and CreditAmount, COUNT of Account_Id):
//   BM_FooterAfterLineEdit: one line's amount edited and posted in the grid until the lines grid's footers show the
//     new totals (the line rules, the post and the three footer values).
//   BM_TotalsPanelReload: the details panel's totals per account of the 5,000 lines read from the server and their
//     footers filled (what a save or a change of filter costs while the panel is open).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_accounting_journal_footer. Figures are in bench/README.md
// ("Accounting journal").
#include "BenchSize.h"
#include "accounting/ledger/uJournals.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uLogin.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/Screens.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
const int kLines = BenchSize(5000, 100);
TDM *g_dm = nullptr;
TfAccountingJournal *g_journal = nullptr;

// The journal on the large batch (the user's last batch in the settings), every line read, the footers defined.
TfAccountingJournal *openJournal()
{
    TStringList list;
    list.Add(QStringLiteral("ctrlBatch_Id=BIG"));
    SaveNodeToXml(g_dm->xmlSettings(), QStringLiteral("Form_Id2040"), list, false);
    RequestForm(2040, {so_Normal});
    auto *j = FindOpenScreen<TfAccountingJournal>();
    if (!j || j->cdsMaster->RecordCount() != kLines) return nullptr;
    for (const char *f : {"Amount_LCY", "DebitAmount", "CreditAmount"})
        j->slAggregates->SetValues(QString::fromLatin1(f), QStringLiteral("SUM(%1)").arg(QString::fromLatin1(f)));
    j->slAggregates->SetValues(QStringLiteral("dbgTotals_DebitAmount"), QStringLiteral("SUM(DebitAmount)"));
    j->slAggregates->SetValues(QStringLiteral("dbgTotals_CreditAmount"), QStringLiteral("SUM(CreditAmount)"));
    j->slAggregates->SetValues(QStringLiteral("dbgTotals_Account_Id"), QStringLiteral("COUNT(Account_Id)"));
    j->cdsMasterAfterOpen(j->cdsMaster);
    return j;
}

void BM_FooterAfterLineEdit(benchmark::State &state)
{
    TfAccountingJournal *j = g_journal;
    if (!j) {
        state.SkipWithError("the journal did not open on its 5,000 lines");
        return;
    }
    TClientDataSet *ds = j->cdsMaster;
    const double before = ds->Aggregates().Find(QStringLiteral("aggAmount_LCY"))->Value().ToDouble();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ds->MoveBy(n % kLines + 1 - ds->RecNo());
        const double amount = 10 + (++n % 7);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        ds->Edit();
        ds->FieldByName(QStringLiteral("Amount"))->SetValue(Variant(amount));
        ds->Post();
        const QString shown = j->dbgMaster->FooterValue(QStringLiteral("Amount_LCY"));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (shown.isEmpty() || shown == QLatin1String("|-|")) {
            state.SkipWithError("the footer shows no total");
            break;
        }
    }
    state.counters["lines"] = kLines;
    state.counters["total_before"] = before;
    ds->CancelUpdates();
}
BENCHMARK(BM_FooterAfterLineEdit)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(BenchIterations(500));

void BM_TotalsPanelReload(benchmark::State &state)
{
    TfAccountingJournal *j = g_journal;
    if (!j) {
        state.SkipWithError("the journal did not open on its 5,000 lines");
        return;
    }
    j->pDetails->SetCollapsed(false);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        j->ReloadTotals();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!j->cdsTotals->Active() || j->cdsTotals->RecordCount() != 4 ||
            j->dbgTotals->FooterValue(QStringLiteral("Account_Id")) != QLatin1String("4")) {
            state.SkipWithError("the totals per account were not shown");
            break;
        }
    }
    j->pDetails->SetCollapsed(true);
}
BENCHMARK(BM_TotalsPanelReload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(QStringLiteral("INSERT INTO G_LJournalBatch (Id, Comp_Id, Batchname, JournalType, AccountType, "
                                     "Bal_AccountType, Post_Series_Id) VALUES ('BIG', '1', 'Голяма папка', 4, 2, 2, "
                                     "'РКО')"));
        db.ExecScript(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                     "INSERT INTO G_LJournalLine (Id, Comp_Id, BusinessGroup_Id, JournalBatch_Id, "
                                     "Line_No, AccountType, Account_Id, Bal_AccountType, Bal_Account_Id, PostingDate, "
                                     "CurrencyFactor, Amount, Amount_LCY, DebitAmount, CreditAmount, Description) "
                                     "SELECT 'BIG-' || i, '1', '1', 'BIG', i, 2, "
                                     "CASE i % 3 WHEN 0 THEN '602' WHEN 1 THEN '503' ELSE '504' END, 2, '501', "
                                     "'20241215', 1, 10, 10, 10, 0, 'Проба' FROM n")
                          .arg(kLines));
        work.Commit();
    }
    server.Start();

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;
    LocalData.PrecisionAmount = 2;
    g_dm = client.DM();
    g_journal = openJournal();

    RunRegisteredBenchmarks(argc, argv);
    g_journal = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) FreeComponentNow(Screen()->Forms(i));
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
