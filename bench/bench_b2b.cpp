// Reading a partner's answer of 5,000 invoice lines (GetInvoiceLines, every field of every line filled), as the
// purchase screens receive it: the SOAP answer read into records and every value checked against its type, the
// way the B2B client hands them out. Counters: lines/s, the answer's size and the peak resident memory of the
// reading (MiB, the process's high-water mark reset before each run). Fails unless every line came back.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_b2b. Figures are in bench/README.md ("B2B answers").
#include "base/exchange/CorvanAPI.h"
#include "base/services/SoapService.h"

#include <QtCore/QFile>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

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

QByteArray answer(int lines)
{
    QByteArray b = "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope "
                   "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                   "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body><GetInvoiceLinesResponse "
                   "xmlns=\"http://www.corvan.bg/CorvanAPI\"><GetInvoiceLinesResult>0</GetInvoiceLinesResult>"
                   "<invoiceLines xmlns:a=\"http://schemas.datacontract.org/2004/07/CorvanAPI.OM\">";
    for (int i = 1; i <= lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        b += "<a:InvoiceLine><a:Code>G-" + n + "</a:Code><a:Description>Винт самонарезен вариант " + n +
            "</a:Description><a:Description2>серия " + n +
            "</a:Description2><a:ExpiryDate i:nil=\"true\"/>"
            "<a:ForeignName>Screw " +
            n + "</a:ForeignName><a:Id>L-" + n +
            "</a:Id><a:LineDiscount>2.50</a:LineDiscount>"
            "<a:LineNo>" +
            n + "</a:LineNo><a:MeasureId>бр.</a:MeasureId><a:PartNo>P" + n +
            "</a:PartNo>"
            "<a:Quantity>12.000</a:Quantity><a:SerialNo>S" +
            n +
            "</a:SerialNo><a:SinglePriceWithoutVAT>6.5000"
            "</a:SinglePriceWithoutVAT><a:TotalVAT>15.60</a:TotalVAT><a:TotalValue>93.60</a:TotalValue><a:Type>2"
            "</a:Type><a:UnitCost>5.4200</a:UnitCost><a:VATPercent>20</a:VATPercent><a:VATValue>1.30</a:VATValue>"
            "<a:vServiceItemId/></a:InvoiceLine>";
    }
    b += "</invoiceLines><errMsg/></GetInvoiceLinesResponse></s:Body></s:Envelope>";
    return b;
}

void BM_InvoiceLinesAnswer(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QByteArray body = answer(lines);
    const TSoapService &s = CorvanAPIService();
    const TSoapOperation *op = s.Operation(QStringLiteral("GetInvoiceLines"));
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const QVariantMap v =
            CorvanAPIValues(op->Name, ReadSoapAnswer(s, *op, body, 200, QStringLiteral("127.0.0.1:8078")));
        const int got = int(v.value(QStringLiteral("invoiceLines")).toList().size());
        peak = std::max(peak, peakMiB());
        if (got != lines) {
            state.SkipWithError("not every line was read");
            break;
        }
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["answer_MiB"] = double(body.size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_InvoiceLinesAnswer)->Arg(5000)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
