// TFPProbePrinter: a fiscal printer driver for tests. The client makes it as any driver, by its class name from
// the [Devices] section of its ini file, and hands it the lines of its section TFPProbePrinter_<slot>
// (InitPrintObject). It prints nothing: every receipt it is asked for is recorded (the common parameters, the
// receipt lines and the printer number) in a log a test reads (Calls()), and, when its section names a file
// (LogFile=...), appended to that file as one line of text a call. Its section's Result=<n> is the answer of
// PrintFiscalCheck (default 0: printed; a negative number: not printed).
#pragma once

#include "probe/ProbeworksExport.h"

#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

struct TFPProbeCall {
    QString Operation;   // "PrintFiscalCheck", "PrintInvoice", ...
    Variant CommonParams;
    Variant ItemParams;
    int Idx = 0;
    QString Printer;   // the Name of the driver's section, else its class and slot
};

class PROBEWORKS_API TFPProbePrinter : public TComponent, public IFiscalPrinterIntf {
public:
    using TComponent::TComponent;

    // The calls of every probe printer of the process, oldest first; ClearCalls empties the log.
    static QList<TFPProbeCall> Calls();
    static void ClearCalls();
    // The section's lines as InitPrintObject received them.
    QStringList Params() const { return m_params; }

    int PrintInvoice(const Variant &CommonParams, const Variant &ItemParams) override;
    int PrintFiscalCheck(const Variant &CommonParams, const Variant &ItemParams, int Idx) override;
    int PrintLastFiscalCheck() override;
    int PrintDayReportWithAnnul() override;
    int PrintDayReportWithoutAnnul() override;
    void InitPrintObject(const QStringList &slParams) override;
    int PrintReportByPeriod(TDateTime AStartDate, TDateTime AEndDate, TFiscPrinterReportType AReportType) override;
    int CashInOut(double aAmount) override;

private:
    int record(const QString &Operation, const Variant &Common, const Variant &Items, int Idx);
    QString value(const QString &name) const;
    QStringList m_params;
};
