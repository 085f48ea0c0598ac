#include "TestFormsTrace.h"

#include <cstdio>
#include <cstdlib>

namespace {
QStringList &lines()
{
    static auto *l = new QStringList;   // packages still write to it while the process ends
    return *l;
}
}   // namespace

// A copy of its own: a literal of a package goes away with the package.
void TestFormsTrace(const QString &Line)
{
    lines() << QString(Line.constData(), Line.size());
    // A test whose process ends with packages still loaded reads the record on the standard error.
    if (std::getenv("TESTFORMS_TRACE_STDERR")) std::fprintf(stderr, "trace: %s\n", Line.toUtf8().constData());
}

QStringList TestFormsTraceTake()
{
    QStringList taken;
    taken.swap(lines());
    return taken;
}
