// Export of 100,000 records of six fields (integer, two Cyrillic texts, two floats, a date-time) to an .xlsx
// workbook. Run: build with -DCORVAN_BENCH=ON, then bin/bench_export. Figures are in bench/README.md ("Dataset
// export").
#include "BenchSize.h"
#include "base/utils/uCorvanUtilsExport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ScriptedUIService.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times repeated exports of one data set that is filled before the loop. An export reports through
// the global UI service, so a scripted service stands in for it and answers the message without a
// user. Failures are collected through a callback during the loop and turned into a benchmark
// error afterwards.
const int kRows = BenchSize(100000, 1000);

void BM_ExportToXLSX100000(benchmark::State &state)
{
    TClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
    ds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds.AddFieldDef(QStringLiteral("City"), TFieldType::ftWideString, 20);
    ds.AddFieldDef(QStringLiteral("Price"), TFieldType::ftFloat);
    ds.AddFieldDef(QStringLiteral("Qty"), TFieldType::ftFloat);
    ds.AddFieldDef(QStringLiteral("Made"), TFieldType::ftDateTime);
    ds.CreateDataSet();
    const QString cities[] = {QStringLiteral("София"), QStringLiteral("Пловдив"), QStringLiteral("Варна")};
    for (int i = 0; i < kRows; ++i) {
        ds.Append();
        ds.Fields()[0]->SetAsInteger(i);
        ds.Fields()[1]->SetAsString(QStringLiteral("Артикул номер %1").arg(i));
        ds.Fields()[2]->SetAsString(cities[i % 3]);
        ds.Fields()[3]->SetAsFloat(i * 0.25);
        ds.Fields()[4]->SetAsFloat(i % 100);
        TDateTime made = EncodeDate(2024, 1, 1);
        // Adds whole days and wraps after 365: row 364 falls on 30 December 2024 and row 365 is
        // back on 1 January.
        made += i % 365;
        ds.Fields()[5]->SetAsDateTime(made);
        ds.Post();
    }
    TScriptedUIService ui;
    QString failure;
    ui.OnFailure = [&failure](const QString &m) { failure = m; };
    // The previous service is kept because ui is a local object; it must be put back before ui is
    // destroyed, or the global pointer would dangle.
    TUIService *old = SetUIService(&ui);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/bench.xlsx");
    for (auto _ : state) {
        // Set again for each iteration, since each export is expected to show its own success
        // message.
        ui.ExpectMessage(mrOk, QStringLiteral("успешно"));
        ExportToXLSX(&ds, nullptr, QStringLiteral("Id,Name,City,Price,Qty,Made"), {}, file, QStringLiteral("SheetName"),
                     {}, nullptr, false);
    }
    SetUIService(old);
    if (!failure.isEmpty()) state.SkipWithError(failure.toUtf8().constData());
    // Read while dir still exists, as its destructor deletes the workbook. The unit is a million
    // bytes, so 5,000,000 bytes shows as 5.
    state.counters["file_MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_ExportToXLSX100000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

}   // namespace

BENCHMARK_MAIN();
