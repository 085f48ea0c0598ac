// The printers a report can go to. The engine reaches the system's printers only through this service: the Qt
// renderer installs the one that prints through the system's print queues (CUPS); without it (a headless run)
// the default service knows no printer and refuses to print.
#pragma once

#include "platform/report/ReportPages.h"

// How one print job is printed. FirstPage/LastPage are 1-based and inclusive (LastPage beyond the last page
// means up to the last); a non-empty PageList ("1,3,5-7") wins over the range.
struct CORVAN_REPORT_API TReportPrintJob {
    QString Printer;   // empty: the current printer of the service
    int FirstPage = 1;
    int LastPage = 99999;
    QString PageList;
    bool Landscape = false;
};

// The pages a job prints, 0-based, in the order asked (the list "3,1" prints page 3 first; pages beyond the
// document are left out). False with a message when PageList is not a list of page numbers and ranges or when
// nothing of the document is left to print.
CORVAN_REPORT_API bool ReportJobPages(const TReportPrintJob &Job, int PageCount, std::vector<int> &Pages,
                                      QString &Error);

// The pages drawn for Copies copies when the printer does not make the copies itself: the whole list once per
// copy when collated (1 2 3 1 2 3), else each page Copies times in a row (1 1 2 2 3 3).
CORVAN_REPORT_API std::vector<int> ReportCopySequence(const std::vector<int> &Pages, int Copies, bool Collate);

class CORVAN_REPORT_API IReportPrinters {
public:
    virtual ~IReportPrinters() = default;
    virtual QStringList Printers() = 0;
    virtual QString DefaultPrinter() = 0;
    virtual bool SupportsDuplex(const QString &Printer) = 0;
    // Prints Doc (its Copies, Collate and Duplex included); false with a message saying why nothing was printed.
    virtual bool Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &Error) = 0;
    // The printer's own setup dialog; true when the user accepted it.
    virtual bool SetupDialog(const QString &Printer) = 0;
};

// The installed service (never null: the default knows no printer). Install nullptr to go back to the default.
CORVAN_REPORT_API IReportPrinters &ReportPrinters();
CORVAN_REPORT_API void SetReportPrinters(IReportPrinters *Service);
// The installed service; nullptr while the default is in place.
CORVAN_REPORT_API IReportPrinters *InstalledReportPrinters();
