/*
 * Loads a PDF into a page document, hands it to the preview control and keeps the buttons and
 * status bar in step with it. The controls and event links come from a text declaration applied in
 * AfterConstruction, so nothing may touch a control before that. LoadFile stores the name and the
 * document; the page view then reports page and zoom changes to PageChange, which redraws the
 * state. The stored name also drives the clean-up: FormClose and the destructor both call
 * removeFile, which forgets the name after its first pass.
 */
#include "base/print/uPdfView.h"

#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/report/PdfPages.h"
#include "platform/report/ReportPrinters.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

// Each method named in an "on" line has its SCREEN_HANDLER entry in the list below the text; a new
// event link needs both. KeyPreview lets the form see keys before the focused control, which
// Ctrl+P, Esc and the scroll keys depend on.
static const TScreenDeclaration
    PdfViewDeclaration(typeid(TfPdfView), R"~(
set self Caption="PDF документ" KeyPreview=true Width=900 Height=700
object pnlTop: TPanel Align=alTop Height=34
object btnPrint: TButton in pnlTop Caption="&Печат" Hint="Печат (Ctrl+P)" ShowHint=true Left=4 Top=4 Width=88 Height=26
object btnPrevious: TButton in pnlTop Caption="◀" Hint="Предходна страница" ShowHint=true Left=100 Top=4 Width=30 \
    Height=26
object btnNext: TButton in pnlTop Caption="▶" Hint="Следваща страница" ShowHint=true Left=132 Top=4 Width=30 Height=26
object btnZoomIn: TButton in pnlTop Caption="+" Hint="Увеличи" ShowHint=true Left=172 Top=4 Width=30 Height=26
object btnZoomOut: TButton in pnlTop Caption="−" Hint="Намали" ShowHint=true Left=204 Top=4 Width=30 Height=26
object btnClose: TButton in pnlTop Caption="Затвори" Hint="Затвори (Esc)" ShowHint=true Left=244 Top=4 Width=88 \
    Height=26
object sbMain: TStatusBar Align=alBottom Height=22
object pvPages: TReportPreview Align=alClient
on self.OnClose FormClose
on self.OnKeyDown FormKeyDown
on self.OnKeyPress FormKeyPress
on btnPrint.OnClick btnPrintClick
on btnPrevious.OnClick btnPreviousClick
on btnNext.OnClick btnNextClick
on btnZoomIn.OnClick btnZoomInClick
on btnZoomOut.OnClick btnZoomOutClick
on btnClose.OnClick btnCloseClick
)~",
                       {SCREEN_HANDLER(TfPdfView, FormClose), SCREEN_HANDLER(TfPdfView, FormKeyDown),
                        SCREEN_HANDLER(TfPdfView, FormKeyPress), SCREEN_HANDLER(TfPdfView, btnPrintClick),
                        SCREEN_HANDLER(TfPdfView, btnPreviousClick), SCREEN_HANDLER(TfPdfView, btnNextClick),
                        SCREEN_HANDLER(TfPdfView, btnZoomInClick), SCREEN_HANDLER(TfPdfView, btnZoomOutClick),
                        SCREEN_HANDLER(TfPdfView, btnCloseClick)});

namespace {
struct TPdfViewClasses {
    // Runs during static initialisation, so the class is known before a window's declaration asks
    // for it by name. The print preview registers the same class, and the GetClass test lets
    // whichever comes first do it.
    TPdfViewClasses()
    {
        if (!GetClass(TComponent::ClassNameOf(typeid(TReportPreview)))) RegisterComponentClass<TReportPreview>();
    }
} const pdfViewClasses;
}   // namespace

TfPdfView::TfPdfView(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
}

TfPdfView::~TfPdfView()
{
    // A window freed without being closed still leaves no temporary file behind.
    removeFile();
}

void TfPdfView::AfterConstruction()
{
    // Must come first: the lines below already use sbMain and pvPages.
    ApplyScreenDeclarations(this);
    // Four panels: page, zoom, file, and one for the state of the window's own steps.
    sbMain->AddPanel(QString(), 80);
    // Panels are addressed by index, so the order of these calls matters: PageChange writes 0 and
    // 1, LoadFile writes 2 and btnPrintClick writes 3.
    sbMain->AddPanel(QString(), 100);
    sbMain->AddPanel(QString(), 130);
    sbMain->AddPanel(QString(), 50);
    pvPages->OnPageChange = TNotifyEvent(this, &TfPdfView::PageChange);
    // Zoom shares the page handler, because PageChange refreshes both panels in one pass.
    pvPages->OnZoomChange = TNotifyEvent(this, &TfPdfView::PageChange);
    TForm::AfterConstruction();
    // Sets the starting state: with no pages the page panel is empty and printing is disabled.
    PageChange(this);
}

