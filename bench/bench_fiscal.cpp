// The fiscal printers: a 1,000-line receipt of the file-drop Eltrade driver written into a folder and uploaded to a
// local FTP server (pyftpdlib, the tests' device/fiscal/tests/ftp_reader.py); the longest stall of the event loop
// while a writer of the MP55 family waits for a reader that takes the previous file after a second; 1,000 items
// through the COM driver with the tests' scripted double. Run: build with -DCORVAN_BENCH=ON, then
// bin/bench_fiscal (offscreen). Figures are in bench/README.md ("Fiscal printers").
#include "BenchSize.h"
#include "device/fiscal/tests/ScriptedFiscal.h"
#include "device/fiscal/uComFiscalPrinters.h"
#include "device/fiscal/uFiscalDelivery.h"
#include "device/fiscal/uFiscalPrinters.h"

#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "platform/qt/QtUIService.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/UIService.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// Fixed rather than scaled with BenchSize, so the folder, FTP and COM runs print receipts of equal
// length.
constexpr int kLines = 1000;

// Each row depends only on its index, so every run prints the same receipt. Row 8, for example,
// gets the price 1.25 + 1 = 2.25, the quantity 1 + 2 = 3 and 0 as its fourth value; odd rows get
// 20 there.
Variant receiptLines(int n)
{
    TVariantArray rows;
    for (int i = 0; i < n; ++i)
        rows << VarArrayOf({Variant(QStringLiteral("Артикул номер %1").arg(i)), Variant(1.25 + i % 7),
                            Variant(1 + i % 3), Variant(i % 2 ? 20 : 0), Variant(QString())});
    return VarArrayOf(rows);
}

// The receipt's header values. The 1234.5 is a constant, not a sum over receiptLines; only the
// number differs between calls.
Variant common(int no)
{
    return VarArrayOf({Variant(no), Variant(1234.5), Variant::Null(), Variant(1)});
}

