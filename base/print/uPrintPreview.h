// The report preview window: shows the snapshot a report system produced (or a snapshot file) page by page, with
// zoom, and prints a page range with copies, collation and duplex on a chosen printer, saves the snapshot or an
// export file through the engine's renderers, and opens other snapshot files.
//
// The data module's preview hook creates it for a report system's run (ReportSystem, FInputStream or
// FInputFileName set, then InitFromRPSystem) and frees it; PreviewFile opens a snapshot file in a window of its
// own that frees itself when closed. The print settings of a job are written into the snapshot's header before it
// is printed (copies at offset 55, collation at 53, duplex at 54), so the printout follows what the window shows.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/report/ReportPages.h"
#include "platform/ui/Forms.h"

#include <memory>

class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TPanel;
class TPopupMenu;
class TRadioButton;
class TReportPreview;
class TRvSystem;
class TSaveDialog;
class TSpinEdit;
class TToolBar;

// The screen renderer: the snapshot stream the window shows, read into pages for the page view.
class STEMWERK_API TRvRenderPreview {
public:
    QByteArray *NDRStream = nullptr;   // the stream shown (not owned)
    QString FileName;                  // the snapshot file it came from, if any
    TReportPreview *View = nullptr;    // where the pages are shown
    std::shared_ptr<TReportDocument> Doc;
    // Reads the stream's pages into the view (page 1); false with a message when it is no snapshot.
    bool Render(QString &Error);
    int Pages() const { return Doc ? int(Doc->Pages.size()) : 0; }
};

// The printer renderer: prints a snapshot stream through the printer service.
class STEMWERK_API TRvRenderPrinter {
public:
    QByteArray *NDRStream = nullptr;
    int PageCount = 0;
    int FirstPage = 1;
    int LastPage = 99999;
    QString Selection;   // a page list ("1,3,5-7"); wins over the range
    bool Duplex = false;
    QString Printer;   // empty: the service's current printer
    bool Landscape = false;
    // Prints Stream (the renderer's own when it has one); false with the service's message.
    bool Render(const QByteArray &Stream, QString &Error);
};

class STEMWERK_API TfPrintPreview : public TForm, public TScreenDeclared {
public:
    explicit TfPrintPreview(TComponent *AOwner);
    ~TfPrintPreview() override;
    void AfterConstruction() override;

    TRvSystem *ReportSystem = nullptr;
    std::unique_ptr<TRvRenderPreview> RvRenderPreview;
    std::unique_ptr<TRvRenderPrinter> RvRenderPrinter;
    // The output to show: a snapshot file (wins when set) or a stream (the report system's own; not owned).
    QString FInputFileName;
    QByteArray *FInputStream = nullptr;
    // The renderer's stream was read from a file by this window and is owned by it.
    bool FAlternateNdrLoaded = false;
    // Called after a print from the window, with the printer renderer as Sender's stand-in (this window).
    TNotifyEvent FOnAfterPreviewPrint;
    bool FormClosed = false;

