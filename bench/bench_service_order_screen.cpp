// The service order's card (FormID 10481 of the workshop package) over the real application server on loopback, as
// SYSADMIN of company 1, on an order of 1,000 lines (500 parts, 500 labour lines, in 20 line groups wanted at 90 % of
// their lines; written into the server's database before each run, not timed):
//   BM_CardRecalcAndSaveOf1000Lines  the card's recalculation (F9: the groups' totals spread and every line by the
//                                    sale-line rule on the client) and its save (the recalculation again, the
//                                    changed lines sent, the server's recalculation and the order read back); the
//                                    time of the two, with each one's share (recalc_ms, save_ms).
//   BM_PaintFileOf1000IngredientsSummed  the paint-mixing file of the demo order СП00000001 with 1,000 ingredients of
//                                    four items read from a folder into the order's part lines, equal items summed
//                                    (TPMixBASFv14: each ingredient's item asked of the server, its quantity from
//                                    amount and density); the lines are cancelled after each run.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_service_order_screen.
#include "BenchSize.h"
#include "service/orders/uEdServiceOrder.h"
#include "service/paints/uPaintsMIX.h"

#include "appserver/db/Database.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/FormCatalogue.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUIService.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>

namespace {
const int kLines = BenchSize(1000, 20);
const int kGroups = BenchSize(20, 2);
TTestAppServer *g_server = nullptr;
int g_orders = 0;

// A new open order of company 1's customer 3: odd lines a part (the demo item A-1001), even ones labour (the demo
// service У000001), every line in a group; its id.
QString writeOrder()
{
    const QString id = QStringLiteral("BSC-%1").arg(++g_orders);
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    SqlUnitOfWork work(db);
    db.Query(QStringLiteral("INSERT INTO D_ServiceOrderHeader (Id, Comp_Id, BusinessGroup_Id, Series_Id, DocumentNo, "
                            "DocumentDate, Contragent_Id, InvToContragent_Id, PayMethod_Id, DocSubType_Id, "
                            "ServiceOrderType_Id, Currency_Id, CurrencyFactor, C_User_Id, C_Datetime) VALUES ('%1', "
                            "'1', '1', 'SO1', '%1', '20240320', '3', '3', 'В БРОЙ', '130', 'РЕМ', 'BGN', 1, "
                            "'SYSADMIN', '20240320 10:00:00')")
                 .arg(id));
    db.Query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                            "INSERT INTO D_ServiceOrderLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, "
                            "Measure_Id, Quantity, QtyPerUnitOfMeasure, Quantity_Base, PriceIncludingVAT, Currency_Id, "
                            "UnitPrice, OriginalPrice, VATPercent, VATProdPostGroup_Id, BusinessGroup_Id, "
                            "LinesDscr_id) SELECT '%3-L' || i, '1', '%3', i, CASE WHEN i % 2 = 1 THEN 1 ELSE 3 END, "
                            "CASE WHEN i % 2 = 1 THEN 'A-1001' ELSE 'У000001' END, 'Ред ' || i, 'бр.', 1 + i % 3, 1, "
                            "1 + i % 3, 0, 'BGN', 3.35 + (i % 7), 3.35 + (i % 7), 20, 'ДДС20', '1', '%3-G' || (i % "
                            "%2) FROM n")
                 .arg(kLines)
                 .arg(kGroups)
                 .arg(id));
    db.Query(QStringLiteral("INSERT INTO D_ServiceOrderLinesDescription (Id, Comp_Id, Master_id, TotalCost) "
                            "SELECT LinesDscr_id, '1', '%1', round(sum(Quantity * UnitPrice) * 0.9, 2) FROM "
                            "D_ServiceOrderLine WHERE Master_Id = '%1' GROUP BY LinesDscr_id")
                 .arg(id));
    work.Commit();
    return id;
}

TfEdServiceOrder *openCard(const QString &id)
{
    if (RequestForm(10481, {so_Normal}, FilterRows().Where("D_ServiceOrderHeader.Id", "=", Variant(id))) != 0)
        return nullptr;
    Application()->ProcessMessages();
    TfEdServiceOrder *card = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !card; --i)
        card = dynamic_cast<TfEdServiceOrder *>(Screen()->Forms(i));
    // The parts on the card's lines, the labour on its page "Услуги".
    TDataSet *labour = card ? card->LabourLines() : nullptr;
    if (!card || !labour || card->cdsDetail->RecordCount() + labour->RecordCount() != kLines) return nullptr;
    return card;
}

QString stored(const QString &select)
{
    Database db;
    db.Open(g_server->DbPath(QStringLiteral("demo")));
    return VarToStr(db.Query(select).rows.value(0).value(0));
}