bool TfPdfView::LoadFile(const QString &FileName)
{
    // Stored before the load is tried, so a file that cannot be read is still removed on closing
    // when DeleteFileOnClose is set.
    m_fileName = FileName;
    auto doc = std::make_shared<TReportDocument>();
    QString error;
    if (!PdfPages::Load(FileName, *doc, &error)) {
        // Both the window's document and the view are emptied, so a failed load does not leave the
        // previous file's pages on show or printable.
        m_doc.reset();
        pvPages->SetDocument(nullptr);
        TELException(error, "TfPdfView.LoadFile");
        MessageDlgEx(error, mtError, MsgButtons({mbOK}), 0);
        PageChange(this);
        return false;
    }
    // Replaced only after a successful load; until then the pages were read into a separate
    // document.
    m_doc = doc;
    pvPages->SetDocument(m_doc);
    sbMain->SetPanelText(2, QDir::toNativeSeparators(FileName));
    PageChange(this);
    return true;
}

void TfPdfView::PageChange(TObject *)
{
    const int pages = pvPages->PageCount();
    sbMain->SetPanelText(0, pages ? QStringLiteral("Стр. %1 / %2").arg(pvPages->CurrentPage()).arg(pages) : QString());
    // The second % is literal text, as no digit follows it: a factor of 66.7 shows as "67 %".
    sbMain->SetPanelText(1, QStringLiteral("%1 %").arg(qRound(pvPages->ZoomFactor())));
    btnPrint->SetEnabled(pages > 0);
    // On page 1 of 3 Previous is off and Next is on; on page 3 it is the reverse. The click
    // handlers do no range check of their own and rely on this.
    btnPrevious->SetEnabled(pvPages->CurrentPage() > 1);
    btnNext->SetEnabled(pvPages->CurrentPage() < pages);
}

void TfPdfView::btnPrintClick(TObject *)
{
    // Ctrl+P calls this method directly, past the disabled button, so the empty case has to be
    // caught here too.
    if (!m_doc || m_doc->Pages.empty()) return;
    QString error;
    // The job keeps its default values: no printer and no page range is chosen here.
    TReportPrintJob job;
    if (!ReportPrinters().Print(*m_doc, job, error)) {
        TELException(error, "TfPdfView.btnPrintClick");
        MessageDlgEx(error, mtError, MsgButtons({mbOK}), 0);
        return;
    }
    sbMain->SetPanelText(3, QStringLiteral("Отпечатан"));
}

void TfPdfView::btnPreviousClick(TObject *)
{
    pvPages->SetCurrentPage(pvPages->CurrentPage() - 1);
}

void TfPdfView::btnNextClick(TObject *)
{
    pvPages->SetCurrentPage(pvPages->CurrentPage() + 1);
}

void TfPdfView::btnZoomInClick(TObject *)
{
    pvPages->ZoomIn();
}

void TfPdfView::btnZoomOutClick(TObject *)
{
    pvPages->ZoomOut();
}

void TfPdfView::btnCloseClick(TObject *)
{
    Close();
}

void TfPdfView::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    // Key is a virtual key code, which for letters equals the capital letter, so 'P' matches with
    // or without Shift.
    if (Key == 'P' && (Shift & ssCtrl)) {
        Key = 0;
        btnPrintClick(this);
        return;
    }
    // Setting the key to 0 marks it as used, so a key the view scrolled by does not reach the
    // focused control as well.
    if (pvPages->ScrollKey(Key, Shift)) Key = 0;
}

void TfPdfView::FormKeyPress(TObject *, QChar &Key)
{
    if (Key.unicode() == VK_ESCAPE) {
        // A null character swallows the key before the window closes.
        Key = QChar();
        Close();
    }
}

void TfPdfView::FormClose(TObject *, TCloseAction &Action)
{
    removeFile();
    // The creator frees the window.
    Action = caHide;
}

void TfPdfView::removeFile()
{
    // Does nothing unless the creator asked for deletion, and nothing on a second call, because
    // the name is empty by then.
    if (!DeleteFileOnClose || m_fileName.isEmpty()) return;
    // A file that is already gone is no error; only a failed removal is logged.
    if (QFile::exists(m_fileName) && !QFile::remove(m_fileName))
        TELException(QStringLiteral("Временният файл \"%1\" не може да бъде изтрит.").arg(m_fileName),
                     "TfPdfView.FormClose");
    // Cleared even when the removal failed, so the destructor does not try and log again after
    // FormClose. FileName() is empty from here on.
    m_fileName.clear();
}
