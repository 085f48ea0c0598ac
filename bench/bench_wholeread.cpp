// Reading a whole list of 1,000,000 rows to its end, as a screen's "last record", print or export does: a
// TIncClientDataSet of the screens (packets of 64 while scrolling) against the stand-in application server on
// loopback, then Last(); the same in the screens' steps with the event loop turning between them; beside it, the
// same rows read from the same SQLite file straight through the SQLite library into memory, in the same run.
// Counters: rows/s and the peak resident memory of the run (MiB, the process's high-water mark reset before it).
// Each benchmark fails unless it read every row.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_wholeread. Figures are in bench/README.md ("Whole reads").
#include "BenchSize.h"
#include "appserver/db/Database.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "testkit/TestServer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtCore/QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const int kRows = BenchSize(1000000, 2000);
constexpr int kForm = 990002;   // the screen whose query reads them
TAppServer *g_server = nullptr;
QString g_dbPath;

// The high-water mark of the resident memory (MiB), and its reset to the present size.
double peakMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}
void resetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

void BM_WholeListThroughServer(benchmark::State &state)
{
    TTestClient c(g_server->Port());
    if (c.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    QString name;
    c.Proxy->CreateDynamicProvider(name, true);
    int64_t rows = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        {
            Variant descr;
            if (c.Proxy->RequestData(kForm, 0, name, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0) {
                state.SkipWithError("RequestData failed");
                break;
            }
            TIncClientDataSet ds;
            ds.SetRemoteServer(&c.Broker);
            ds.SetProviderName(name);
            ds.SetPacketSize(64);
            ds.Open();
            ds.Last();
            if (ds.RecordCount() != kRows || !ds.AllFetched() ||
                ds.FieldByName(QStringLiteral("Id"))->AsInteger() != kRows - 1) {
                state.SkipWithError("the list did not reach its last row");
                break;
            }
            rows += ds.RecordCount();
            peak = std::max(peak, peakMiB());
        }
    }
    state.SetItemsProcessed(rows);
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_WholeListThroughServer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// The same read as the screens' commands make it (last record, Ctrl+End, print, export): requests of 20,000 rows
// (TfWholeRead::kStepRows) with the event loop turning in between. A 1 ms timer of the loop notes its longest stand-
// still: `longest_stall_ms`, what the user waits at most for a repaint or the Stop button.
void BM_WholeListInSteps(benchmark::State &state)
{
    constexpr int kStepRows = 20000;
    TTestClient c(g_server->Port());
    if (c.LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")) != 0) {
        state.SkipWithError("login failed");
        return;
    }
    QString name;
    c.Proxy->CreateDynamicProvider(name, true);
    int64_t rows = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        Variant descr;
        if (c.Proxy->RequestData(kForm, 0, name, Variant::Null(), QString(), Variant::Null(), descr, 0) != 0) {
            state.SkipWithError("RequestData failed");
            break;
        }
        TIncClientDataSet ds;
        ds.SetRemoteServer(&c.Broker);
        ds.SetProviderName(name);
        ds.SetPacketSize(64);
        ds.Open();
        QElapsedTimer turn;
        turn.start();
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, turn.restart()); });
        tick.start();
        while (!ds.AllFetched()) {
            const int packets = ds.PacketRecords();
            ds.SetPacketRecords(kStepRows);
            const int got = ds.GetNextPacket();
            ds.SetPacketRecords(packets);
            if (got <= 0 && !ds.AllFetched()) break;
            QCoreApplication::processEvents();
        }
        longest = std::max(longest, turn.elapsed());
        tick.stop();
        ds.Last();
        if (ds.RecordCount() != kRows || !ds.AllFetched() ||
            ds.FieldByName(QStringLiteral("Id"))->AsInteger() != kRows - 1) {
            state.SkipWithError("the list did not reach its last row");
            break;
        }
        rows += ds.RecordCount();
    }
    state.SetItemsProcessed(rows);
    state.counters["longest_stall_ms"] = double(longest);
}
BENCHMARK(BM_WholeListInSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

// The same rows and columns from the same file through the SQLite library, each row's values kept in memory.
struct PlainRow {
    qint64 Id;
    QString Code, Name;
    double Price, Qty, Made;
    int Kind;
    bool Active;
    QString Unit, Note;
};

void BM_WholeListFromSQLite(benchmark::State &state)
{
    int64_t rows = 0;
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(g_dbPath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            state.SkipWithError("the database cannot be opened");
            sqlite3_close(db);
            break;
        }
        // The server's own connection may be writing or checkpointing the log at this moment: wait as its
        // connections do instead of taking a busy answer for the end of the rows.
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT Id, Code, Name, Price, Qty, Made, Kind, Active, Unit, Note FROM B_WholeRows "
                               "ORDER BY Id",
                               -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            sqlite3_close(db);
            break;
        }
        std::vector<PlainRow> kept;
        auto text = [st](int col) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                     sqlite3_column_bytes(st, col));
        };
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            kept.push_back({sqlite3_column_int64(st, 0), text(1), text(2), sqlite3_column_double(st, 3),
                            sqlite3_column_double(st, 4), sqlite3_column_double(st, 5), sqlite3_column_int(st, 6),
                            sqlite3_column_int(st, 7) != 0, text(8), text(9)});
        const std::string stepError = rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (!stepError.empty()) {
            state.SkipWithError(("the read stopped: " + stepError).c_str());
            break;
        }
        if (int(kept.size()) != kRows) {
            state.SkipWithError("not every row was read");
            break;
        }
        rows += int64_t(kept.size());
        peak = std::max(peak, peakMiB());
    }
    state.SetItemsProcessed(rows);
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_WholeListFromSQLite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(BenchIterations(3));

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("bench")});
    if (!server.IsValid()) return 1;
    g_dbPath = server.DbPath(QStringLiteral("bench"));
    {
        Database db;
        db.Open(g_dbPath);
        SqlUnitOfWork work(db);
        db.ExecScript(
            QStringLiteral("CREATE TABLE B_WholeRows (Id INTEGER PRIMARY KEY, Code NVARCHAR(20), Name NVARCHAR(100), "
                           "Price FLOAT, Qty FLOAT, Made DATETIME, Kind INT, Active BIT, Unit NVARCHAR(10), "
                           "Note NVARCHAR(100));"
                           "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < ") +
            QString::number(kRows - 1) +
            QStringLiteral(") INSERT INTO B_WholeRows SELECT x, printf('A%06d', x), 'Артикул номер ' || x, x * 1.25, "
                           "19.99, 45000 + x % 365, x % 7, x % 2 = 0, 'бр.', NULL FROM c;"));
        db.Query(QStringLiteral("UPDATE N_Users SET SessionCount = 1000"));
        db.Query(QStringLiteral("INSERT INTO S_QueryList (Id, Form_Id, Ds_Index, Description, BaseTable, KeyFields, "
                                "SQLText) VALUES (?1, ?1, 0, 'Whole read benchmark', 'B_WholeRows', 'Id', "
                                "'SELECT Id, Code, Name, Price, Qty, Made, Kind, Active, Unit, Note FROM B_WholeRows "
                                "ORDER BY Id')"),
                 {Variant(kForm)});
        work.Commit();
    }
    server.Options().LogPath = QStringLiteral("-");
    server.Start();
    g_server = &server.Server();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server.Stop();
    return 0;
}
