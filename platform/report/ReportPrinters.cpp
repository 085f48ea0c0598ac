/*
 * Gives the report engine one access point to the printers and works out which pages a job sends
 * there. ReportPrinters reads a shared atomic pointer and falls back to a built-in service that
 * refuses every job, so a caller always gets a usable reference. A job's page choice becomes
 * 0-based indexes in ReportJobPages, and ReportCopySequence then repeats such a list for the
 * copies.
 */
#include "platform/report/ReportPrinters.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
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

// Holds a plain pointer that is never deleted here, so the installer keeps ownership and must
// reset it before destroying its service.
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

IReportPrinters *InstalledReportPrinters()
{
    return installed.load();
}

bool ReportJobPages(const TReportPrintJob &Job, int PageCount, std::vector<int> &Pages, QString &Error)
{
    Pages.clear();
    const QString list = Job.PageList.trimmed();
    if (!list.isEmpty()) {
        // At most nine digits fit a 32-bit int, so toInt cannot overflow. An empty part, as in
        // "1,,3", fails the match and refuses the whole list.
        static const QRegularExpression item(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
        for (const QString &part : list.split(u',')) {
            const QRegularExpressionMatch m = item.match(part);
            if (!m.hasMatch()) {
                Error = QStringLiteral("Списъкът на страниците \"%1\" не е верен: пишат се номера и обхвати, "
                                       "например 1,3,5-7.")
                            .arg(Job.PageList);
                Pages.clear();
                return false;
            }
            const int from = m.captured(1).toInt();
            const int to = m.captured(2).isEmpty() ? from : m.captured(2).toInt();
            // With 5 pages, "3,1,4-9" gives 2, 0, 3, 4. Order and duplicates are kept, and a
            // reversed range such as 7-5 adds nothing.
            for (int p = std::max(1, from); p <= std::min(to, PageCount); ++p) Pages.push_back(p - 1);
        }
    } else {
        for (int p = std::max(1, Job.FirstPage); p <= std::min(Job.LastPage, PageCount); ++p) Pages.push_back(p - 1);
    }
    if (Pages.empty()) {
        Error = PageCount == 0
            ? QStringLiteral("Справката няма нито една страница.")
            : QStringLiteral("В избрания обхват няма страници на справката (тя има %1).").arg(PageCount);
        return false;
    }
    return true;
}

std::vector<int> ReportCopySequence(const std::vector<int> &Pages, int Copies, bool Collate)
{
    // Zero or negative copies count as one, so the size_t casts below never see a negative number.
    const int copies = std::max(1, Copies);
    std::vector<int> sequence;
    sequence.reserve(Pages.size() * size_t(copies));
    if (Collate) {
        for (int c = 0; c < copies; ++c) sequence.insert(sequence.end(), Pages.begin(), Pages.end());
    } else {
        for (int p : Pages) sequence.insert(sequence.end(), size_t(copies), p);
    }
    return sequence;
}
