#include "TestFormsTrace.h"

namespace {
QStringList &lines()
{
    static auto *l = new QStringList;   // packages still write to it while the process ends
    return *l;
}
} // namespace

// A copy of its own: a literal of a package goes away with the package.
void TestFormsTrace(const QString &Line) { lines() << QString(Line.constData(), Line.size()); }

QStringList TestFormsTraceTake()
{
    QStringList taken;
    taken.swap(lines());
    return taken;
}
