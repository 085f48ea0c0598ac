// Importing a 10,000-line text file into the sale document card (FormID 10111, sales package) over the real
// application server on loopback, with the progress window shown (Qt, offscreen unless QT_QPA_PLATFORM says
// otherwise): 100 documents of 100 lines each, through the import service and the screen's import loop, each
// document saved with its lines in one call, as the user SYSADMIN. Counters: lines per second (lines_per_s) and
// server requests per document (requests_per_doc, from the server's request log). The message boxes of the end of
// an import are answered at once.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_import_screen. Figures are in bench/README.md ("Import").
#include "BenchSize.h"
#include "base/connection/DataModule.h"
#include "base/connection/uLogin.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/uImportEntry.h"
#include "base/exchange/uImportUtils.h"
#include "base/forms/BaseTypes.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/Forms.h"
#include "sales/documents/uEdSale.h"
#include "testkit/TestServer.h"

#include "BenchClient.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStringEncoder>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

namespace {
const int kDocuments = BenchSize(100, 2);
const int kLinesPerDocument = BenchSize(100, 5);
TTestAppServer *g_server = nullptr;
TDM *g_dm = nullptr;
QString g_folder;

// The Qt service, with the end-of-import boxes answered at once.
class TAnsweringQtService : public TQtUIService {
public:
    TModalResult MessageBox(const TMessageBoxRequest &) override { return mrOk; }
};

int requestCount()
{
    int n = 0;
    for (const QString &l : g_server->LogText().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (l.contains(QLatin1String("TrdmCorvan.")) && !l.contains(QLatin1String("prepare "))) ++n;
    return n;
}

QString makeFile(int run)
{
    QString text = QStringLiteral("Документ;Дата;Контрагент;Код;Описание;Количество;Цена\r\n");
    for (int d = 0; d < kDocuments; ++d)
        for (int l = 0; l < kLinesPerDocument; ++l)
            text += QStringLiteral("BENCH-%1-%2;03.06.2024;K-0001;A-1001;Цимент, ред %3;%4;9,60\r\n")
                        .arg(run)
                        .arg(d)
                        .arg(l + 1)
                        .arg(l % 7 + 1);
    const QString path = g_folder + QStringLiteral("/sales-%1.txt").arg(run);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    QStringEncoder cp1251("windows-1251");
    f.write(cp1251(text));
    return path;
}

QString textDefinition()
{
    Variant rows;
    g_dm->GetServerMethods()->RequestValue(
        0, QStringLiteral("S_DataPort"), QStringLiteral("DataPort"),
        VarArrayOf({VarArrayOf(
            {Variant(QStringLiteral("Form_Id")), Variant(QStringLiteral("=")), Variant(10111), Variant(QString())})}),
        rows, true);
    return rows.IsArray() ? VarToStr(rows[rows.LowBound()][0]) : QString();
}

void BM_ImportSaleDocuments(benchmark::State &state)
{
    const QString definition = textDefinition();
    if (definition.isEmpty()) {
        state.SkipWithError("no import definition of the sale document");
        return;
    }
    int run = 0, lines = 0, documents = 0, requests = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = makeFile(++run);
        TImportFilter filter(10111);
        filter.LoadImportParams(definition);
        const int before = requestCount();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QString err;
        RequestImport(10111, &filter, file, QStringLiteral("D_SaleHeader.Id"), QString(), err,
                      TShowOption{so_ImportData}, false, nullptr);
        seconds += t.nsecsElapsed() / 1e9;
        state.PauseTiming();
        Application()->ProcessMessages();
        if (err != g_dm->GetMessageText(QStringLiteral("inf_OperationSuccess"))) {
            state.SkipWithError(("the import failed: " + err).toUtf8().constData());
            break;
        }
        lines += kDocuments * kLinesPerDocument;
        documents += kDocuments;
        requests += requestCount() - before;
        state.ResumeTiming();
    }
    state.counters["lines_per_s"] = seconds > 0 ? lines / seconds : 0;
    state.counters["requests_per_doc"] = documents ? double(requests) / documents : 0;
}
BENCHMARK(BM_ImportSaleDocuments)->Unit(benchmark::kSecond)->Iterations(BenchIterations(2));
}   // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TTestAppServer server({QStringLiteral("demo")});
    if (!server.IsValid()) return 1;
    server.Start();
    g_server = &server;

    TAnsweringQtService ui;
    TBenchClient client(server.Port(), ui, "SYSADMIN", "admin");
    if (!client.DM()) return 1;
    g_folder = client.HomePath();
    g_dm = client.DM();
    // The sales package registers the card the import fills (its library is loaded for this).
    if (TfEdSale::SaleSeriesPrefix().isEmpty()) return 1;

    RunRegisteredBenchmarks(argc, argv);
    g_dm = nullptr;
    client.Close();
    server.Stop();
    return 0;
}
