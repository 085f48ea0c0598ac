// Reading import files of 10,000 rows into records: a TAB-separated text file (documents of ten lines, master and
// detail cells), an .xlsx and an .xls workbook (made by the packaged writers openpyxl and xlwt through the
// system's Python) and an XML file through a mapping, no lookups. Rows per second are the items processed. Run:
// build with -DCORVAN_BENCH=ON, then bin/bench_import. Figures are in bench/README.md ("Import readers").
#include "BenchSize.h"
#include "base/exchange/uImportUtils.h"
#include "platform/rtl/CodePages.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both generators depend on this count: the loop below takes it directly and the Python script
// gets it as its second argument. Ten rows share a document number, so 10,000 rows run from D00000
// to D00999.
constexpr int kRows = 10000;

// Columns 1 to 3 belong to the master and 4 to 7 to the detail. The numbers follow the cell order
// of the text lines, the workbook rows and the fields of kMapping, so a column moved in one place
// must move in all. FIRST_ROW=2 matches the header line that the text file and the workbooks start
// with.
const QString kDefinition = QStringLiteral("[OPTIONS]TXTFILE_SEP=TAB##NEW_DOCSEP=1##FIRST_ROW=2[##OPTIONS]"
                                           "[CDSMASTER]1=1|1|DocNo##2=1|0|Customer##3=1|0|DocDate[##CDSMASTER]"
                                           "[CDSDETAIL]4=1|1|Item##5=1|0|Name##6=1|0|Qty##7=1|0|Price[##CDSDETAIL]");

// Run with python -c, with the path and the row count as arguments; the path's extension picks the
// library. Cells follow the same arithmetic as the C++ loop, except that dates are real date
// values spread over 365 days. Row 1234 gives D00123, K-0005, 3 May 2024, A001234, quantity 35 and
// price 308.5.
const char kWriter[] = R"(
import sys, datetime
path, n = sys.argv[1], int(sys.argv[2])
header = ['Документ', 'Клиент', 'Дата', 'Артикул', 'Наименование', 'Количество', 'Цена']
def row(i):
    return ['D%05d' % (i // 10), 'K-%04d' % (i // 10 % 7 + 1), datetime.datetime(2024, 1, 1) + datetime.timedelta(days=i // 10 % 365),
            'A%06d' % i, 'Артикул номер %d' % i, i % 100 + 1, i * 0.25]
if path.endswith('.xlsx'):
    import openpyxl
    wb = openpyxl.Workbook(write_only=True)
    ws = wb.create_sheet()
    ws.append(header)
    for i in range(n):
        ws.append(row(i))
    wb.save(path)
else:
    import xlwt
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet')
    dates = xlwt.easyxf(num_format_str='DD.MM.YYYY')
    for j, v in enumerate(header):
        ws.write(0, j, v)
    for i in range(n):
        for j, v in enumerate(row(i)):
            ws.write(i + 1, j, v, dates if j == 2 else xlwt.Style.default_style)
    wb.save(path)
)";

