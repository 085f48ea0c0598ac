// The system's printers for the report engine: the print queues Qt knows (CUPS), printed through QPrinter with
// each page drawn by PaintReportPage at the printer's resolution. The Qt UI service installs it while it lives
// (InstallQtReportPrinters / RemoveQtReportPrinters), so a headless run keeps the engine's printerless default.
#pragma once

#include "platform/qt/QtExport.h"
#include "platform/report/ReportPrinters.h"

#include <memory>

class CORVAN_QT_API TQtReportPrinters final : public IReportPrinters {
public:
    TQtReportPrinters();
    ~TQtReportPrinters() override;

    QStringList Printers() override;
    // The printer chosen last in the setup dialog, else the system's default, else the first queue.
    QString DefaultPrinter() override;
    bool SupportsDuplex(const QString &Printer) override;
    bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &Error) override;
    // The system's print dialog for the printer; its choices (paper source, duplex, page size) stay with the
    // printer for the next prints.
    bool SetupDialog(const QString &Printer) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The Qt UI service's printers become the report engine's printer service; the last Remove puts back the service
// that was installed before. Calls nest (one Remove per Install).
CORVAN_QT_API void InstallQtReportPrinters();
CORVAN_QT_API void RemoveQtReportPrinters();
