// libFuzzer target of the transfer information file reader and writer: any text is read or refused with a reason,
// never a crash, a hang or unbounded memory; the entries read are written back, and that text reads again to the
// same entries.
#include "base/utils/TransferInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

bool same(const TTransferRecord &a, const TTransferRecord &b)
{
    return a.Id == b.Id && a.FileName == b.FileName && a.Status == b.Status && a.CheckSum == b.CheckSum &&
        a.HasCheckSum == b.HasCheckSum;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<TTransferRecord> items;
    QString reason;
    const TTransferRead read = ReadTransferEntries(text, items, reason);
    if (read != TTransferRead::Read && read != TTransferRead::NoDocument && reason.isEmpty())
        fail("refused without a reason");
    if (read == TTransferRead::NotXml && !items.isEmpty()) fail("entries of a text that is no XML");
    QByteArray written;
    if (!TransferInfoText(items, written, reason)) {
        if (reason.isEmpty()) fail("a write refused without a reason");
        return 0;   // a key with a character XML cannot carry (a character reference in the input)
    }
    QList<TTransferRecord> back;
    if (ReadTransferEntries(written, back, reason) != TTransferRead::Read) fail("the written text is refused");
    if (back.size() != items.size()) fail("entries lost on the way back");
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!same(items[i], back[i])) fail("an entry changed on the way back");
    return 0;
}