void BM_CardRecalcAndSaveOf1000Lines(benchmark::State &state)
{
    double recalc = 0, save = 0;
    int runs = 0;
    for (auto _ : state) {
        const QString id = writeOrder();
        TfEdServiceOrder *card = openCard(id);
        if (!card) {
            state.SkipWithError("the card did not open on the order");
            break;
        }
        QElapsedTimer t;
        t.start();
        card->cdsMaster->Edit();
        card->DoRecalcDocument();
        const qint64 recalcNs = t.nsecsElapsed();
        card->acSave->Execute();
        const qint64 saveNs = t.nsecsElapsed();
        state.SetIterationTime(saveNs / 1e9);
        const bool saved = card->pblSuccessSave;
        recalc += recalcNs / 1e6;
        save += (saveNs - recalcNs) / 1e6;
        ++runs;
        if (card->cdsMaster->State() != dsBrowse) card->acCancel->Execute();
        card->Close();
        Application()->ProcessMessages();
        // The order's total after the save is its lines' (the server's recalculation agreed with the card's).
        const QString agreed = stored(
            QStringLiteral("SELECT abs(h.TotalValue_LCY - (SELECT sum(l.TotalValue_LCY) FROM D_ServiceOrderLine l "
                           "WHERE l.Master_Id = h.Id)) < 0.005 AND h.TotalValue_LCY > 0 FROM D_ServiceOrderHeader h "
                           "WHERE h.Id = '%1'")
                .arg(id));
        if (!saved || agreed != QLatin1String("1")) {
            state.SkipWithError("the order was not saved with its lines' totals");
            break;
        }
    }
    if (runs) {
        state.counters["recalc_ms"] = recalc / runs;
        state.counters["save_ms"] = save / runs;
        state.counters["lines"] = kLines;
    }
}
BENCHMARK(BM_CardRecalcAndSaveOf1000Lines)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
const int kIngredients = BenchSize(1000, 8);

void BM_PaintFileOf1000IngredientsSummed(benchmark::State &state)
{
    QTemporaryDir folder;
    {
        QFile f(folder.path() + QStringLiteral("/") + QString::fromUtf8("СП00000001.xml"));
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no paint file");
            return;
        }
        static const char *const codes[] = {"A-3001", "A-1001", "A-1003", "A-1002"};
        QByteArray xml = "<?xml version=\"1.0\"?><mix><formula>";
        for (int i = 0; i < kIngredients; ++i)
            xml += QByteArray("<ingredient><code>") + codes[i % 4] + "</code><amount>" + QByteArray::number(100 + i) +
                "</amount><density>1,25</density></ingredient>";
        xml += "</formula></mix>";
        f.write(xml);
    }
    const QString filter = QStringLiteral("SO-1-1");
    if (RequestForm(10481, {so_Normal}, FilterRows().Where("D_ServiceOrderHeader.Id", "=", Variant(filter))) != 0) {
        state.SkipWithError("the card did not open");
        return;
    }
    Application()->ProcessMessages();
    TfEdServiceOrder *card = nullptr;
    for (int i = Screen()->FormCount() - 1; i >= 0 && !card; --i)
        card = dynamic_cast<TfEdServiceOrder *>(Screen()->Forms(i));
    if (!card) {
        state.SkipWithError("the card did not open");
        return;
    }
    TPMixBASFv14 mix(nullptr);
    mix.Location = 0;
    mix.GrazeDirectory = folder.path() + QStringLiteral("/");
    const int before = card->cdsDetail->RecordCount();
    int added = 0, result = 0;
    for (auto _ : state) {
        TClientDataSet *master = card->cdsMaster, *lines = card->cdsDetail;
        QElapsedTimer t;
        t.start();
        result = mix.ImportPaintsMIX(master, lines, true, card);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (card->cdsDetail->State() != dsBrowse) card->cdsDetail->Post();
        added = card->cdsDetail->RecordCount() - before;
        card->acCancel->Execute();
        Application()->ProcessMessages();
    }
    card->Close();
    Application()->ProcessMessages();
    if (result != 1 || added < 1 || added > 4) state.SkipWithError("the file was not summed into the order's lines");
    state.counters["ingredients"] = kIngredients;
    state.counters["lines"] = added;
}
BENCHMARK(BM_PaintFileOf1000IngredientsSummed)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(BenchIterations(3));
}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    server.Start();
    g_server = &server;

    TScriptedUIService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;

    RunRegisteredBenchmarks(argc, argv);
    client.Close();
    server.Stop();
    return 0;
}
