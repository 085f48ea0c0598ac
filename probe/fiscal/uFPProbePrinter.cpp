/*
 * Takes the place of a fiscal printer: a print or cash operation is noted with its parameters and
 * answered from the driver's own configuration lines. InitPrintObject stores those lines, and the
 * operations all pass through record, which looks up Name, LogFile and Result among them at each
 * call. The notes go to one list shared by all instances, so a test reads them without holding the
 * driver and clears them between tests.
 */
#include "probe/fiscal/uFPProbePrinter.h"

#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

namespace {
QList<TFPProbeCall> &callLog()
{
    static QList<TFPProbeCall> calls;
    return calls;
}

// A variant as one line of text: arrays in brackets, Null as "Null".
QString textOf(const Variant &v)
{
    // Elements are rendered by the same function, so nested arrays keep their brackets: an array
    // of A and Null gives [A, Null].
    if (VarIsArray(v)) {
        QStringList parts;
        for (int i = v.LowBound(); i <= v.HighBound(); ++i) parts << textOf(v[i]);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (v.IsNull()) return QStringLiteral("Null");
    return VarToStr(v);
}
}   // namespace

QList<TFPProbeCall> TFPProbePrinter::Calls()
{
    // Returns a copy, so a list taken earlier survives ClearCalls.
    return callLog();
}

void TFPProbePrinter::ClearCalls()
{
    callLog().clear();
}

QString TFPProbePrinter::value(const QString &name) const
{
    for (const QString &line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Needs a name before the first '='; later ones stay in the value, so "Name=a=b" gives
        // "a=b". The first matching line wins, and a missing name reads the same as an empty
        // value.
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

void TFPProbePrinter::InitPrintObject(const QStringList &slParams)
{
    m_params = slParams;
}

int TFPProbePrinter::record(const QString &Operation, const Variant &Common, const Variant &Items, int Idx)
{
    TFPProbeCall call{Operation, Common, Items, Idx, value(QStringLiteral("Name"))};
    if (call.Printer.isEmpty()) call.Printer = QStringLiteral("TFPProbePrinter_%1").arg(Idx);
    callLog().append(call);
    const QString file = value(QStringLiteral("LogFile"));
    if (!file.isEmpty()) {
        QFile f(file);
        if (f.open(QIODevice::Append | QIODevice::Text)) {
            // Declared after f, so it is destroyed first and flushes its text while the file is
            // still open.
            QTextStream out(&f);
            out << Operation << ' ' << Idx << ' ' << textOf(Common) << ' ' << textOf(Items) << '\n';
        }
    }
    bool ok = false;
    const int result = value(QStringLiteral("Result")).toInt(&ok);
    // Result answers every operation, not only receipts: "Result=-1" gives -1, a missing or
    // non-numeric one gives 0.
    return ok ? result : 0;
}

int TFPProbePrinter::PrintInvoice(const Variant &CommonParams, const Variant &ItemParams)
{
    return record(QStringLiteral("PrintInvoice"), CommonParams, ItemParams, 0);
}

int TFPProbePrinter::PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx)
{
    return record(QStringLiteral("PrintFiscalCheck"), CommonParams, ItemParams, Idx);
}

int TFPProbePrinter::PrintLastFiscalCheck()
{
    return record(QStringLiteral("PrintLastFiscalCheck"), Variant::Null(), Variant::Null(), 0);
}

int TFPProbePrinter::PrintDayReportWithAnnul()
{
    return record(QStringLiteral("PrintDayReportWithAnnul"), Variant::Null(), Variant::Null(), 0);
}

int TFPProbePrinter::PrintDayReportWithoutAnnul()
{
    return record(QStringLiteral("PrintDayReportWithoutAnnul"), Variant::Null(), Variant::Null(), 0);
}

int TFPProbePrinter::PrintReportByPeriod(TDateTime, TDateTime, TFiscPrinterReportType)
{
    return record(QStringLiteral("PrintReportByPeriod"), Variant::Null(), Variant::Null(), 0);
}

int TFPProbePrinter::CashInOut(double aAmount)
{
    // The amount is passed bare, not in an array, so the file shows it without brackets.
    return record(QStringLiteral("CashInOut"), Variant(aAmount), Variant::Null(), 0);
}

namespace {
void Initialization()
{
    // Registered so that the class can be made from its name in the ini.
    RegisterFormClass<TFPProbePrinter>(
        QStringLiteral("a fiscal printer driver for tests the main window makes from the client ini's devices"));
}
const TUnitSection unit("uFPProbePrinter", Initialization);
}   // namespace
