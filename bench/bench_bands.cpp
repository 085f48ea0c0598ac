// A print form's report of 1,000 records (groups, sums, page header and footer, a barcode a record) run by the
// band engine and written to PDF through the report system. Run: build with -DCORVAN_BENCH=ON, then
// bin/bench_bands. Figures are in bench/README.md ("Print forms").
#include "BenchSize.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/ReportBands.h"
#include "platform/report/RvProject.h"
#include "platform/report/RvSystem.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

// Both benchmarks fill their data set with this many rows and carry the figure in their names, so
// change them together. At 100 rows a store it gives ten groups.
constexpr int kRows = 1000;

// The view and field names here must match the connection name and the field definitions set up in
// the benchmarks. A detail band of 12 holds a text line of 6 with the barcode of 6 below it. Both
// sums read Amount, but only the one in the group footer has the scope "group".
const QByteArray kForm = R"({"format": "corvan-print-form", "version": 1, "name": "Bench",
  "reports": [{"name": "List", "page": {"size": "A4", "margins": [10, 10, 10, 10]}, "bands": [
    {"kind": "pageHeader", "height": 10, "elements": [
      {"kind": "text", "x": 0, "y": 0, "width": 120, "height": 8, "text": "Продажби по складове", "font": {"size": 14, "bold": true}}]},
    {"kind": "groupHeader", "groupField": "Store", "height": 8, "repeat": true, "elements": [
      {"kind": "data", "x": 0, "y": 0, "width": 100, "height": 7, "field": "Store", "font": {"bold": true}}]},
    {"kind": "detail", "view": "dscDetail", "height": 12, "elements": [
      {"kind": "data", "x": 0, "y": 0, "width": 80, "height": 6, "field": "Name"},
      {"kind": "data", "x": 80, "y": 0, "width": 30, "height": 6, "field": "Made", "format": "dd.mm.yyyy"},
      {"kind": "data", "x": 150, "y": 0, "width": 40, "height": 6, "field": "Amount", "format": "#,##0.00", "align": "right"},
      {"kind": "barcode", "x": 0, "y": 6, "width": 50, "height": 6, "symbology": "code128", "field": "Code", "showText": false}]},
    {"kind": "groupFooter", "groupField": "Store", "height": 8, "elements": [
      {"kind": "data", "x": 150, "y": 0, "width": 40, "height": 7, "expr": "sum", "field": "Amount", "scope": "group", "format": "#,##0.00", "align": "right"}]},
    {"kind": "summary", "height": 10, "elements": [
      {"kind": "data", "x": 150, "y": 0, "width": 40, "height": 7, "expr": "sum", "field": "Amount", "format": "#,##0.00", "align": "right"}]},
    {"kind": "pageFooter", "height": 8, "elements": [
      {"kind": "data", "x": 150, "y": 0, "width": 40, "height": 6, "expr": "page", "align": "right"}]}]}]})";

