// The PDF window: a PDF file shown page by page in the report page view, with page steps, zoom and a print on the
// current printer of the printer service. Its creator shows it (modally), then frees it; with DeleteFileOnClose
// the file shown is removed when the window closes (a temporary file the creator wrote for it). Esc closes it.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ScreenDecl.h"
#include "platform/report/ReportPages.h"
#include "platform/ui/Forms.h"

#include <memory>

class TButton;
class TPanel;
class TReportPreview;
class TStatusBar;

class STEMWERK_API TfPdfView : public TForm, public TScreenDeclared {
public:
    explicit TfPdfView(TComponent *AOwner);
    ~TfPdfView() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TPanel, pnlTop);
    CORVAN_DECLARED(TButton, btnPrint);
    CORVAN_DECLARED(TButton, btnPrevious);
    CORVAN_DECLARED(TButton, btnNext);
    CORVAN_DECLARED(TButton, btnZoomIn);
    CORVAN_DECLARED(TButton, btnZoomOut);
    CORVAN_DECLARED(TButton, btnClose);
    CORVAN_DECLARED(TReportPreview, pvPages);
    CORVAN_DECLARED(TStatusBar, sbMain);

    // Reads the file into the page view (page 1). False, with the reason shown in an error box, when it is no
    // PDF that can be shown; the window then shows nothing.
    bool LoadFile(const QString &FileName);
    const QString &FileName() const { return m_fileName; }
    bool DeleteFileOnClose = false;
    // The pages shown (none before a file was read).
    std::shared_ptr<const TReportDocument> Document() const { return m_doc; }

    virtual void FormClose(TObject *Sender, TCloseAction &Action);
    virtual void FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void FormKeyPress(TObject *Sender, QChar &Key);
    // Prints every page on the printer service's current printer; a refusal is said and the window stays.
    virtual void btnPrintClick(TObject *Sender);
    virtual void btnPreviousClick(TObject *Sender);
    virtual void btnNextClick(TObject *Sender);
    virtual void btnZoomInClick(TObject *Sender);
    virtual void btnZoomOutClick(TObject *Sender);
    virtual void btnCloseClick(TObject *Sender);
    virtual void PageChange(TObject *Sender);

private:
    void removeFile();
    QString m_fileName;
    std::shared_ptr<TReportDocument> m_doc;
};
