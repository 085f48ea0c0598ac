// libFuzzer target of the RTF reader and writer: any input is read to a document or refused with a reason, never a
// crash, a hang or unbounded memory; whatever was read is written back, and that RTF reads again without error to
// the same text.
#include "platform/report/RtfText.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray rtf(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument first;
    QString error;
    const bool ok = ReadRtf(rtf, first, &error);
    if (!ok && error.isEmpty()) {
        std::fprintf(stderr, "refused without a reason\n");
        std::abort();
    }
    const QByteArray written = WriteRtf(first);
    QTextDocument second;
    if (!ReadRtf(written, second, &error)) {
        std::fprintf(stderr, "the written RTF is refused: %s\n", qPrintable(error));
        std::abort();
    }
    if (second.toPlainText() != first.toPlainText()) {
        std::fprintf(stderr, "the text changed on the way back\n");
        std::abort();
    }
    return 0;
}
