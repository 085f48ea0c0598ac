// The key-card reader window's polls: the window looks at the reader program's exchange file on a timer and must
// never hold the event loop up. 15 polls of an empty file with the poll interval shortened to 20 ms, the card
// written on the 15th; a 1 ms timer of the same loop notes the longest time the loop went without a turn.
// Counters: the longest stall (ms) and the polls made. Fails unless the window read the card.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_keycard. Figures are in bench/README.md ("Key-card polls").
#include "BenchSize.h"
#include "dealer/integration/uReadKeyData.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/ui/Timer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_KeyCardPollsLongestStall(benchmark::State &state)
{
    QTemporaryDir tmp;
    const QString reader = tmp.path() + QStringLiteral("/reader");
    QDir().mkpath(reader);
    QDir().mkpath(tmp.path() + QStringLiteral("/docs/Corvan"));
    SetMyDocumentsDirOverride(tmp.path() + QStringLiteral("/docs"));
    c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
    CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
    {
        QFile ini(tmp.path() + QStringLiteral("/docs/Corvan/CorvanClient.ini"));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[DMS]\nCardReaderXMLPath=%1\n").arg(reader).toUtf8());
    }
    double longest = 0;
    int polls = 0;
    for (auto _ : state) {
        TfReadKeyData dialog(nullptr);
        dialog.tmrCardRead->SetInterval(20);
        QEventLoop loop;
        QElapsedTimer gap;
        gap.start();
        qint64 worst = 0;
        QTimer beat;
        beat.setInterval(1);
        QObject::connect(&beat, &QTimer::timeout, [&] {
            worst = std::max(worst, gap.restart());
            if (dialog.Attemt >= 14 && QFile(reader + QStringLiteral("/readdata.xml")).size() == 0) {
                QFile f(reader + QStringLiteral("/readdata.xml"));
                f.open(QIODevice::WriteOnly);
                f.write("<donnees><codelecture>0</codelecture><vin>VF1KESTRA00012345</vin></donnees>");
            }
            if (dialog.ModalResult() != mrNone) loop.quit();
        });
        beat.start();
        dialog.FormShow(nullptr);
        loop.exec();
        beat.stop();
        if (dialog.ModalResult() != mrOk) {
            state.SkipWithError("the window did not read the card");
            break;
        }
        polls = dialog.Attemt + 1;
        longest = std::max(longest, double(worst));
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["polls"] = polls;
    SetMyDocumentsDirOverride(QString());
}
BENCHMARK(BM_KeyCardPollsLongestStall)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}   // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
