// A table report of 1,000 records (six columns, boxed cells, a header row, page breaks by line count and the
// footers on every page) drawn through the page-drawing object and written to PDF. Run: build with
// -DCORVAN_BENCH=ON, then bin/bench_report. Figures are in bench/README.md ("Report engine").
#include "platform/report/ReportBase.h"
#include "platform/report/RvSystem.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 1000;
constexpr int kLinesPerPage = 69;

// Both benchmarks draw through this function, so the difference between their times is the cost of
// the report system and the PDF file.
void tableReport(TBaseReport &r)
{
    static const struct {
        const char *caption;
        double width;
        TTabJustify justify;
    } columns[] = {{"№", 0.6, TTabJustify::Right},          {"Артикул", 2.6, TTabJustify::Left},
                   {"Град", 1.2, TTabJustify::Left},        {"Цена", 1.1, TTabJustify::Right},
                   {"Количество", 1.1, TTabJustify::Right}, {"Дата", 1.2, TTabJustify::Left}};
    const QString cities[] = {QStringLiteral("София"), QStringLiteral("Пловдив"), QStringLiteral("Варна")};
    // The page number is read when the lambda runs, so it has to be called before NewPage to
    // number the page being finished.
    auto footers = [&r] {
        r.SetFont(QStringLiteral("Arial"), 8);
        r.SetBottomMargin(0.15);
        r.PrintFooter(QStringLiteral("Corvan"), TTabJustify::Left);
        r.PrintFooter(QStringLiteral("Страница:%1").arg(r.CurrentPage()), TTabJustify::Right);
    };
    r.NewLine();
    r.SetFont(QStringLiteral("Arial"), 18);
    r.PrintCenter(QStringLiteral("Наличности по складове"), 4.0);
    r.NewLine();
    r.SetFont(QStringLiteral("Arial"), 8);
    r.NewLine();
    // x is the running left edge: each column starts where the previous one ends, at 0.15, 0.75,
    // 3.35, 4.55, 5.65 and 6.75, and the last ends at 7.95.
    double x = 0.15;
    for (const auto &c : columns) {
        r.SetTab(x, c.justify, c.width, 3.0, 15, 0);
        x += c.width;
    }
    for (const auto &c : columns) r.PrintTab(QString::fromUtf8(c.caption));
    for (int i = 1; i <= kRecords; ++i) {
        r.NewLine();
        if (r.LineNum() >= kLinesPerPage) {
            footers();
            r.NewPage();
            r.SetFont(QStringLiteral("Arial"), 8);
            r.NewLine();
        }
        // The six PrintTab calls follow the order of the columns array; a column added there needs
        // its own call here.
        r.PrintTab(QString::number(i));
        r.PrintTab(QStringLiteral("Артикул номер %1").arg(i));
        r.PrintTab(cities[i % 3]);
        r.PrintTab(QString::number(i * 0.25, 'f', 2));
        r.PrintTab(QString::number(i % 100));
        // The day stays within 1 to 28: record 27 gives 28.01.2024 and record 28 starts again at
        // 01.01.2024.
        r.PrintTab(QStringLiteral("%1.01.2024").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    }
    r.NewLine();
    // The loop draws footers only at a page break, so the last page gets its own here.
    footers();
}

// The pages alone: the cost of the page-drawing object.
void BM_TablePages1000(benchmark::State &state)
{
    size_t pages = 0;
    for (auto _ : state) {
        // A new document for each iteration keeps pages from piling up, so the counter shows one
        // report.
        TReportDocument doc;
        TBaseReport r(doc);
        tableReport(r);
        pages = doc.Pages.size();
        benchmark::DoNotOptimize(doc.Pages.data());
    }
    state.counters["pages"] = double(pages);
}
BENCHMARK(BM_TablePages1000)->Unit(benchmark::kMillisecond);

// The whole run: the report system makes the pages and writes the PDF file.
void BM_TableReportToPdf1000(benchmark::State &state)
{
    // The directory is deleted with its contents when the function returns, so the file size is
    // read before that.
    QTemporaryDir dir;
    TRvSystem rv(nullptr);
    rv.DefaultDest = rdFile;
    rv.SystemOptions = 0;
    rv.OutputFileName = dir.path() + QStringLiteral("/bench.pdf");
    rv.SetProducer([](TBaseReport &r, QString &) {
        tableReport(r);
        return true;
    });
    for (auto _ : state) {
        if (!rv.Execute()) {
            state.SkipWithError(rv.LastError().toUtf8().constData());
            break;
        }
    }
    state.counters["pages"] = double(rv.Document().Pages.size());
    state.counters["bytes"] = double(QFileInfo(rv.OutputFileName).size());
}
BENCHMARK(BM_TableReportToPdf1000)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when QGuiApplication is constructed, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so whatever is left is an
    // error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
