#include "platform/report/ReportPrinters.h"

#include <atomic>

namespace {

// Without the Qt renderer's service (a headless run) there is no printer to print to.
class TNoPrinters final : public IReportPrinters {
public:
    QStringList Printers() override { return {}; }
    QString DefaultPrinter() override { return {}; }
    bool SupportsDuplex(const QString &) override { return false; }
    bool Print(const TReportDocument &, const TReportPrintJob &, QString &Error) override
    {
        Error = QStringLiteral("Няма инсталиран принтер.");
        return false;
    }
    bool SetupDialog(const QString &) override { return false; }
};

TNoPrinters &noPrinters()
{
    static TNoPrinters service;
    return service;
}

std::atomic<IReportPrinters *> installed{nullptr};

}   // namespace

IReportPrinters &ReportPrinters()
{
    IReportPrinters *service = installed.load();
    return service ? *service : noPrinters();
}

void SetReportPrinters(IReportPrinters *Service)
{
    installed.store(Service);
}