// Data, connection and project are prepared once, before the loop, so the time measured is that of
// Execute alone: laying out the pages and writing the PDF.
void BM_BandReport1000ToPdf(benchmark::State &state)
{
    // Declared first so that it is destroyed last: the connection below keeps a pointer to it.
    TClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("Store"), TFieldType::ftWideString, 20);
    ds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
    ds.AddFieldDef(QStringLiteral("Made"), TFieldType::ftDateTime);
    ds.AddFieldDef(QStringLiteral("Amount"), TFieldType::ftFloat);
    ds.CreateDataSet();
    // Rows are appended store by store, so each store forms one unbroken group: i from 0 to 99
    // gives store 1, and 999 gives store 10.
    for (int i = 0; i < kRows; ++i) {
        ds.Append();
        // Fields are addressed by position, in the order of the AddFieldDef calls above.
        ds.Fields()[0]->SetAsString(QStringLiteral("Склад %1").arg(i / 100 + 1));
        ds.Fields()[1]->SetAsString(QStringLiteral("Артикул номер %1").arg(i));
        // Padding to six digits keeps every barcode text the same length: 42 becomes ART-000042.
        ds.Fields()[2]->SetAsString(QStringLiteral("ART-%1").arg(i, 6, 10, QLatin1Char('0')));
        ds.Fields()[3]->SetAsDateTime(45000 + i % 365);
        // The extra 0.005 leaves a third decimal for the two-decimal format to round, as in 1.255
        // for row 1. The first store adds up to 4950 * 1.25 + 100 * 0.005 = 6188.
        ds.Fields()[4]->SetAsFloat(i * 1.25 + 0.005);
        ds.Post();
    }
    ds.First();
    TComponent module(nullptr);
    auto *connection = new TRvDataSetConnection(&module);
    // The name the detail band gives as its view; the project finds the rows through it.
    connection->SetName(QStringLiteral("dscDetail"));
    connection->SetDataSet(&ds);
    TRvSystem system(nullptr);
    system.DefaultDest = rdFile;
    system.SystemOptions = 0;
    // The directory is deleted when the function returns, so the file's size has to be read before
    // that.
    QTemporaryDir dir;
    system.OutputFileName = dir.filePath(QStringLiteral("bench.pdf"));
    TRvProject project(&module);
    project.SetEngine(&system);
    // The steps depend on each other and stop at the first failure, whose message LastError then
    // gives.
    if (!project.LoadFromBytes(kForm) || !project.Open() || !project.SelectReport(0)) {
        state.SkipWithError(project.LastError().toUtf8().constData());
        return;
    }
    for (auto _ : state) {
        if (!project.Execute()) {
            state.SkipWithError(project.LastError().toUtf8().constData());
            return;
        }
    }
    // Both counters describe the last run, not a sum over the iterations.
    state.counters["pages"] = double(system.Document().Pages.size());
    state.counters["bytes"] = double(QFileInfo(system.OutputFileName).size());
}
BENCHMARK(BM_BandReport1000ToPdf)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The band engine alone: the same report laid out into pages, without writing them.
void BM_BandLayout1000(benchmark::State &state)
{
    // The same rows as in the PDF benchmark, so that the difference between the two times is the
    // cost of writing. Keep both fillings alike.
    TClientDataSet ds;
    ds.AddFieldDef(QStringLiteral("Store"), TFieldType::ftWideString, 20);
    ds.AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 40);
    ds.AddFieldDef(QStringLiteral("Code"), TFieldType::ftWideString, 20);
    ds.AddFieldDef(QStringLiteral("Made"), TFieldType::ftDateTime);
    ds.AddFieldDef(QStringLiteral("Amount"), TFieldType::ftFloat);
    ds.CreateDataSet();
    for (int i = 0; i < kRows; ++i) {
        ds.Append();
        ds.Fields()[0]->SetAsString(QStringLiteral("Склад %1").arg(i / 100 + 1));
        ds.Fields()[1]->SetAsString(QStringLiteral("Артикул номер %1").arg(i));
        ds.Fields()[2]->SetAsString(QStringLiteral("ART-%1").arg(i, 6, 10, QLatin1Char('0')));
        ds.Fields()[3]->SetAsDateTime(45000 + i % 365);
        ds.Fields()[4]->SetAsFloat(i * 1.25 + 0.005);
        ds.Post();
    }
    TReportDefinition def;
    QString error;
    if (!def.Load(kForm, error)) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    TReportData data;
    // Any view name resolves to the one data set, so no connection component is needed here. It is
    // captured by reference and must outlive data.
    data.Resolve = [&ds](const QString &) -> TDataSet * { return &ds; };
    for (auto _ : state) {
        // A new document for each run keeps pages from piling up; creating and freeing it is part
        // of the measured time.
        TReportDocument doc;
        if (!RunReport(def, 0, data, doc, error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(doc.Pages.size());
    }
}
BENCHMARK(BM_BandLayout1000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}   // namespace

int main(int argc, char **argv)
{
    // PDF text needs the font database of a GUI application (offscreen).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Built after the platform variable is set, because the constructor reads it, and before any
    // benchmark runs. It takes Qt's own options out of argv before the benchmark library parses
    // the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