    CORVAN_DECLARED(TPanel, pnlLeft);
    CORVAN_DECLARED(TPanel, pnlRight);
    CORVAN_DECLARED(TGroupBox, gbPages);
    CORVAN_DECLARED(TComboBox, cbPages);
    CORVAN_DECLARED(TLabel, lblPageNo);
    CORVAN_DECLARED(TEdit, edPageNo);
    CORVAN_DECLARED(TLabel, lblPageFrom);
    CORVAN_DECLARED(TSpinEdit, edPageFrom);
    CORVAN_DECLARED(TLabel, lblPageTo);
    CORVAN_DECLARED(TSpinEdit, edPageTo);
    CORVAN_DECLARED(TGroupBox, gbDuplex);
    CORVAN_DECLARED(TRadioButton, rbDuplexDefault);
    CORVAN_DECLARED(TRadioButton, rbDuplexOn);
    CORVAN_DECLARED(TRadioButton, rbDuplexOff);
    CORVAN_DECLARED(TGroupBox, gbPrinter);
    CORVAN_DECLARED(TComboBox, cbPrinters);
    CORVAN_DECLARED(TLabel, lblPrinterSettings);
    CORVAN_DECLARED(TGroupBox, gbCopies);
    CORVAN_DECLARED(TSpinEdit, edDuplicates);
    CORVAN_DECLARED(TCheckBox, chkCollateCK);
    CORVAN_DECLARED(TButton, btnOpen);
    CORVAN_DECLARED(TButton, btnSave);
    CORVAN_DECLARED(TButton, btnPrint);
    CORVAN_DECLARED(TPanel, pnlTools);
    CORVAN_DECLARED(TEdit, edPageCur);
    CORVAN_DECLARED(TEdit, edPageTotal);
    CORVAN_DECLARED(TEdit, edZoomEdit);
    CORVAN_DECLARED(TReportPreview, ScrollBox1);
    CORVAN_DECLARED(TPopupMenu, pmZoom);
    CORVAN_DECLARED(TActionList, alPreview);
    CORVAN_DECLARED(TAction, actnFile_Print);
    CORVAN_DECLARED(TAction, actnFile_Save);
    CORVAN_DECLARED(TAction, actnFile_Open);
    CORVAN_DECLARED(TAction, actnFile_Exit);
    CORVAN_DECLARED(TAction, actnPage_First);
    CORVAN_DECLARED(TAction, actnPage_Previous);
    CORVAN_DECLARED(TAction, actnPage_Next);
    CORVAN_DECLARED(TAction, actnPage_Last);
    CORVAN_DECLARED(TAction, actnZoom_In);
    CORVAN_DECLARED(TAction, actnZoom_Out);
    CORVAN_DECLARED(TAction, actnZoom_PageWidth);
    CORVAN_DECLARED(TAction, actnZoom_Page);
    TToolBar *tbNavigation = nullptr;
    TOpenDialog *OpenDialog1 = nullptr;
    TSaveDialog *SaveDialog1 = nullptr;

    // Binds the window to FInputFileName or FInputStream and shows its first page; false (with a message shown)
    // when the output cannot be read.
    bool InitFromRPSystem();
    // A window owned by the application showing the snapshot file, shown modelessly; it frees itself on close.
    static TfPrintPreview *PreviewFile(const QString &AFileName);
    // Shows the snapshot file in this window (the window then owns its stream); false (with a message shown)
    // when it cannot be read, the window keeping what it showed.
    bool OpenFile(const QString &AFileName);
    // Whether the printer chosen in the window can print on both sides.
    bool PrinterSupportsDuplex() const;
    // The enabled rules of the actions.
    void SetButtonState();
    // The printer shown in the printer list (empty: none).
    QString SelectedPrinter() const;

    // Handlers.
    virtual void FormCreate(TObject *Sender);
    virtual void FormShow(TObject *Sender);
    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    virtual void RvRenderPreviewPageChange(TObject *Sender);
    virtual void RvRenderPreviewZoomChange(TObject *Sender);
    virtual void cbPagesChange(TObject *Sender);
    virtual void cbPrintersChange(TObject *Sender);
    virtual void edPageNoKeyPress(TObject *Sender, QChar &Key);
    virtual void edZoomEditKeyPress(TObject *Sender, QChar &Key);
    virtual void edZoomEditExit(TObject *Sender);
    virtual void edPageCurKeyPress(TObject *Sender, QChar &Key);
    virtual void edPageCurExit(TObject *Sender);
    virtual void lblPrinterSettingsClick(TObject *Sender);
    virtual void ActionUpdate(TObject *Sender);
    virtual void actnFile_PrintExecute(TObject *Sender);
    virtual void actnFile_SaveExecute(TObject *Sender);
    virtual void actnFile_OpenExecute(TObject *Sender);
    virtual void actnFile_ExitExecute(TObject *Sender);
    virtual void actnPage_FirstExecute(TObject *Sender);
    virtual void actnPage_PreviousExecute(TObject *Sender);
    virtual void actnPage_NextExecute(TObject *Sender);
    virtual void actnPage_LastExecute(TObject *Sender);
    virtual void actnZoom_InExecute(TObject *Sender);
    virtual void actnZoom_OutExecute(TObject *Sender);
    virtual void actnZoom_PageWidthExecute(TObject *Sender);
    virtual void actnZoom_PageExecute(TObject *Sender);

private:
    bool render();
    bool allows(uint16_t Option) const;
    bool allowsSetup(uint16_t Setup) const;
    QByteArray m_ownedStream;   // the stream read from a file (FAlternateNdrLoaded)
    bool m_freeOnClose = false;
};
