// RTF read and write per 100 KB: a rich description of about 100 KB (paragraphs of Cyrillic and Latin text with
// bold, italic, colours, backgrounds, super- and subscript, bulleted lists and links) read into a document, the
// document written back, and the HTML export of the text, through the codec of platform/report/RtfText.h and the
// editor's model. Run: build with -DCORVAN_BENCH=ON, then bin/bench_rtf. Figures are in bench/README.md ("RTF").
#include "platform/report/RtfEditor.h"
#include "platform/report/RtfText.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// An RTF text of about `bytes` bytes in the shape the editor writes.
QByteArray richText(int bytes)
{
    QTextDocument d;
    QString html;
    int n = 0;
    while (html.size() < bytes * 6 / 11) {
        html += QStringLiteral(
                    "<p%1><b>Артикул %2</b>: маслен филтър за <i>двигатели</i> 1,6 TDI, обем 500 cm<sup>3</sup>, "
                    "H<sub>2</sub>O, <span style='color:#c00000'>внимание</span> и "
                    "<span style='background-color:#ffff00'>маркиран текст</span>; "
                    "<a href='https://example.com/items/%2'>подробности</a>. Latin text too.</p>")
                    .arg(n % 3 == 0 ? QStringLiteral(" align=center") : QString())
                    .arg(n);
        if (n % 5 == 0) html += QStringLiteral("<ul><li>първа точка</li><li>втора точка</li></ul>");
        ++n;
    }
    d.setHtml(html);
    QByteArray rtf = WriteRtf(d);
    return rtf;
}

const QByteArray &sample()
{
    static const QByteArray rtf = richText(100 * 1024);
    return rtf;
}

void BM_RtfRead100KB(benchmark::State &state)
{
    const QByteArray &rtf = sample();
    for (auto _ : state) {
        QTextDocument d;
        benchmark::DoNotOptimize(ReadRtf(rtf, d));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
    state.counters["rtf_bytes"] = double(rtf.size());
}
BENCHMARK(BM_RtfRead100KB)->Unit(benchmark::kMillisecond);

void BM_RtfWrite100KB(benchmark::State &state)
{
    QTextDocument d;
    ReadRtf(sample(), d);
    for (auto _ : state) benchmark::DoNotOptimize(WriteRtf(d));
    state.SetBytesProcessed(int64_t(state.iterations()) * sample().size());
}
BENCHMARK(BM_RtfWrite100KB)->Unit(benchmark::kMillisecond);

// The editor's round: load, then the RTF, HTML and plain text its OK hands back.
void BM_RtfEditorLoadAndSave100KB(benchmark::State &state)
{
    for (auto _ : state) {
        TRtfEditorModel m;
        m.SetRtf(sample());
        benchmark::DoNotOptimize(m.Rtf());
        benchmark::DoNotOptimize(m.Html());
        benchmark::DoNotOptimize(m.PlainText());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * sample().size());
}
BENCHMARK(BM_RtfEditorLoadAndSave100KB)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
