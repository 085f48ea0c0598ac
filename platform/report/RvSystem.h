// TRvSystem: one report run from start to output. A print handler (OnPrint) or a report producer writes the
// pages through a TBaseReport; the result goes to the default destination: a printer (through ReportPrinters()),
// the preview (the OnOverridePreview hook, else the preview handler installed for the whole program) or a file
// (the renderer chosen by OutputFileName's extension). The status hook shows a window while the pages are made.
#pragma once

#include "platform/report/ReportPages.h"
#include "platform/report/ReportPrinters.h"
#include "platform/rtl/Classes.h"

#include <functional>

class TBaseReport;
class TRvSystem;

enum TReportDest { rdPrinter, rdPreview, rdFile };

// The setup options (SystemSetups): which choices the run offers. ssAllowSetup is the engine's own output-options
// window, which this engine never shows; the others allow the preview's copies, collation and duplex, and so on.
enum TSystemSetup : uint16_t {
    ssAllowSetup = 1 << 0,
    ssAllowCopies = 1 << 1,
    ssAllowCollate = 1 << 2,
    ssAllowDuplex = 1 << 3,
    ssAllowDestPreview = 1 << 4,
    ssAllowDestPrinter = 1 << 5,
    ssAllowDestFile = 1 << 6,
    ssAllowPrinterSetup = 1 << 7,
    ssAllowPreviewSetup = 1 << 8,
};
constexpr uint16_t ssAllSetups = 511;

// The system options (SystemOptions).
enum TSystemOption : uint16_t {
    soShowStatus = 1 << 0,
    soAllowPrintFromPreview = 1 << 1,
    soAllowSaveFromPreview = 1 << 2,
    soPreviewModal = 1 << 3,
    soWaitForOK = 1 << 4,
};

enum TOverrideMode { omCreate, omShow, omWait, omFree };

enum TReportOrientation { poPortrait, poLandscape };

struct CORVAN_REPORT_API TSystemPrinter {
    uint16_t Copies = 1;
    bool Collate = true;
    TReportDuplex Duplex = TReportDuplex::Default;
    TReportOrientation Orientation = poPortrait;
    QString Title;
    QString Printer;   // empty: the printer service's current printer
};

struct CORVAN_REPORT_API TSystemPreview {
    int FormState = 0;   // 0 normal, 1 minimised, 2 maximised
    int FormWidth = 800;
    int FormHeight = 600;
    double ZoomFactor = 100.0;
};

// Hook of the preview and status windows: called in the four phases; the hook keeps its window in OverrideForm.
using TRvOverrideEvent = TEvent<void(TRvSystem *ReportSystem, TOverrideMode Mode, TObject *&OverrideForm)>;

class CORVAN_REPORT_API TRvSystem : public TComponent {
public:
    explicit TRvSystem(TComponent *AOwner);
    ~TRvSystem() override;

    TReportDest DefaultDest = rdPrinter;
    uint16_t SystemSetups = ssAllSetups;
    uint16_t SystemOptions = soShowStatus | soAllowPrintFromPreview | soAllowSaveFromPreview | soPreviewModal;
    TSystemPrinter SystemPrinter;
    TSystemPreview SystemPreview;
    QString OutputFileName;   // rdFile: ".pdf", ".txt" or the snapshot's ".ndr"
    QString TitlePreview = QStringLiteral("Report Preview");

    TNotifyEvent OnPrint;   // Sender is the TBaseReport
    TRvOverrideEvent OnOverridePreview;
    TRvOverrideEvent OnOverrideStatus;

    // Makes the pages in place of OnPrint (a report definition's run); false with a message ends the run.
    using TProducer = std::function<bool(TBaseReport &Report, QString &Error)>;
    void SetProducer(TProducer Producer);

    // Runs the report to the default destination; false with LastError() when nothing was output.
    bool Execute();
    QString LastError() const;

    // The last run's output: its pages and their snapshot bytes (what the preview shows and may change).
    const TReportDocument &Document() const;
    QByteArray &OutputStream();

    // While pages are made: the status text the status window shows, and stopping the run.
    QString StatusText() const;
    std::function<void(const QString &)> StatusSink;
    void Abort();
    bool Aborted() const;

private:
    struct TState;
    std::unique_ptr<TState> d;
    void setStatus(const QString &Text);
    bool makePages(QString &Error);
    bool runPreview(QString &Error);
    bool runPrinter(QString &Error);
};

// The preview used by report systems without their own preview hook (installed by the program's data module).
CORVAN_REPORT_API void SetDefaultPreviewHandler(TRvOverrideEvent Handler);

// The file renderers (the save dialog of the preview lists them in this order): the filter text of each and the
// routine that writes a document to a file of that kind.
struct CORVAN_REPORT_API TReportRenderer {
    QString Filter;   // "PDF Files (*.pdf)|*.pdf"
    std::function<bool(const TReportDocument &Doc, const QString &FileName, QString &Error)> Write;
};
CORVAN_REPORT_API const std::vector<TReportRenderer> &ReportRenderers();
// Writes Doc to FileName by its extension: a renderer's (".pdf", ".html" or ".htm", ".txt") or the snapshot's
// (".ndr"). The file is written whole or not at all; false with a message naming the file otherwise.
CORVAN_REPORT_API bool WriteReportFile(const TReportDocument &Doc, const QString &FileName, QString &Error);
