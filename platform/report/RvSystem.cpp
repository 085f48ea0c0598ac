/*
 * Carries one report run from reset to output, with Execute driving the private steps. The pages
 * are first made complete in memory by the producer or, without one, by OnPrint, and only then
 * printed, written to a file or previewed. Flags, texts, document and snapshot bytes live in
 * TState, which the getters read and Abort changes while a run is under way. Failures travel as
 * false plus an error text, and Execute turns exceptions derived from Exception or std::exception
 * into that same form before storing LastError.
 */
#include "platform/report/RvSystem.h"

#include "platform/report/ReportBase.h"
#include "platform/rtl/RtlException.h"

namespace {

TRvOverrideEvent &defaultPreview()
{
    // Built on the first call, so a handler can be installed even while other static objects are
    // still being constructed.
    static TRvOverrideEvent handler;
    return handler;
}

QString pageStatus(int Page)
{
    return QStringLiteral("Подготвя се страница %1").arg(Page);
}

}   // namespace

void SetDefaultPreviewHandler(TRvOverrideEvent Handler)
{
    defaultPreview() = std::move(Handler);
}

struct TRvSystem::TState {
    TProducer producer;
    QString lastError;
    TReportDocument document;
    QByteArray stream;
    QString status;
    bool aborted = false;
    bool running = false;
    TBaseReport *report = nullptr;   // the page-drawing object of the run under way
};

TRvSystem::TRvSystem(TComponent *AOwner) : TComponent(AOwner), d(std::make_unique<TState>())
{
    TitlePreview = QStringLiteral("Преглед на справката");
}

// Defined here because destroying the unique_ptr needs the complete TState.
TRvSystem::~TRvSystem() = default;

void TRvSystem::SetProducer(TProducer Producer)
{
    d->producer = std::move(Producer);
}

QString TRvSystem::LastError() const
{
    return d->lastError;
}

const TReportDocument &TRvSystem::Document() const
{
    return d->document;
}

QByteArray &TRvSystem::OutputStream()
{
    return d->stream;
}

QString TRvSystem::StatusText() const
{
    return d->status;
}

void TRvSystem::Abort()
{
    // The flag also records a stop asked for before a report object exists, for example by the
    // status hook in omShow; makePages then passes it on.
    d->aborted = true;
    if (d->report) d->report->Abort();
}

bool TRvSystem::Aborted() const
{
    return d->aborted;
}

void TRvSystem::setStatus(const QString &Text)
{
    d->status = Text;
    if (StatusSink) StatusSink(Text);
}

// Makes the pages into a new document; false with the reason when the run ends without them.
bool TRvSystem::makePages(QString &Error)
{
    // The pages gather in a local document that reaches d->document only at the end, so a run that
    // fails here leaves the empty document Execute put there.
    TReportDocument doc;
    doc.Title = SystemPrinter.Title;
    const bool landscape = SystemPrinter.Orientation == poLandscape;
    // A4 in inches, 8.27 by 11.69, with the two sides swapped for landscape.
    TBaseReport report(doc, landscape ? 11.69 : 8.27, landscape ? 8.27 : 11.69);
    report.OnPageStart = [this](int Page) { setStatus(pageStatus(Page)); };
    d->report = &report;
    if (d->aborted) report.Abort();
    bool ok = false;
    try {
        if (d->producer) {
            ok = d->producer(report, Error);
            if (!ok && Error.isEmpty()) Error = QStringLiteral("Справката не можа да бъде изготвена.");
        } else if (OnPrint) {
            OnPrint(&report);
            ok = true;
        } else {
            Error = QStringLiteral("Справката няма какво да отпечата.");
        }
    } catch (const EAbort &) {
        ok = false;
    } catch (const Exception &e) {
        // ok is still false here, since the throw skipped its assignment.
        Error = e.Message();
    } catch (const std::exception &e) {
        Error = QString::fromUtf8(e.what());
    }
    // The report object is a local, so the pointer must be gone before this method returns or a
    // later Abort would reach a destroyed object.
    d->report = nullptr;
    // A stopped report outputs nothing, also when its handler went on after the stop.
    if (d->aborted || report.Aborted()) {
        // A stop made directly on the report object is copied to the run's flag, so Aborted()
        // agrees with the message.
        d->aborted = true;
        Error = QStringLiteral("Справката е прекратена от потребителя.");
        return false;
    }
    if (!ok) return false;
    if (doc.Pages.empty()) {
        Error = QStringLiteral("Справката няма нито една страница.");
        return false;
    }
    doc.Copies = std::max<uint16_t>(1, SystemPrinter.Copies);
    doc.Collate = SystemPrinter.Collate;
    doc.Duplex = SystemPrinter.Duplex;
    d->document = std::move(doc);
    // Saved from d->document because doc has just been moved from.
    d->stream = ReportSnapshot::Save(d->document);
    return true;
}

