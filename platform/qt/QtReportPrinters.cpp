/*
 * Prints report documents through Qt's print support and lets the user set up a printer. A print
 * job is checked first (pages, printer name, printer access), then the printer is configured, the
 * pages are painted one by one, and the CUPS status is read at the end. What the setup dialog
 * chose is kept in memory per printer and read by later prints, and the chosen printer also
 * becomes the default. Install and remove calls are counted and must be paired, because the
 * service is put in place by the first and taken out by the last.
 */
#include "platform/qt/QtReportPrinters.h"

#include "platform/report/ReportPaint.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>

namespace {

// What the setup dialog chose for a printer, applied to its next prints.
struct TPrinterChoice {
    QPrinter::PaperSource PaperSource = QPrinter::Auto;
    // While false, PaperSource is ignored and the printer keeps its own setting.
    bool PaperSourceSet = false;
};

// The size is given with the short side first, and the orientation is set separately. A page of 11
// by 8.5 inches becomes 8.5 by 11 here and is turned by the landscape setting; passing the wide
// size as well would mix the two.
QPageSize pageSizeOf(const TReportPage &Page)
{
    const double w = std::min(Page.Width, Page.Height);
    const double h = std::max(Page.Width, Page.Height);
    return QPageSize(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::FuzzyMatch);
}

QString printFailed(const QString &Printer)
{
    return QStringLiteral("Печатът на принтер \"%1\" не успя.").arg(Printer);
}

// The print support hands the finished job to the CUPS scheduler at the painter's end and keeps no trace of the
// scheduler's answer but the CUPS library's last status of this thread: a queue that refuses the job (stopped,
// rejecting, gone) leaves its reason there.
bool jobRefused(const QString &Printer, QString &Error)
{
    const ipp_status_t status = cupsLastError();
    // The successful IPP codes end at this value, so a higher one is a refusal or an error.
    if (status <= IPP_STATUS_OK_EVENTS_COMPLETE) return false;
    const QString reason = QString::fromUtf8(cupsLastErrorString());
    Error = QStringLiteral("Принтерът \"%1\" отказа печата").arg(Printer) +
        (reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason);
    return true;
}

}   // namespace

struct TQtReportPrinters::Impl {
    QString chosen;   // the printer chosen in the setup dialog
    // Keyed by printer name.
    QHash<QString, TPrinterChoice> choices;
};

TQtReportPrinters::TQtReportPrinters() : d(std::make_unique<Impl>()) {}

TQtReportPrinters::~TQtReportPrinters() = default;

QStringList TQtReportPrinters::Printers()
{
    return QPrinterInfo::availablePrinterNames();
}

// Takes the first that is still installed of the setup dialog's choice, the system default and the
// head of the list. A chosen printer that has gone is skipped but not forgotten, so it counts
// again once it is back. Empty when there are no printers.
QString TQtReportPrinters::DefaultPrinter()
{
    const QStringList names = Printers();
    if (!d->chosen.isEmpty() && names.contains(d->chosen)) return d->chosen;
    const QString system = QPrinterInfo::defaultPrinterName();
    if (!system.isEmpty() && names.contains(system)) return system;
    return names.isEmpty() ? QString() : names.first();
}

// An unknown printer, or one that lists just single-sided printing, gives false.
bool TQtReportPrinters::SupportsDuplex(const QString &Printer)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(Printer);
    if (info.isNull()) return false;
    const QList<QPrinter::DuplexMode> modes = info.supportedDuplexModes();
    return modes.contains(QPrinter::DuplexLongSide) || modes.contains(QPrinter::DuplexShortSide) ||
        modes.contains(QPrinter::DuplexAuto);
}

