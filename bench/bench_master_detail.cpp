// A card with lines on the master-detail base over the real application server on loopback: the probe card of
// the base's tests (FormID 49930, server rows in base/forms/tests/MasterDetailProbe/server over those of
// base/forms/tests/EditProbe/server), as SYSADMIN.
//   BM_ScrollMasterWithLines: the master moves one record on, its 20 lines loaded with it; 500 masters. Counters:
//     the time per record (manual time) and the server requests per record (requests_per_record).
//   BM_SaveDocumentOf1000Lines: a new master with 1,000 lines typed (outside the timing) saved in one go. Counters:
//     the time of the save and its server requests (requests_per_save).
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_master_detail. Figures are in bench/README.md ("Cards with
// lines").
#include "BenchSize.h"
#include "base/forms/BaseEditMasterDetail.h"

#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "appserver/db/Database.h"
#include "appserver/db/PackageData.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/ScreenRegistration.h"
#include "testkit/TestServer.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"

#include "BenchClient.h"
#include "ServerRequests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <benchmark/benchmark.h>

// Main fills a demo database with masters and lines, starts the server on it, logs a client in and
// hands both to the benchmarks through g_server and g_dm. Each benchmark opens the card with
// openCard, drives it through its datasets and actions, and times by hand just the step it
// measures. Server requests are counted as the growth of the request list between two snapshots
// taken outside the timed step. The class adds nothing to its base: it gives the form registry and
// the search in openCard a type of their own to find.
class TfMasterDetailProbe : public TfBaseEditMasterDetail {
public:
    using TfBaseEditMasterDetail::TfBaseEditMasterDetail;
};

CORVAN_SCREEN(TfMasterDetailProbe, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Общи данни"
field Code "Код" edit
field Name "Име" edit
field Amount "Сума" number
)~");

namespace {
// These sizes do not go through BenchSize, so a run seeds the same 500 x 20 = 10,000 lines
// whatever its length.
constexpr int kMasters = 500;
constexpr int kLinesPerMaster = 20;
constexpr int kLinesPerSave = 1000;
// Both are borrowed: the server is a local of main and the data module belongs to the client
// there. They are set before the benchmarks run, and settledRequestLines dereferences them
// unchecked.
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;

QStringList settledRequestLines()
{
    return SettledServerRequestLines(*g_server, *g_dm);
}

// The requests between two settled snapshots, less the second marker.
int requestsBetween(const QStringList &before, const QStringList &after)
{
    // With 10 lines before and 31 after, 31 - 10 - 1 = 20 requests. A list that did not grow gives
    // 0, not -1.
    return after.size() > before.size() ? int(after.size() - before.size()) - 1 : 0;
}

// The form is asked for by its number and then looked up among the open ones by type. Null means
// that no such card is open, so callers check before use.
TfMasterDetailProbe *openCard()
{
    RequestForm(49930, {so_Normal});
    for (int i = Screen()->FormCount() - 1; i >= 0; --i)
        if (auto *f = dynamic_cast<TfMasterDetailProbe *>(Screen()->Forms(i))) return f;
    return nullptr;
}

void BM_ScrollMasterWithLines(benchmark::State &state)
{
    TfMasterDetailProbe *card = openCard();
    // The seed gives every master exactly 20 lines, so another count means that the detail did not
    // load with the card.
    if (!card || card->cdsDetail->RecordCount() != kLinesPerMaster) {
        state.SkipWithError("the card did not open with its lines");
        return;
    }
    int moves = 0;
    // Taken after the card is open, so that the requests of opening it are not counted as moves.
    const QStringList before = settledRequestLines();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        card->cdsMaster->Next();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        ++moves;
        // Checked after the time is noted, so the check costs the figure nothing. The lines must
        // be there as soon as Next returns.
        if (card->cdsDetail->RecordCount() != kLinesPerMaster) {
            state.SkipWithError("a master came without its lines");
            break;
        }
        // From the first record, 200 moves end well before the 500th master. A longer run goes
        // back to the start here, after the time of this move has been set.
        if (card->cdsMaster->Eof()) {
            state.PauseTiming();
            card->cdsMaster->First();
            state.ResumeTiming();
        }
    }
    const QStringList after = settledRequestLines();
    state.counters["requests_per_record"] = moves ? double(requestsBetween(before, after)) / moves : 0;
    card->Close();
    // Runs what closing left in the event queue before the next benchmark looks for an open card.
    Application()->ProcessMessages();
}
// With manual time the reported figure is what SetIterationTime was given; the checks and the way
// back to the first record stay out of it.
BENCHMARK(BM_ScrollMasterWithLines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(200));

void BM_SaveDocumentOf1000Lines(benchmark::State &state)
{
    TfMasterDetailProbe *card = openCard();
    if (!card) {
        state.SkipWithError("the card did not open");
        return;
    }
    // The count of saves also numbers the documents: S-0, S-1 and so on, apart from the seeded
    // codes, which start with B-.
    int saves = 0, requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        card->acInsertRecord->Execute();
        card->cdsMaster->FieldByName(QStringLiteral("Code"))->SetAsString(QStringLiteral("S-%1").arg(saves));
        card->cdsMaster->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Документ %1").arg(saves));
        for (int i = 1; i <= kLinesPerSave; ++i) {
            card->cdsDetail->Append();
            card->cdsDetail->FieldByName(QStringLiteral("LineNo"))->SetAsInteger(i);
            card->cdsDetail->FieldByName(QStringLiteral("Note"))->SetAsString(QStringLiteral("Ред %1").arg(i));
            card->cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(i % 7 + 1);
            card->cdsDetail->FieldByName(QStringLiteral("Price"))->SetAsFloat(1.25 * (i % 13));
            card->cdsDetail->Post();
        }
        // Taken when the typing is done and before the clock starts, so neither requests made
        // while typing nor the settling itself count towards the save.
        const QStringList before = settledRequestLines();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        card->acSave->Execute();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        // The action returns no result here, so the card's own flag tells whether the save went
        // through. A refused save is not counted in the average.
        if (!card->pblSuccessSave) {
            state.SkipWithError("the save was refused");
            break;
        }
        requests += requestsBetween(before, settledRequestLines());
        ++saves;
        state.ResumeTiming();
    }
    state.counters["requests_per_save"] = saves ? double(requests) / saves : 0;
    card->Close();
    Application()->ProcessMessages();
}
BENCHMARK(BM_SaveDocumentOf1000Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The probe's directories are added to the present list, not put in its place, and before the
    // server object is made: the seed script below already writes to the probe's tables.
    SetPackageServerDirs(PackageServerDirs()
                         << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/EditProbe/server")
                         << QStringLiteral(CORVAN_SOURCE_DIR "/base/forms/tests/MasterDetailProbe/server"));
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    {
        // The block ends the unit of work and then the connection before the server starts on the
        // same database.
        Database db;
        db.Open(server.DbPath(QStringLiteral("demo")));
        SqlUnitOfWork work(db);
        db.ExecScript(
            QStringLiteral(
                "DELETE FROM T_MasterDetailProbeLine; UPDATE T_EditProbe SET Locked = 0; DELETE FROM T_EditProbe;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO T_EditProbe (Id, Comp_Id, Code, Name) "
                "SELECT printf('M%06d', i), '1', 'B-' || i, 'Документ ' || i FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                "INSERT INTO T_MasterDetailProbeLine (Id, Comp_Id, Master_Id, LineNo, Note, "
                "Quantity, Price) SELECT 'L' || i, '1', printf('M%06d', i / %3 + 1), i % %3 + 1, "
                "'Ред ' || i, i % 7 + 1, 1.5 FROM n")
                .arg(kMasters)
                .arg(kMasters * kLinesPerMaster - 1)
                .arg(kLinesPerMaster));
        // Without the commit the unit of work would roll the seed back at the end of the block.
        work.Commit();
    }
    server.Start();
    g_server = &server;

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;
    // Must come before the first openCard, which asks for the form by number and expects this
    // class.
    RegisterFormClass<TfMasterDetailProbe>();
    g_dm = client.DM();

    RunRegisteredBenchmarks(argc, argv);
    // Counting down keeps the index valid as freed forms leave the list. The forms go while the
    // client is still connected, and the server stops last.
    for (int i = Screen()->FormCount() - 1; i >= 0; --i) FreeComponentNow(Screen()->Forms(i));
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