// The files live only as long as this object, because QTemporaryDir deletes its folder when
// destroyed. A non-empty error makes all four benchmarks skip.
struct Files {
    QTemporaryDir dir;
    QString text, xlsx, xls, xml;
    QString error;
    Files()
    {
        text = dir.path() + QStringLiteral("/import.txt");
        xlsx = dir.path() + QStringLiteral("/import.xlsx");
        xls = dir.path() + QStringLiteral("/import.xls");
        xml = dir.path() + QStringLiteral("/import.xml");
        QString lines = QStringLiteral("Документ\tКлиент\tДата\tАртикул\tНаименование\tКоличество\tЦена\r\n");
        QString rows = QStringLiteral("<Sales>");
        // Integer division keeps the document, customer and date equal over ten rows. Row 1234
        // belongs to document 123: customer 123 % 7 + 1 = 5, day 123 % 28 + 1 = 12, a day that
        // exists in any month.
        for (int i = 0; i < kRows; ++i) {
            const QStringList v = {QStringLiteral("D%1").arg(i / 10, 5, 10, QLatin1Char('0')),
                                   QStringLiteral("K-%1").arg(i / 10 % 7 + 1, 4, 10, QLatin1Char('0')),
                                   QStringLiteral("%1.01.2024").arg(i / 10 % 28 + 1, 2, 10, QLatin1Char('0')),
                                   QStringLiteral("A%1").arg(i, 6, 10, QLatin1Char('0')),
                                   QStringLiteral("Артикул номер %1").arg(i),
                                   QString::number(i % 100 + 1),
                                   QString::number(i * 0.25)};
            lines += v.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
            rows += QStringLiteral("<Line Doc=\"%1\" Customer=\"%2\" Date=\"%3\"><Item>%4</Item><Name>%5</Name>"
                                   "<Qty>%6</Qty><Price>%7</Price></Line>")
                        .arg(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
        }
        rows += QStringLiteral("</Sales>");
        // Both files are flushed and closed when the constructor returns, before a reader can open
        // them.
        QFile t(text), x(xml);
        if (!t.open(QIODevice::WriteOnly) || !x.open(QIODevice::WriteOnly)) error = QStringLiteral("cannot write");
        t.write(StringToWin1251(lines));
        // The XML has no encoding declaration, so it must be UTF-8, the default of the standard.
        x.write(rows.toUtf8());
        const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStringLiteral("python3");
        for (const QString &book : {xlsx, xls}) {
            QProcess p;
            p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kWriter), book, QString::number(kRows)});
            // Each workbook may take up to five minutes. A script that raises, for instance
            // because a package is not installed, exits non-zero and its traceback becomes the
            // error text.
            if (!p.waitForFinished(300000) || p.exitCode() != 0) error = QString::fromUtf8(p.readAllStandardError());
        }
    }
};

// Built on the first call and shared by the four benchmarks, so the files are made once, outside
// the timed loops.
Files &files()
{
    static Files f;
    return f;
}

const QString kMapping = QStringLiteral(
    "<ImportMapping row=\"Sales/Line\"><Field path=\"@Doc\"/><Field path=\"@Customer\"/><Field path=\"@Date\"/>"
    "<Field path=\"Item\"/><Field path=\"Name\"/><Field path=\"Qty\"/><Field path=\"Price\"/></ImportMapping>");

void readFile(benchmark::State &state, const QString &(*pick)(const Files &))
{
    Files &f = files();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toUtf8().constData());
        return;
    }
    int records = 0, lines = 0;
    for (auto _ : state) {
        // A reader is used up by one pass, so each iteration makes a new filter and reader;
        // parsing the definition and opening the file count in the time.
        TImportFilter filter(10111);
        filter.LoadImportParams(kDefinition);
        filter.DpSchema = kMapping;
        const auto reader = CreateImportReader(pick(f), &filter);
        if (!reader || !reader->FileOpened) {
            state.SkipWithError("the file was not opened");
            return;
        }
        // Reset in each pass, so that the counters show one reading of the file and not the sum of
        // the iterations.
        records = lines = 0;
        while (!reader->EndOfImportData) {
            TImportLine master;
            TImportSet details;
            QString err;
            // Only records that return 0 are counted; after another result the loop goes on until
            // the reader reports the end.
            if (reader->ReadRecord(master, details, err) == 0) {
                ++records;
                lines += int(details.size());
            }
        }
    }
    // Counts source rows, not records, which keeps the rate comparable between formats.
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["records"] = records;
    state.counters["lines"] = lines;
}

void BM_ReadText10000(benchmark::State &state)
{
    readFile(state, [](const Files &f) -> const QString & { return f.text; });
}
void BM_ReadXlsx10000(benchmark::State &state)
{
    readFile(state, [](const Files &f) -> const QString & { return f.xlsx; });
}
void BM_ReadXls10000(benchmark::State &state)
{
    readFile(state, [](const Files &f) -> const QString & { return f.xls; });
}
void BM_ReadXml10000(benchmark::State &state)
{
    readFile(state, [](const Files &f) -> const QString & { return f.xml; });
}
BENCHMARK(BM_ReadText10000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(BM_ReadXlsx10000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(BM_ReadXls10000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(BM_ReadXml10000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

}   // namespace

BENCHMARK_MAIN();