// Returns false with Error filled in by the step that failed. The printer is configured before the
// painter begins, since beginning opens the first page with the settings of that moment.
bool TQtReportPrinters::Print(const TReportDocument &Doc, const TReportPrintJob &Job, QString &Error)
{
    std::vector<int> pages;
    if (!ReportJobPages(Job, int(Doc.Pages.size()), pages, Error)) return false;
    const QString name = Job.Printer.isEmpty() ? DefaultPrinter() : Job.Printer;
    if (name.isEmpty()) {
        Error = QStringLiteral("Няма инсталиран принтер.");
        return false;
    }
    if (!Printers().contains(name)) {
        Error = QStringLiteral("Принтерът \"%1\" не е намерен.").arg(name);
        return false;
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (!printer.isValid()) {
        Error = QStringLiteral("Принтерът \"%1\" не е достъпен.").arg(name);
        return false;
    }
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setDocName(Doc.Title.isEmpty() ? QStringLiteral("Corvan") : Doc.Title);
    printer.setCreator(QStringLiteral("Corvan"));
    printer.setFullPage(true);
    // Relies on ReportJobPages succeeding with at least one page. The numbers are zero-based
    // indexes into Doc.Pages.
    const TReportPage &first = Doc.Pages[size_t(pages.front())];
    const bool landscape = Job.Landscape || first.Width > first.Height;
    printer.setPageSize(pageSizeOf(first));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    switch (Doc.Duplex) {
    case TReportDuplex::On:
        printer.setDuplex(QPrinter::DuplexAuto);
        break;
    case TReportDuplex::Off:
        printer.setDuplex(QPrinter::DuplexNone);
        break;
    // Leaves the duplex setting the printer object already has.
    case TReportDuplex::Default:
        break;
    }
    const auto choice = d->choices.constFind(name);
    if (choice != d->choices.constEnd() && choice->PaperSourceSet) printer.setPaperSource(choice->PaperSource);

    // The queue makes the copies when it can; else every copy is drawn here, collated or page by page.
    const int copies = std::max<int>(1, Doc.Copies);
    // When the queue makes the copies, the sequence stays a single pass; repeating pages here too
    // would multiply them. Otherwise two copies of pages 0 and 1 run 0, 1, 0, 1 collated, or 0, 0,
    // 1, 1 page by page.
    std::vector<int> sequence = pages;
    if (copies > 1 && printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        printer.setCollateCopies(Doc.Collate);
    } else {
        sequence = ReportCopySequence(pages, copies, Doc.Collate);
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        Error = QStringLiteral("Принтерът \"%1\" не може да започне печат.").arg(name);
        return false;
    }
    for (size_t i = 0; i < sequence.size(); ++i) {
        const TReportPage &page = Doc.Pages[size_t(sequence[i])];
        if (i > 0) {
            // Pages may differ in size, and a new size or orientation takes effect with the next
            // newPage, so both are set before it. The first page already has its own from the
            // setup above.
            printer.setPageSize(pageSizeOf(page));
            printer.setPageOrientation(Job.Landscape || page.Width > page.Height ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
            if (!printer.newPage()) {
                painter.end();
                Error = printFailed(name);
                return false;
            }
        }
        // The whole sheet in device pixels, matching the full-page mode set above: 8.5 by 11
        // inches at 600 dpi gives 5100 by 6600.
        const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
        PaintReportPage(painter, page, QRectF(0, 0, target.width(), target.height()));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        Error = printFailed(name);
        return false;
    }
    // Must directly follow the painter's end on the same thread, as another CUPS call would
    // replace the status it reads.
    return !jobRefused(name, Error);
}

bool TQtReportPrinters::SetupDialog(const QString &Printer)
{
    const QString name = Printer.isEmpty() ? DefaultPrinter() : Printer;
    // The print dialog is a widget, so a program with no QApplication gets false, just like an
    // unknown printer.
    if (name.isEmpty() || !Printers().contains(name) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    const auto choice = d->choices.constFind(name);
    // Opens the dialog with the paper source chosen last time.
    if (choice != d->choices.constEnd() && choice->PaperSourceSet) printer.setPaperSource(choice->PaperSource);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("ReportPrinterSetup"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // The dialog only chooses the printer's settings here: its confirming button prints nothing.
    dialog.setWindowTitle(QStringLiteral("Настройки на принтера"));
    for (QDialogButtonBox *box : dialog.findChildren<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    if (dialog.exec() != QDialog::Accepted) return false;
    if (!printer.printerName().isEmpty()) d->chosen = printer.printerName();
    // The user may have switched printers in the dialog, so the paper source is stored under the
    // one now chosen: opened for A and confirmed on B, it belongs to B and A keeps its earlier
    // choice.
    TPrinterChoice &c = d->choices[d->chosen.isEmpty() ? name : d->chosen];
    c.PaperSource = printer.paperSource();
    c.PaperSourceSet = true;
    return true;
}

namespace {

struct TInstalled {
    std::unique_ptr<TQtReportPrinters> service;
    // The service that was in place before, not owned; it has to outlive the installation to be
    // put back.
    IReportPrinters *previous = nullptr;
    int depth = 0;
};

TInstalled &installed()
{
    static TInstalled state;
    return state;
}

}   // namespace

void InstallQtReportPrinters()
{
    TInstalled &s = installed();
    // Nested installs just raise the count: with two installs, the first remove lowers it to 1 and
    // changes nothing, and the second restores the previous service.
    if (s.depth++ > 0) return;
    // The service is kept after removal, so a later install finds the same printer choices.
    if (!s.service) s.service = std::make_unique<TQtReportPrinters>();
    s.previous = InstalledReportPrinters();
    SetReportPrinters(s.service.get());
}

void RemoveQtReportPrinters()
{
    TInstalled &s = installed();
    // A remove without a matching install is ignored, which keeps the count from going below zero.
    if (s.depth == 0 || --s.depth > 0) return;
    // A service a test installed over this one stays.
    if (InstalledReportPrinters() == s.service.get()) SetReportPrinters(s.previous);
    s.previous = nullptr;
}
