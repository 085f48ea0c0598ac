// A printer service for the print cases: one printer, which keeps the texts of every job it is given (a job's page
// items joined by "|"), so a case reads what reached the printer.
#pragma once

#include "platform/report/ReportPages.h"
#include "platform/report/ReportPrinters.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <utility>

class TKeepingPrinters : public IReportPrinters {
public:
    explicit TKeepingPrinters(QString printer = QStringLiteral("Офис")) : m_printer(std::move(printer)) {}
    QStringList Printers() override { return {m_printer}; }
    QString DefaultPrinter() override { return m_printer; }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &Doc, const TReportPrintJob &, QString &) override
    {
        QStringList texts;
        for (const TReportPage &page : Doc.Pages)
            for (const TPageItem &item : page.Items) texts << item.Text;
        jobs << texts.join(QLatin1Char('|'));
        return true;
    }
    bool SetupDialog(const QString &) override { return false; }

    QStringList jobs;

private:
    QString m_printer;
};
