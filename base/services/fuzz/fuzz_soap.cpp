// libFuzzer target of the SOAP answer reader: any answer is read to a result, a fault or an error with a message,
// never a crash, a hang or unbounded memory. The table asks for texts, a record and a list, and reads a fault's
// detail, so every way of taking values out of the answer is walked.
#include "base/services/SoapService.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const TSoapService &table()
{
    static const TSoapService service = [] {
        TSoapService s;
        s.Name = QStringLiteral("Fuzz");
        s.Namespace = QStringLiteral("urn:fuzz");
        s.FaultDetailPath = QStringLiteral("detail/Fault");
        TSoapOperation op;
        op.Name = QStringLiteral("Op");
        op.Results = {
            {QStringLiteral("valid"), QStringLiteral("R/valid"), TSoapResultKind::Text, true},
            {QStringLiteral("record"), QStringLiteral("R/record"), TSoapResultKind::Record, false},
            {QStringLiteral("items"), QStringLiteral("R/items/item"), TSoapResultKind::List, false},
            {QStringLiteral("body"), QStringLiteral("R"), TSoapResultKind::Record, false},
        };
        s.Operations = {op};
        return s;
    }();
    return service;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const TSoapService &s = table();
    for (const int status : {200, 500}) {
        const TSoapAnswer a = ReadSoapAnswer(s, s.Operations.front(), body, status, QStringLiteral("127.0.0.1:1"));
        if (a.Status == TSoapStatus::Error && a.Message().isEmpty()) {
            std::fprintf(stderr, "an error without a message\n");
            std::abort();
        }
        if (a.Status != TSoapStatus::Ok && !a.Values.isEmpty()) {
            std::fprintf(stderr, "values of an answer that is not read\n");
            std::abort();
        }
    }
    return 0;
}
