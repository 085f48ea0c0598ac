// The posting of a journal's batch on the stand-in server over loopback, the body of the journal benchmarks: per
// iteration the journal's provider (FormId, the screen's) reads the lines of the next batch "BENCH-<n>" (not timed),
// then PostPayJournal posts them (timed by hand), and the request log counts its round trips (counter
// round_trips_per_post). Fails unless each batch posts its Lines lines.
#pragma once

#include "ServerRequestLog.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

inline void PostJournalBatches(benchmark::State &state, TTestAppServer &Server, TTestClient &Client, int FormId,
                               int Lines)
{
    int posts = 0, trips = 0, batch = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The journal's provider holds the lines of the batch, as the screen opens it.
        QString provider;
        Client.Proxy->CreateDynamicProvider(provider, true);
        const Variant filter = VarArrayOf(
            {VarArrayOf({Variant(QStringLiteral("G_LJournalLine.JournalBatch_Id")), Variant(QStringLiteral("=")),
                         Variant(QStringLiteral("BENCH-%1").arg(++batch)), Variant(QString())})});
        Variant descr;
        if (Client.Proxy->RequestData(FormId, 0, provider, filter, QString(), Variant::Null(), descr, 1) != 0) {
            state.SkipWithError("the journal's lines were not read");
            break;
        }
        const int before = SettledServerRequestCount(Server, Client);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        Variant created;
        const int result = Client.S().PostPayJournal(provider, created);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        state.PauseTiming();
        const int after = SettledServerRequestCount(Server, Client);
        if (result != 1 || !created.IsArray() || created.Elements().size() != Lines + 1 || before < 0 || after < 0) {
            state.SkipWithError("the batch was not posted");
            break;
        }
        trips += after - before - 1;   // less the marker
        ++posts;
        state.ResumeTiming();
    }
    state.counters["round_trips_per_post"] = posts ? double(trips) / posts : 0;
}
