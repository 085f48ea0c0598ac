// The importer's API client (dealer/importer): reading answers of 10,000 vendor-document records (the heads of
// GetInvoiceList and the lines of GetInvoiceLines, every element of every record filled) as the client hands them
// out: the SOAP answer read, every value checked against the contract's types and typed (texts, ints, decimal
// texts, date-times); and decoding and parsing a 5 MB Base64 XML report answer (xmlResult) into its reports.
// Counters: records/s, the answer's size and the peak resident memory (MiB, the high-water mark reset before each
// run). Fails unless every record came back.
// Run: build with -DCORVAN_BENCH=ON, then bin/bench_importer. Figures are in bench/README.md ("Importer answers").
#include "base/services/SoapService.h"
#include "dealer/importer/ImporterPayload.h"
#include "dealer/importer/VostrelDMSAPI.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamWriter>
#include <benchmark/benchmark.h>

#include <cstdio>

using namespace VostrelDMSAPI;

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

QString sample(const QString &type, const QString &name, int i)
{
    if (type == QLatin1String("int")) return QString::number(i);
    if (type == QLatin1String("unsignedByte")) return QString::number(i % 3);
    if (type == QLatin1String("boolean")) return QStringLiteral("true");
    if (type == QLatin1String("decimal")) return QStringLiteral("%1.2500").arg(i % 997);
    if (type == QLatin1String("dateTime"))
        return QStringLiteral("2026-12-%1T08:30:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 вносител %2").arg(name).arg(i);
}

// The answer of Operation whose array output Output holds Count records of Record, every element filled.
QByteArray answer(const QString &operation, const QString &output, const QString &record, int count)
{
    QByteArray b;
    QXmlStreamWriter w(&b);
    const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    w.writeStartDocument();
    w.writeNamespace(env, QStringLiteral("s"));
    w.writeNamespace(kImporterDataNamespace, QStringLiteral("a"));
    w.writeStartElement(env, QStringLiteral("Envelope"));
    w.writeStartElement(env, QStringLiteral("Body"));
    w.writeStartElement(kImporterNamespace, operation + QStringLiteral("Response"));
    w.writeDefaultNamespace(kImporterNamespace);
    w.writeTextElement(kImporterNamespace, operation + QStringLiteral("Result"), QStringLiteral("0"));
    w.writeStartElement(kImporterNamespace, output);
    const QList<TImporterElement> elements = ImporterRecordElements(record);
    for (int i = 1; i <= count; ++i) {
        w.writeStartElement(kImporterDataNamespace, record);
        for (const TImporterElement &e : elements)
            w.writeTextElement(kImporterDataNamespace, e.Name, sample(e.Type, e.Name, i));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeTextElement(kImporterNamespace, QStringLiteral("errMsg"), QString());
    w.writeEndDocument();
    return b;
}

void readRecords(benchmark::State &state, const char *operation, const char *output, const char *record)
{
    const int count = int(state.range(0));
    const QString op = QString::fromLatin1(operation), out = QString::fromLatin1(output);
    const QByteArray body = answer(op, out, QString::fromLatin1(record), count);
    const TSoapService &s = ImporterService();
    const TSoapOperation *soapOp = s.Operation(op);
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        const TImporterAnswer a =
            ImporterValues(op, ReadSoapAnswer(s, *soapOp, body, 200, QStringLiteral("127.0.0.1:8070")));
        const QList<QVariantMap> records = a.Records(out);
        peak = std::max(peak, peakMiB());
        if (records.size() != count ||
            records.last().size() != ImporterRecordElements(QString::fromLatin1(record)).size()) {
            state.SkipWithError("not every record was read whole");
            break;
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["answer_MiB"] = double(body.size()) / (1024.0 * 1024.0);
    state.counters["peak_MiB"] = peak;
}

void BM_InvoiceHeads(benchmark::State &state)
{
    readRecords(state, "GetInvoiceList", "invoices", "Invoice");
}
BENCHMARK(BM_InvoiceHeads)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_InvoiceLines(benchmark::State &state)
{
    readRecords(state, "GetInvoiceLines", "invoiceLines", "InvoiceLine");
}
BENCHMARK(BM_InvoiceLines)->Arg(10000)->Unit(benchmark::kMillisecond);

// A report answer of about 5 MB of Base64: reports of eight fields with Cyrillic texts, as the contract report lists
// receive them.
void BM_ReportPayload5MB(benchmark::State &state)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Reports>";
    int reports = 0;
    while (xml.size() < 5 * 1024 * 1024 / 4 * 3) {
        const QByteArray n = QByteArray::number(++reports);
        xml += "<Report><Id>" + n + "</Id><Dealer_Id>D-7</Dealer_Id><SerialNo>WVWZZZ1KZ" + n +
            "</SerialNo><CRMContact_Id>C-" + n +
            "</CRMContact_Id><DealerName>Автокъща „Север“ ООД</DealerName>"
            "<ClientName>Иван Петров Иванов</ClientName><Comment>Договор за покупка на нов автомобил № " +
            n + "</Comment><Status>2</Status></Report>";
    }
    xml += "</Reports>";
    const QString payload = QString::fromLatin1(xml.toBase64());
    double peak = 0;
    for (auto _ : state) {
        resetPeak();
        QList<TImporterReport> out;
        QString error;
        if (!ReadImporterReports(payload, out, error) || out.size() != reports) {
            state.SkipWithError("the payload was not read whole");
            break;
        }
        peak = std::max(peak, peakMiB());
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * reports);
    state.counters["payload_MiB"] = double(payload.size()) / (1024.0 * 1024.0);
    state.counters["reports"] = reports;
    state.counters["peak_MiB"] = peak;
}
BENCHMARK(BM_ReportPayload5MB)->Unit(benchmark::kMillisecond);

}   // namespace

BENCHMARK_MAIN();