// Created on the first call and shared by the whole program; each user takes its own subfolder.
// Being static, it outlives main's locals, and QTemporaryDir deletes the tree at exit.
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_ReceiptToFolder(benchmark::State &state)
{
    const QString folder = scratch().path() + QStringLiteral("/folder");
    TFPEltrade printer(nullptr);
    printer.InitPrintObject({QStringLiteral("LocalDirectory=") + folder});
    const Variant items = receiptLines(kLines);
    int no = 0;
    for (auto _ : state) {
        // Zero means success. SkipWithError does not leave the loop body: the rest of this pass
        // still runs, then the loop ends.
        if (printer.PrintFiscalCheck(common(++no), items, 1) != 0) state.SkipWithError("not written");
        state.PauseTiming();
        // Emptied after each receipt, so that files left by earlier runs cannot pile up and slow
        // down or block later ones.
        for (const QString &f : QDir(folder).entryList(QDir::Files)) QFile::remove(folder + QLatin1Char('/') + f);
        state.ResumeTiming();
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_ReceiptToFolder)->Unit(benchmark::kMillisecond);

void BM_ReceiptOverFTP(benchmark::State &state)
{
    const QString server = scratch().path() + QStringLiteral("/ftp");
    QDir().mkpath(server + QStringLiteral("/kasa"));
    QProcess ftp;
    ftp.setProgram(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                         : QStringLiteral("python3"));
    ftp.setArguments({QStringLiteral(CORVAN_SOURCE_DIR "/device/fiscal/tests/ftp_reader.py"), server,
                      QStringLiteral("kasa"), QStringLiteral("bench-secret")});
    ftp.start();
    int port = 0;
    QElapsedTimer t;
    t.start();
    // Ends on the port, after 15 s, or as soon as the script exits, for instance when its Python
    // module is missing. canReadLine lets only whole lines through, so a port number is never
    // parsed half-received.
    while (port == 0 && t.elapsed() < 15000 && ftp.state() != QProcess::NotRunning) {
        ftp.waitForReadyRead(200);
        while (ftp.canReadLine()) {
            const QByteArray line = ftp.readLine().trimmed();
            if (line.startsWith("PORT ")) port = line.mid(5).toInt();
        }
    }
    if (port == 0) {
        state.SkipWithError("no FTP server (python3-pyftpdlib)");
        // Leaving here is enough clean-up: the destructor of QProcess kills a script that still
        // runs.
        return;
    }
    TFPEltrade printer(nullptr);
    // The user, password and folder must match the arguments the script was started with; the port
    // is the one it reported.
    printer.InitPrintObject({QStringLiteral("Location=1"), QStringLiteral("Address=127.0.0.1/kasa"),
                             QStringLiteral("UserName=") + StrEncode(QStringLiteral("kasa"), c_FormatMIME64Ini),
                             QStringLiteral("Password=") + StrEncode(QStringLiteral("bench-secret"), c_FormatMIME64Ini),
                             QStringLiteral("Port=%1").arg(port)});
    const Variant items = receiptLines(kLines);
    int no = 0;
    for (auto _ : state) {
        if (printer.PrintFiscalCheck(common(++no), items, 1) != 0) state.SkipWithError("not uploaded");
        // The server logs each command: its output is read so that it never waits on a full pipe.
        state.PauseTiming();
        ftp.waitForReadyRead(0);
        ftp.readAllStandardOutput();
        state.ResumeTiming();
    }
    // Closing its input is the only request to stop that the script gets. If it still runs after 3
    // s, the QProcess destructor kills it.
    ftp.closeWriteChannel();
    ftp.waitForFinished(3000);
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_ReceiptOverFTP)->Unit(benchmark::kMillisecond);

// The writer waits in its window for the reader to take the previous file (taken after 1 s by another thread); a
// 1 ms timer of the event loop measures the longest gap between its ticks meanwhile.
void BM_LongestStallWhileWaiting(benchmark::State &state)
{
    const QString folder = scratch().path() + QStringLiteral("/wait");
    QDir().mkpath(folder);
    TCommandFileWriter writer;
    writer.Family = TCommandFileWriter::TempName;
    writer.Procedure = QStringLiteral("bench.CreateBonFile");
    writer.Settings = TFileDropSettings::Read({QStringLiteral("LocalDirectory=") + folder}, QString());
    const QString name = folder + QStringLiteral("/bon.inp_");
    const QString taken = folder + QStringLiteral("/bon.inp");
    double longest = 0;
    for (auto _ : state) {
        QFile previous(taken);
        previous.open(QIODevice::WriteOnly);
        previous.write("Z,1,______,_,__;0\r\n");
        previous.close();
        // Takes its path by value and touches nothing but the file, so it shares no state with the
        // thread that measures.
        std::thread reader([taken] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            QFile::remove(taken);
        });
        QElapsedTimer gap;
        gap.start();
        double worst = 0;
        QTimer tick;
        tick.setInterval(1);
        // Runs on this thread, from the event loop turning while Write waits, so worst and gap
        // need no lock. Ticks at 1, 2 and 40 ms give gaps of 1, 1 and 38, and worst becomes 38.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = qMax(worst, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        tick.start();
        if (writer.Write({QStringLiteral("Z,1,______,_,__;1")}, name) != 0) state.SkipWithError("not handed over");
        tick.stop();
        // Joined before the next pass, or a late reader could delete that pass's previous file;
        // destroying a joinable std::thread would also end the program.
        reader.join();
        QFile::remove(taken);
        // The worst gap over all passes. The benchmark's own time mostly shows the reader's
        // one-second delay, so this counter is the result to read.
        longest = qMax(longest, worst);
    }
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK(BM_LongestStallWhileWaiting)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

void BM_ThousandItemsThroughTheCOMDouble(benchmark::State &state)
{
    auto script = BindScriptedFiscal();
    script->RecordStatus = false;
    TFPDatecs printer(nullptr);
    printer.InitPrintObject({QStringLiteral("DriverName=Corvan.ScriptedFiscal"),
                             QStringLiteral("FiscalCheckFormat=<NAME><NEWLINE>КОЛ. <QUANTITY> x <PRICE>")});
    const Variant items = receiptLines(kLines);
    for (auto _ : state) {
        // Cleared on each pass, so the record does not grow and the counter gives the calls of a
        // single receipt.
        script->Calls.clear();
        if (printer.PrintFiscalCheck(common(1), items, 1) != 0) state.SkipWithError("not printed");
    }
    state.counters["calls"] = double(script->Calls.size());
}
BENCHMARK(BM_ThousandItemsThroughTheCOMDouble)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin; no display is needed
    // then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TQtUIService ui;
    SetUIService(&ui);
    SetMyDocumentsDirOverride(scratch().path() + QStringLiteral("/docs"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // ui is a local of main, so the global pointer is cleared before it is destroyed.
    SetUIService(nullptr);
    return 0;
}