bool TRvSystem::runPreview(QString &Error)
{
    const TRvOverrideEvent &hook = OnOverridePreview ? OnOverridePreview : defaultPreview();
    if (!hook) {
        Error = QStringLiteral("Няма прозорец за преглед на справката.");
        return false;
    }
    TObject *form = nullptr;
    try {
        hook(this, omCreate, form);
        hook(this, omShow, form);
        hook(this, omWait, form);
    } catch (...) {
        // The hook gets omFree after a failure in any phase, and form is still null if omCreate
        // threw before setting it.
        hook(this, omFree, form);
        throw;
    }
    hook(this, omFree, form);
    return true;
}

bool TRvSystem::runPrinter(QString &Error)
{
    TReportPrintJob job;
    job.Printer = SystemPrinter.Printer;
    job.Landscape = SystemPrinter.Orientation == poLandscape;
    setStatus(QStringLiteral("Печат на %1 страници").arg(d->document.Pages.size()));
    return ReportPrinters().Print(d->document, job, Error);
}

bool TRvSystem::Execute()
{
    if (d->running) {
        d->lastError = QStringLiteral("Справката вече се изпълнява.");
        return false;
    }
    d->running = true;
    d->aborted = false;
    d->lastError.clear();
    d->document = TReportDocument();
    d->stream.clear();
    setStatus(QStringLiteral("Подготовка на справката"));

    const bool showStatus = SystemOptions & soShowStatus;
    TObject *statusForm = nullptr;
    QString error;
    bool ok = false;
    bool pagesMade = false;
    try {
        if (showStatus && OnOverrideStatus) {
            OnOverrideStatus(this, omCreate, statusForm);
            OnOverrideStatus(this, omShow, statusForm);
        }
        pagesMade = makePages(error);
        if (pagesMade) {
            switch (DefaultDest) {
            case rdPrinter:
                ok = runPrinter(error);
                break;
            case rdFile:
                setStatus(QStringLiteral("Запис на файла"));
                ok = WriteReportFile(d->document, OutputFileName, error);
                break;
            case rdPreview:
                ok = true;   // shown once the status window is gone
                break;
            }
        }
        if (showStatus && OnOverrideStatus) {
            setStatus(ok ? QStringLiteral("Справката е готова") : error);
            // The wait comes before omFree and also after a failed run, so the window can show the
            // error text.
            if (SystemOptions & soWaitForOK) OnOverrideStatus(this, omWait, statusForm);
        }
    } catch (const Exception &e) {
        error = e.Message();
        ok = false;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        ok = false;
    }
    if (showStatus && OnOverrideStatus) {
        try {
            OnOverrideStatus(this, omFree, statusForm);
        } catch (const std::exception &e) {
            // An error from closing the window replaces only a success; an earlier failure keeps
            // its own message. The test must precede clearing ok.
            if (ok) error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    // The preview starts after omFree, so the status window is not left open behind it.
    if (ok && DefaultDest == rdPreview) {
        try {
            ok = runPreview(error);
        } catch (const Exception &e) {
            error = e.Message();
            ok = false;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
            ok = false;
        }
    }
    d->lastError = ok ? QString() : error;
    d->running = false;
    return ok;
}
