/*
 * Shows a report snapshot, a byte stream, in a page view and prints or saves it from there.
 * InitFromRPSystem or OpenFile points the preview renderer at the bytes, render parses them into
 * pages, and the view's events refresh the page, zoom and button state. Printing writes the chosen
 * copies, collation and duplex into those same bytes and gives them to the printer renderer. The
 * stream is held by pointer, so its owner must outlive its use. FormCreate makes both renderers
 * and must have run before a report is opened.
 */
#include "base/print/uPrintPreview.h"

#include "base/connection/MultiLangCaptions.h"
#include "platform/report/ReportPrinters.h"
#include "platform/report/RvSystem.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ReportPreview.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

// The toolbar buttons and the actions lead to the same Execute methods, so a click and a shortcut
// behave alike. The page number edit and the from/to edits occupy the same row of gbPages;
// cbPagesChange decides which are seen. Methods named in "on" lines must also stand in the handler
// list below.
static const TScreenDeclaration PrintPreviewDeclaration(typeid(TfPrintPreview), R"~(
set self Caption="Преглед на справката" KeyPreview=true Width=960 Height=680
object alPreview: TActionList
object actnFile_Print: TAction in alPreview Caption="&Отпечатай" ShortCut=Ctrl+P
object actnFile_Save: TAction in alPreview Caption="&Запази" ShortCut=Ctrl+S
object actnFile_Open: TAction in alPreview Caption="Отвори" ShortCut=Ctrl+O
object actnFile_Exit: TAction in alPreview Caption="Затвори"
object actnPage_First: TAction in alPreview Caption="Първа страница" ShortCut=Ctrl+Home
object actnPage_Previous: TAction in alPreview Caption="Предходна страница" ShortCut=Ctrl+PgUp
object actnPage_Next: TAction in alPreview Caption="Следваща страница" ShortCut=Ctrl+PgDn
object actnPage_Last: TAction in alPreview Caption="Последна страница" ShortCut=Ctrl+End
object actnZoom_In: TAction in alPreview Caption="Увеличи" Hint="Увеличи (+)"
object actnZoom_Out: TAction in alPreview Caption="Намали" Hint="Намали (-)"
object actnZoom_PageWidth: TAction in alPreview Caption="Увеличи до широчината на страницата" ShortCut=Ctrl+W
object actnZoom_Page: TAction in alPreview Caption="Напасни към страницата" ShortCut=Ctrl+F
object pmZoom: TPopupMenu
object miZoomIn: TMenuItem in pmZoom Action=actnZoom_In
object miZoomOut: TMenuItem in pmZoom Action=actnZoom_Out
object pnlLeft: TPanel Align=alLeft Width=196
object gbPages: TGroupBox in pnlLeft Caption="  Страници  " Left=6 Top=4 Width=184 Height=71
object cbPages: TComboBox in gbPages Left=8 Top=18 Width=168 Height=23 Items="Всички страници|От - До|Определени"
object lblPageNo: TLabel in gbPages Caption="№" Left=8 Top=47 Width=14 Height=15
object edPageNo: TEdit in gbPages Left=26 Top=44 Width=150 Height=23
object lblPageFrom: TLabel in gbPages Caption="От" Left=8 Top=47 Width=18 Height=15
object edPageFrom: TSpinEdit in gbPages Left=28 Top=44 Width=60 Height=23
object lblPageTo: TLabel in gbPages Caption="До" Left=94 Top=47 Width=18 Height=15
object edPageTo: TSpinEdit in gbPages Left=114 Top=44 Width=62 Height=23
object gbDuplex: TGroupBox in pnlLeft Caption="  Дуплекс  " Left=6 Top=80 Width=184 Height=44
object rbDuplexDefault: TRadioButton in gbDuplex Caption="Подразбран" Left=4 Top=18 Width=100 Height=20
object rbDuplexOn: TRadioButton in gbDuplex Caption="Да" Left=106 Top=18 Width=38 Height=20
object rbDuplexOff: TRadioButton in gbDuplex Caption="Не" Left=144 Top=18 Width=38 Height=20
object gbPrinter: TGroupBox in pnlLeft Caption="  Принтер  " Left=6 Top=128 Width=184 Height=70
object cbPrinters: TComboBox in gbPrinter Left=8 Top=18 Width=168 Height=23
object lblPrinterSettings: TLabel in gbPrinter Caption="настройки на принтери" Left=8 Top=48 Width=168 Height=15
object gbCopies: TGroupBox in pnlLeft Caption="  Копия  " Left=6 Top=202 Width=184 Height=74
object lblDuplicates: TLabel in gbCopies Caption="Брой копия" Left=8 Top=22 Width=80 Height=15
object edDuplicates: TSpinEdit in gbCopies Left=96 Top=18 Width=80 Height=23
object chkCollateCK: TCheckBox in gbCopies Caption="По комплекти" Left=8 Top=46 Width=120 Height=20
object btnOpen: TButton in pnlLeft Action=actnFile_Open Left=6 Top=284 Width=184 Height=28
object btnSave: TButton in pnlLeft Action=actnFile_Save Left=6 Top=316 Width=184 Height=28
object btnPrint: TButton in pnlLeft Caption="&Печат" Left=6 Top=348 Width=184 Height=28
object pnlRight: TPanel Align=alClient
object pnlTools: TPanel in pnlRight Align=alTop Height=32
object btnFirst: TButton in pnlTools Caption="|◀" Hint="Първа страница" ShowHint=true Left=4 Top=3 Width=30 Height=26
object btnPrevious: TButton in pnlTools Caption="◀" Hint="Предходна страница" ShowHint=true Left=36 Top=3 Width=30 Height=26
object btnNext: TButton in pnlTools Caption="▶" Hint="Следваща страница" ShowHint=true Left=68 Top=3 Width=30 Height=26
object btnLast: TButton in pnlTools Caption="▶|" Hint="Последна страница" ShowHint=true Left=100 Top=3 Width=30 Height=26
object btnZoomIn: TButton in pnlTools Caption="+" Hint="Увеличи (+)" ShowHint=true Left=140 Top=3 Width=30 Height=26
object btnZoomOut: TButton in pnlTools Caption="−" Hint="Намали (-)" ShowHint=true Left=172 Top=3 Width=30 Height=26
object btnZoomPageWidth: TButton in pnlTools Caption="↔" Hint="Увеличи до широчината на страницата" ShowHint=true \
    Left=204 Top=3 Width=30 Height=26
object btnZoomPage: TButton in pnlTools Caption="▭" Hint="Напасни към страницата" ShowHint=true \
    Left=236 Top=3 Width=30 Height=26
object btnClose: TButton in pnlTools Caption="✕" Hint="Затвори" ShowHint=true Left=268 Top=3 Width=30 Height=26
object lblPageCur: TLabel in pnlTools Caption="Стр." Left=310 Top=8 Width=28 Height=15
object edPageCur: TEdit in pnlTools Left=340 Top=4 Width=48 Height=23
object lblPageTotal: TLabel in pnlTools Caption="/" Left=392 Top=8 Width=8 Height=15
object edPageTotal: TEdit in pnlTools Left=402 Top=4 Width=48 Height=23 ReadOnly=true TabStop=false
object lblZoom: TLabel in pnlTools Caption="Увел." Left=462 Top=8 Width=34 Height=15
object edZoomEdit: TEdit in pnlTools Left=498 Top=4 Width=56 Height=23
object lblZoomPercent: TLabel in pnlTools Caption="%" Left=558 Top=8 Width=12 Height=15
object ScrollBox1: TReportPreview in pnlRight Align=alClient PopupMenu=pmZoom
on self.OnCreate FormCreate
on self.OnShow FormShow
on self.OnClose FormClose
on self.OnKeyDown FormKeyDown
on self.OnKeyPress FormKeyPress
on cbPages.OnChange cbPagesChange
on cbPrinters.OnChange cbPrintersChange
on edPageNo.OnKeyPress edPageNoKeyPress
on edZoomEdit.OnKeyPress edZoomEditKeyPress
on edZoomEdit.OnExit edZoomEditExit
on edPageCur.OnKeyPress edPageCurKeyPress
on edPageCur.OnExit edPageCurExit
on lblPrinterSettings.OnClick lblPrinterSettingsClick
on btnPrint.OnClick actnFile_PrintExecute
on btnFirst.OnClick actnPage_FirstExecute
on btnPrevious.OnClick actnPage_PreviousExecute
on btnNext.OnClick actnPage_NextExecute
on btnLast.OnClick actnPage_LastExecute
on btnZoomIn.OnClick actnZoom_InExecute
on btnZoomOut.OnClick actnZoom_OutExecute
on btnZoomPageWidth.OnClick actnZoom_PageWidthExecute
on btnZoomPage.OnClick actnZoom_PageExecute
on btnClose.OnClick actnFile_ExitExecute
on actnFile_Print.OnExecute actnFile_PrintExecute
on actnFile_Save.OnExecute actnFile_SaveExecute
on actnFile_Open.OnExecute actnFile_OpenExecute
on actnFile_Exit.OnExecute actnFile_ExitExecute
on actnPage_First.OnExecute actnPage_FirstExecute
on actnPage_Previous.OnExecute actnPage_PreviousExecute
on actnPage_Next.OnExecute actnPage_NextExecute
on actnPage_Last.OnExecute actnPage_LastExecute
on actnZoom_In.OnExecute actnZoom_InExecute
on actnZoom_Out.OnExecute actnZoom_OutExecute
on actnZoom_PageWidth.OnExecute actnZoom_PageWidthExecute
on actnZoom_Page.OnExecute actnZoom_PageExecute
on actnFile_Print.OnUpdate ActionUpdate
on actnFile_Save.OnUpdate ActionUpdate
on actnPage_First.OnUpdate ActionUpdate
on actnPage_Previous.OnUpdate ActionUpdate
on actnPage_Next.OnUpdate ActionUpdate
on actnPage_Last.OnUpdate ActionUpdate
)~",
                                                        {SCREEN_HANDLER(TfPrintPreview, FormCreate),
                                                         SCREEN_HANDLER(TfPrintPreview, FormShow),
                                                         SCREEN_HANDLER(TfPrintPreview, FormClose),
                                                         SCREEN_HANDLER(TfPrintPreview, FormKeyDown),
                                                         SCREEN_HANDLER(TfPrintPreview, FormKeyPress),
                                                         SCREEN_HANDLER(TfPrintPreview, cbPagesChange),
                                                         SCREEN_HANDLER(TfPrintPreview, cbPrintersChange),
                                                         SCREEN_HANDLER(TfPrintPreview, edPageNoKeyPress),
                                                         SCREEN_HANDLER(TfPrintPreview, edZoomEditKeyPress),
                                                         SCREEN_HANDLER(TfPrintPreview, edZoomEditExit),
                                                         SCREEN_HANDLER(TfPrintPreview, edPageCurKeyPress),
                                                         SCREEN_HANDLER(TfPrintPreview, edPageCurExit),
                                                         SCREEN_HANDLER(TfPrintPreview, lblPrinterSettingsClick),
                                                         SCREEN_HANDLER(TfPrintPreview, ActionUpdate),
                                                         SCREEN_HANDLER(TfPrintPreview, actnFile_PrintExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnFile_SaveExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnFile_OpenExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnFile_ExitExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnPage_FirstExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnPage_PreviousExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnPage_NextExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnPage_LastExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnZoom_InExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnZoom_OutExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnZoom_PageWidthExecute),
                                                         SCREEN_HANDLER(TfPrintPreview, actnZoom_PageExecute)});

// The controls the window declares beyond the screen model's usual set.
namespace {
template <class T> void registerOnce()
{
    // Another unit may have registered the class already (the PDF window does so for
    // TReportPreview), so the name is looked up first.
    if (!GetClass(TComponent::ClassNameOf(typeid(T)))) RegisterComponentClass<T>();
}
struct TPreviewControlClasses {
    // Runs during static initialisation, ahead of any window that has to create these controls
    // from its declaration.
    TPreviewControlClasses()
    {
        registerOnce<TSpinEdit>();
        registerOnce<TRadioButton>();
        registerOnce<TReportPreview>();
    }
} const previewControlClasses;

// The three print settings a print from the window changes and puts back.
struct TSavedPrinterSettings {
    // May be null, for a window without a report system. The three values below are then left
    // unset, and the destructor tests this pointer before it reads them.
    TRvSystem *System;
    uint16_t Copies;
    bool Collate;
    TReportDuplex Duplex;
    explicit TSavedPrinterSettings(TRvSystem *s) : System(s)
    {
        if (!s) return;
        Copies = s->SystemPrinter.Copies;
        Collate = s->SystemPrinter.Collate;
        Duplex = s->SystemPrinter.Duplex;
    }
    // Being a destructor, this restores the settings on each way out of the scope, including the
    // early return after a failed print.
    ~TSavedPrinterSettings()
    {
        if (!System) return;
        System->SystemPrinter.Copies = Copies;
        System->SystemPrinter.Collate = Collate;
        System->SystemPrinter.Duplex = Duplex;
    }
};

void putByte(QByteArray &stream, int offset, uint8_t value)
{
    // A stream too short to hold the offset is left alone: with 10 bytes, offset 9 is written and
    // offset 10 is skipped.
    if (stream.size() > offset) stream[offset] = char(value);
}
}   // namespace

// --- renderers ---

bool TRvRenderPreview::Render(QString &Error)
{
    // Also catches a creator that supplied neither a file name nor a stream.
    if (!NDRStream) {
        Error = QStringLiteral("Няма отчет за преглед.");
        return false;
    }
    // Parsed into a new document, so a load that fails leaves Doc and the pages on show as they
    // were.
    auto doc = std::make_shared<TReportDocument>();
    if (!ReportSnapshot::Load(*NDRStream, *doc, &Error)) return false;
    Doc = doc;
    // The view is optional; without one the pages are still available through Doc.
    if (View) View->SetDocument(Doc);
    return true;
}

bool TRvRenderPrinter::Render(const QByteArray &Stream, QString &Error)
{
    // NDRStream takes precedence, and the argument serves only when that pointer is null. The
    // reference avoids a copy of the bytes.
    const QByteArray &bytes = NDRStream ? *NDRStream : Stream;
    TReportDocument doc;
    if (!ReportSnapshot::Load(bytes, doc, &Error)) return false;
    // Carries the printer, pages and orientation. Copies, collation and duplex are not set here:
    // actnFile_PrintExecute has written them into the bytes that were just loaded.
    TReportPrintJob job;
    job.Printer = Printer;
    job.FirstPage = FirstPage;
    job.LastPage = LastPage;
    job.PageList = Selection;
    job.Landscape = Landscape;
    return ReportPrinters().Print(doc, job, Error);
}

// --- the window ---

TfPrintPreview::TfPrintPreview(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
}

TfPrintPreview::~TfPrintPreview() = default;

void TfPrintPreview::AfterConstruction()
{
    // Creates the declared controls, so it has to precede the settings below.
    ApplyScreenDeclarations(this);
    // The list style allows picking but no free typing, so the item index describes the choice
    // fully.
    cbPages->SetStyle(csDropDownList);
    cbPrinters->SetStyle(csDropDownList);
    edPageFrom->SetMinValue(1);
    // A wide limit for the time before a report is loaded; render and FormShow narrow it to the
    // real page count.
    edPageFrom->SetMaxValue(99999);
    edPageFrom->SetValue(1);
    edPageTo->SetMinValue(1);
    edPageTo->SetMaxValue(999999);
    edPageTo->SetValue(1);
    edDuplicates->SetMinValue(1);
    edDuplicates->SetMaxValue(99999);
    edDuplicates->SetValue(1);
    chkCollateCK->SetChecked(true);
    rbDuplexDefault->SetChecked(true);
    // Item 0 prints the whole report. FormShow runs cbPagesChange later to match the edits to it.
    cbPages->SetItemIndex(0);
    lblPrinterSettings->SetCursor(crHandPoint);
    lblPrinterSettings->Font()->SetColor(clBlue);
    // A link: underlined under the pointer, back to its look when the pointer leaves; greyed while it cannot act.
    lblPrinterSettings->OnMouseEnter = [this](TObject *) {
        if (lblPrinterSettings->Enabled()) lblPrinterSettings->Font()->SetStyle(TFontStyles(fsUnderline));
    };
    lblPrinterSettings->OnMouseLeave = [this](TObject *) { lblPrinterSettings->Font()->SetStyle(TFontStyles()); };
    // The dialogs have the window as their owner and are freed with it.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetTitle(QStringLiteral("Отваряне на файл"));
    OpenDialog1->SetFilter(QStringLiteral("Файлове на справки (*.ndr)|*.ndr|Всички файлове|*.*"));
    OpenDialog1->SetDefaultExt(ReportSnapshot::Extension());
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->SetTitle(QStringLiteral("Запис на файл"));
    SaveDialog1->SetDefaultExt(ReportSnapshot::Extension());
    SaveDialog1->SetOverwritePrompt(true);
    TForm::AfterConstruction();
}

void TfPrintPreview::FormCreate(TObject *)
{
    RvRenderPreview = std::make_unique<TRvRenderPreview>();
    // The renderer passes its pages to this view after a successful load.
    RvRenderPreview->View = ScrollBox1;
    ScrollBox1->ShadowDepth = 2;
    ScrollBox1->MarginPercent = 5.0;
    // Set before the events are linked; the two direct calls at the end fill the zoom and page
    // edits instead.
    ScrollBox1->SetZoomFactor(100);
    ScrollBox1->OnPageChange = TNotifyEvent(this, &TfPrintPreview::RvRenderPreviewPageChange);
    ScrollBox1->OnZoomChange = TNotifyEvent(this, &TfPrintPreview::RvRenderPreviewZoomChange);
    RvRenderPrinter = std::make_unique<TRvRenderPrinter>();
    // These handlers ignore their sender, so null will do.
    RvRenderPreviewZoomChange(nullptr);
    RvRenderPreviewPageChange(nullptr);
}

bool TfPrintPreview::allows(uint16_t Option) const
{
    // A window without a report system (a snapshot file opened on its own) has the engine's defaults.
    if (!ReportSystem) return Option == soAllowPrintFromPreview || Option == soAllowSaveFromPreview;
    // Option is a bit mask: options 6 (binary 110) allow option 2 (binary 010) but not option 1
    // (binary 001).
    return (ReportSystem->SystemOptions & Option) != 0;
}

bool TfPrintPreview::allowsSetup(uint16_t Setup) const
{
    // Without a report system each setup choice is allowed, unlike allows(), which then grants
    // only print and save.
    return !ReportSystem || (ReportSystem->SystemSetups & Setup) != 0;
}

bool TfPrintPreview::render()
{
    QString error;
    // The renderer must already point at a stream; InitFromRPSystem and OpenFile see to that
    // before they call this.
    if (!RvRenderPreview->Render(error)) {
        ShowMessage(QStringLiteral("Отчетът не може да бъде показан: %1").arg(error));
        return false;
    }
    const int pages = RvRenderPreview->Pages();
    // The limit is set before the value, so that going from a 3-page to a 10-page report does not
    // put 10 against the old limit of 3. A report with no pages counts as 1 here, because the
    // lower limit is 1.
    edPageTo->SetMaxValue(std::max(1, pages));
    edPageTo->SetValue(std::max(1, pages));
    edPageFrom->SetMaxValue(std::max(1, pages));
    SetButtonState();
    return true;
}

bool TfPrintPreview::InitFromRPSystem()
{
    // A file name takes precedence over the stream handed in by the creator.
    if (!FInputFileName.isEmpty()) {
        QFile f(FInputFileName);
        if (!f.open(QIODevice::ReadOnly)) {
            ShowMessage(
                QStringLiteral("Файлът \"%1\" не може да бъде отворен: %2").arg(FInputFileName, f.errorString()));
            return false;
        }
        // The renderer keeps only a pointer, so the bytes are stored in a member that lives as
        // long as the window.
        m_ownedStream = f.readAll();
        RvRenderPreview->NDRStream = &m_ownedStream;
        RvRenderPreview->FileName = FInputFileName;
        FAlternateNdrLoaded = true;
    } else {
        // The creator's bytes are used in place, without a copy. They must stay alive while the
        // window uses them, and printing may change their copies, collate and duplex bytes.
        RvRenderPreview->NDRStream = FInputStream;
        FAlternateNdrLoaded = false;
    }
    // The zoom is taken over before rendering, so the pages first appear at the configured size.
    if (ReportSystem) ScrollBox1->SetZoomFactor(ReportSystem->SystemPreview.ZoomFactor);
    return render();
}

TfPrintPreview *TfPrintPreview::PreviewFile(const QString &AFileName)
{
    auto *form = New<TfPrintPreview>(Application());
    // FormClose reads this flag and lets the window free itself, so the caller must not delete the
    // one returned.
    form->m_freeOnClose = true;
    if (!form->OpenFile(AFileName)) {
        // Never shown, so no close will free it; it is deleted here and the caller gets null.
        // OpenFile has already told the user why.
        delete form;
        return nullptr;
    }
    form->Show();
    return form;
}

bool TfPrintPreview::OpenFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMessage(QStringLiteral("Файлът \"%1\" не може да бъде отворен: %2").arg(AFileName, f.errorString()));
        return false;
    }
    const QByteArray bytes = f.readAll();
    // Checked before anything is replaced, so a file that is no snapshot leaves the window as it was.
    TReportDocument probe;
    QString error;
    // The probe is only a test; render parses the bytes again for the view.
    if (!ReportSnapshot::Load(bytes, probe, &error)) {
        ShowMessage(QStringLiteral("Файлът \"%1\" не е отчет: %2").arg(AFileName, error));
        return false;
    }
    // From here on the window owns the stream, even if it was first set up with the creator's.
    m_ownedStream = bytes;
    RvRenderPreview->NDRStream = &m_ownedStream;
    RvRenderPreview->FileName = AFileName;
    FAlternateNdrLoaded = true;
    const bool ok = render();
    // Only the file name is shown, not its folder: with the title "App", "/tmp/a.ndr" gives "App -
    // [ a.ndr ]".
    SetCaption(Application()->Title() + QStringLiteral(" - [ ") + QFileInfo(AFileName).fileName() +
               QStringLiteral(" ]"));
    return ok;
}

QString TfPrintPreview::SelectedPrinter() const
{
    const int i = cbPrinters->ItemIndex();
    // An index of -1 means nothing is chosen and becomes an empty string, which the callers test
    // for.
    return i >= 0 ? cbPrinters->Items()->Strings(i) : QString();
}

bool TfPrintPreview::PrinterSupportsDuplex() const
{
    const QString printer = SelectedPrinter();
    // The printer service is asked only when a printer is chosen.
    return !printer.isEmpty() && ReportPrinters().SupportsDuplex(printer);
}

void TfPrintPreview::SetButtonState()
{
    // The single place where enabled states are worked out. On page 1 of 3 First and Previous are
    // off, Next and Last are on; with one page all four are off.
    const int page = ScrollBox1->CurrentPage();
    const int count = ScrollBox1->PageCount();
    actnFile_Print->SetEnabled(allows(soAllowPrintFromPreview) && count > 0);
    actnFile_Save->SetEnabled(allows(soAllowSaveFromPreview) && count > 0);
    actnPage_First->SetEnabled(page > 1);
    actnPage_Previous->SetEnabled(page > 1);
    actnPage_Next->SetEnabled(page < count);
    actnPage_Last->SetEnabled(page < count);
    // btnPrint has its own caption and click link instead of an Action, so it does not follow
    // actnFile_Print by itself.
    btnPrint->SetEnabled(actnFile_Print->Enabled());
    // The printer settings link acts only on a chosen printer.
    const bool settings = !SelectedPrinter().isEmpty();
    // This method runs on every action update, so the link's look is touched only when its state
    // really changes.
    if (lblPrinterSettings->Enabled() != settings) {
        lblPrinterSettings->SetEnabled(settings);
        lblPrinterSettings->SetCursor(settings ? crHandPoint : crDefault);
        lblPrinterSettings->Font()->SetColor(settings ? clBlue : clGrayText);
        if (!settings) lblPrinterSettings->Font()->SetStyle(TFontStyles());
    }
    // The toolbar buttons are found by their declared names. Renaming one in the declaration would
    // make the lookup return null and leave that button's state unmanaged. The casts rely on them
    // being declared as TButton.
    auto *first = static_cast<TButton *>(FindComponent(QStringLiteral("btnFirst")));
    auto *previous = static_cast<TButton *>(FindComponent(QStringLiteral("btnPrevious")));
    auto *next = static_cast<TButton *>(FindComponent(QStringLiteral("btnNext")));
    auto *last = static_cast<TButton *>(FindComponent(QStringLiteral("btnLast")));
    if (first) first->SetEnabled(page > 1);
    if (previous) previous->SetEnabled(page > 1);
    if (next) next->SetEnabled(page < count);
    if (last) last->SetEnabled(page < count);
}

void TfPrintPreview::ActionUpdate(TObject *)
{
    // Linked to OnUpdate of the print, save and page actions; each call refreshes all of them
    // together.
    SetButtonState();
}

void TfPrintPreview::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
    SetButtonState();
    // The printers and the current one.
    cbPrinters->Items()->Clear();
    // The list is rebuilt on each showing, which picks up printer changes and avoids duplicate
    // entries.
    const QStringList printers = ReportPrinters().Printers();
    for (const QString &p : printers) cbPrinters->Items()->Add(p);
    QString current = ReportSystem ? ReportSystem->SystemPrinter.Printer : QString();
    // A configured printer that is no longer installed gives way to the default one.
    if (current.isEmpty() || !printers.contains(current)) current = ReportPrinters().DefaultPrinter();
    // If the default is not in the list either, indexOf gives -1: no printer is selected, and the
    // next call turns off the duplex group and the settings link.
    cbPrinters->SetItemIndex(int(printers.indexOf(current)));
    // Both handlers are called directly, so that the dependent controls match the indexes set in
    // code.
    cbPrintersChange(cbPrinters);
    cbPagesChange(cbPages);
    // An empty view counts as one page, to keep the upper limit from falling below the lower one.
    const int pages = std::max(1, ScrollBox1->PageCount());
    edPageTo->SetMaxValue(pages);
    edPageTo->SetValue(pages);
    edPageFrom->SetMaxValue(pages);
    // The report system's copy count replaces the 1 set at construction.
    if (ReportSystem) edDuplicates->SetValue(ReportSystem->SystemPrinter.Copies);
}

void TfPrintPreview::FormClose(TObject *, TCloseAction &Action)
{
    FormClosed = true;
    // The creator frees a window it made; one opened on its own goes by itself.
    Action = m_freeOnClose ? caFree : caHide;
}

void TfPrintPreview::RvRenderPreviewPageChange(TObject *)
{
    // Also rewrites what the user typed, which is how edPageCurExit discards an entry that was not
    // accepted.
    edPageCur->SetText(QString::number(ScrollBox1->CurrentPage()));
    edPageTotal->SetText(QString::number(ScrollBox1->PageCount()));
    SetButtonState();
}

void TfPrintPreview::RvRenderPreviewZoomChange(TObject *)
{
    // One decimal place: a factor of 66.667 is shown as 66.7.
    edZoomEdit->SetText(FormatFloat(QStringLiteral("0.0"), ScrollBox1->ZoomFactor()));
}

void TfPrintPreview::cbPagesChange(TObject *)
{
    // The indexes follow the declared items: 0 all pages, 1 from-to, 2 a list of pages.
    // actnFile_PrintExecute switches on the same numbers, so a change in the order affects both.
    const int i = cbPages->ItemIndex();
    edPageNo->SetVisible(i == 2);
    lblPageNo->SetVisible(i == 2);
    lblPageFrom->SetVisible(i == 1);
    lblPageTo->SetVisible(i == 1);
    edPageFrom->SetVisible(i != 2);
    edPageTo->SetVisible(i != 2);
    edPageFrom->SetEnabled(i == 1);
    edPageTo->SetEnabled(i == 1);
    // The edits start at 44 and are 23 high, so 71 leaves 4 below them. At 44 the group ends where
    // that row begins, which hides the disabled from/to edits when all pages are chosen.
    gbPages->SetHeight(i == 1 || i == 2 ? 71 : 44);
}

void TfPrintPreview::cbPrintersChange(TObject *)
{
    const QString printer = SelectedPrinter();
    // Without a printer the earlier choice stays in the report system and the renderer; only the
    // duplex group is turned off.
    if (printer.isEmpty()) {
        gbDuplex->SetEnabled(false);
    } else {
        // The choice is kept in the report system itself and is not among the settings put back
        // after printing. FormShow comes through here too, so a default printer chosen there is
        // stored as well.
        if (ReportSystem) ReportSystem->SystemPrinter.Printer = printer;
        RvRenderPrinter->Printer = printer;
        gbDuplex->SetEnabled(PrinterSupportsDuplex());
    }
    // The printer settings link follows the choice.
    SetButtonState();
}

void TfPrintPreview::lblPrinterSettingsClick(TObject *)
{
    const QString printer = SelectedPrinter();
    if (printer.isEmpty()) return;
    ReportPrinters().SetupDialog(printer);
    // Asked again after the dialog, so the group reflects what the printer reports now.
    gbDuplex->SetEnabled(PrinterSupportsDuplex());
}

void TfPrintPreview::edPageNoKeyPress(TObject *, QChar &Key)
{
    // Permits lists such as "1,3-5". The text is not parsed here; printing passes it on as the
    // page selection.
    static const QString allowed = QStringLiteral("0123456789-,");
    if (Key.unicode() != VK_BACK && !allowed.contains(Key)) Key = QChar();
}

void TfPrintPreview::edZoomEditKeyPress(TObject *, QChar &Key)
{
    if (Key.unicode() == VK_RETURN) {
        // Enter applies the value as leaving the field would. Selecting the text then lets the
        // next typing replace it.
        edZoomEditExit(edZoomEdit);
        edZoomEdit->SelectAll();
        Key = QChar();
        return;
    }
    // At most one decimal digit.
    const QString text = edZoomEdit->Text();
    const int dot = int(text.indexOf(QLatin1Char('.')));
    // With "66.5" a further digit is dropped, while "66." still takes one. A selection is exempt
    // because the digit replaces it, and without a point dot is -1, so whole numbers are not
    // limited.
    if (Key.isDigit() && edZoomEdit->SelLength() == 0 && dot >= 0 && dot != text.size() - 1) Key = QChar();
}

void TfPrintPreview::edZoomEditExit(TObject *)
{
    double zoom = 0;
    // Text that is no number leaves the zoom alone, and the refresh below puts the current factor
    // back.
    if (TryStrToFloat(edZoomEdit->Text().trimmed(), zoom) && zoom != ScrollBox1->ZoomFactor())
        ScrollBox1->SetZoomFactor(zoom);
    // A value out of the zoom's limits shows the factor that was taken.
    RvRenderPreviewZoomChange(nullptr);
}

void TfPrintPreview::edPageCurKeyPress(TObject *, QChar &Key)
{
    // Page numbers are whole, so the point is swallowed.
    if (Key == QLatin1Char('.')) {
        Key = QChar();
        return;
    }
    if (Key.unicode() == VK_RETURN) {
        // Enter goes to the page at once, by the same path as leaving the field.
        edPageCurExit(edPageCur);
        edPageCur->SelectAll();
        Key = QChar();
    }
}

void TfPrintPreview::edPageCurExit(TObject *)
{
    int page = 0;
    // Text that is no whole number changes nothing. The refresh below then shows the page the view
    // is really on.
    if (TryStrToInt(edPageCur->Text().trimmed(), page) && page != ScrollBox1->CurrentPage())
        ScrollBox1->SetCurrentPage(page);
    RvRenderPreviewPageChange(nullptr);
}

void TfPrintPreview::FormKeyDown(TObject *, Word &Key, TShiftState Shift)
{
    // A key the view used for scrolling is cleared, so the focused control does not act on it too.
    if (ScrollBox1->ScrollKey(Key, Shift)) Key = 0;
}

void TfPrintPreview::FormKeyPress(TObject *, QChar &Key)
{
    // With KeyPreview the form gets the character before the focused edit, so the letters below
    // act as commands even while an edit has the focus.
    const ushort k = Key.unicode();
    if (k == VK_ESCAPE || Key == QLatin1Char('x')) {
        Key = QChar();
        actnFile_ExitExecute(this);
        return;
    }
    switch (Key.toLower().unicode()) {
    case 'b':
        actnPage_FirstExecute(this);
        Key = QChar();
        return;
    case 'e':
        actnPage_LastExecute(this);
        Key = QChar();
        return;
    case 'n':
        // The key is swallowed on the last page as well; it just has no effect there.
        if (ScrollBox1->CurrentPage() < ScrollBox1->PageCount()) actnPage_NextExecute(this);
        Key = QChar();
        return;
    case 'p':
        if (ScrollBox1->CurrentPage() > 1) actnPage_PreviousExecute(this);
        Key = QChar();
        return;
    case 'f':
        actnZoom_PageExecute(this);
        Key = QChar();
        return;
    case 'w':
        actnZoom_PageWidthExecute(this);
        Key = QChar();
        return;
    default:
        break;
    }
    // These characters are let through for the page, zoom and copies edits. Enter and Backspace
    // pass too, since the edits handle them; anything else is dropped.
    static const QString passes = QStringLiteral("+-01234567890.,");
    if (k == VK_RETURN || k == VK_BACK || passes.contains(Key)) return;
    Key = QChar();
}

void TfPrintPreview::actnFile_PrintExecute(TObject *)
{
    if (!RvRenderPreview->NDRStream) return;
    {
        // The inner block limits how long the settings are held: they are restored at its end,
        // before the window closes.
        const TSavedPrinterSettings saved(ReportSystem);
        if (allows(soAllowPrintFromPreview)) {
            // A reference to the very bytes on preview, not a copy. The settings written below
            // stay in them, so a later save includes them.
            QByteArray &stream = *RvRenderPreview->NDRStream;
            RvRenderPrinter->NDRStream = &stream;
            RvRenderPrinter->PageCount = RvRenderPreview->Pages();
            // Cleared first, so that a page list from an earlier print does not carry over to a
            // print of all pages or a range.
            RvRenderPrinter->Selection.clear();
            switch (cbPages->ItemIndex()) {
            case 2:
                RvRenderPrinter->Selection = edPageNo->Text();
                RvRenderPrinter->FirstPage = 1;
                // The range is left wide open, so that the list alone picks the pages.
                RvRenderPrinter->LastPage = 99999;
                break;
            case 1:
                RvRenderPrinter->FirstPage = edPageFrom->Value();
                RvRenderPrinter->LastPage = edPageTo->Value();
                break;
            default:
                RvRenderPrinter->FirstPage = 1;
                RvRenderPrinter->LastPage = 99999;
                break;
            }
            int copies = 0;
            // The count has to fit two bytes, hence 1 to 65535, and the stream must reach past
            // both of them. Otherwise the count already in the stream stands.
            if (allowsSetup(ssAllowCopies) && TryStrToInt(edDuplicates->Text().trimmed(), copies) && copies > 0 &&
                copies <= 0xffff && stream.size() > ReportSnapshot::CopiesOffset + 1) {
                // Low byte first: 300 copies is 0x012C, stored as 0x2C and then 0x01.
                stream[ReportSnapshot::CopiesOffset] = char(copies & 0xff);
                stream[ReportSnapshot::CopiesOffset + 1] = char((copies >> 8) & 0xff);
            }
            if (allowsSetup(ssAllowCollate))
                putByte(stream, ReportSnapshot::CollateOffset, chkCollateCK->Checked() ? 1 : 0);
            // The group is enabled only when the chosen printer supports duplex. With the default
            // button checked neither branch runs, and the stream keeps its own duplex setting.
            if (allowsSetup(ssAllowDuplex) && gbDuplex->Enabled()) {
                if (rbDuplexOn->Checked()) {
                    RvRenderPrinter->Duplex = true;
                    putByte(stream, ReportSnapshot::DuplexOffset, 1);
                } else if (rbDuplexOff->Checked()) {
                    RvRenderPrinter->Duplex = false;
                    putByte(stream, ReportSnapshot::DuplexOffset, 0);
                }
            }
            // Without a report system the renderer keeps the orientation it had.
            if (ReportSystem) RvRenderPrinter->Landscape = ReportSystem->SystemPrinter.Orientation == poLandscape;
            QString error;
            const bool printed = RvRenderPrinter->Render(stream, error);
            // Called only after a successful print, while the saved settings are still held and
            // the renderer still has its stream.
            if (printed && FOnAfterPreviewPrint) FOnAfterPreviewPrint(this);
            // Dropped on success and failure alike, so the renderer does not hold a pointer to
            // bytes that OpenFile may replace.
            RvRenderPrinter->NDRStream = nullptr;
            if (!printed) {
                // After a failure the window stays open, so the user can change the settings and
                // print again.
                ShowMessage(QStringLiteral("Отчетът не е отпечатан: %1").arg(error));
                SetButtonState();
                return;
            }
        }
    }
    SetButtonState();
    // Must stay last: a window opened by PreviewFile is freed by closing, so no member should be
    // used after this.
    Close();
}

void TfPrintPreview::actnFile_SaveExecute(TObject *)
{
    // Checks the permission itself and does not depend on the action being disabled.
    if (!allows(soAllowSaveFromPreview) || !RvRenderPreview->NDRStream) return;
    QString filter = QStringLiteral("Файлове на справки (*.ndr)|*.ndr");
    const std::vector<TReportRenderer> &renderers = ReportRenderers();
    // Filter indexes start at 1. The snapshot format is 1, so renderer i has index i + 2; the
    // lines below depend on this offset.
    for (const TReportRenderer &r : renderers) filter += QLatin1Char('|') + r.Filter;
    SaveDialog1->SetFilter(filter);
    SaveDialog1->SetFilterIndex(1);
    if (!SaveDialog1->Execute()) return;
    const QString fileName = SaveDialog1->FileName();
    // The file's own extension decides its kind when it names one ("report.pdf" is a PDF whatever filter was
    // chosen); else the chosen filter does.
    int index = SaveDialog1->FilterIndex();
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The suffix comes without its dot, so a dot in Extension() is removed before comparing.
    if (suffix == ReportSnapshot::Extension().toLower().remove(QLatin1Char('.'))) index = 1;
    // The part after "|" holds the patterns. For a first renderer with "PDF|*.pdf", the name
    // "report.pdf" looks for "*.pdf", finds it at i = 0 and sets index 2. Without an extension the
    // loop is skipped. If several renderers match, the last one wins.
    for (size_t i = 0; i < renderers.size() && !suffix.isEmpty(); ++i)
        if (renderers[i]
                .Filter.section(QLatin1Char('|'), 1)
                .toLower()
                .split(QLatin1Char(';'))
                .contains(QStringLiteral("*.") + suffix))
            index = int(i) + 2;
    // The branches below report failure through ok and error instead of returning, so the cursor
    // is reset on the common path after them.
    Screen()->SetCursor(crHourGlass);
    QString error;
    bool ok = true;
    const QByteArray &stream = *RvRenderPreview->NDRStream;
    if (index <= 1) {
        // The whole file or nothing: a failure leaves an existing file as it was.
        QSaveFile f(fileName);
        // commit() puts the new file in place and is reached only when all bytes were written.
        // Without it QSaveFile discards its temporary file.
        ok = f.open(QIODevice::WriteOnly) && f.write(stream) == stream.size() && f.commit();
        if (!ok) error = f.errorString();
    } else if (size_t(index - 2) < renderers.size()) {
        // Other formats are written from pages, not from the raw bytes, so the stream is parsed
        // first; a parse error prevents the write and supplies the message.
        TReportDocument doc;
        ok = ReportSnapshot::Load(stream, doc, &error) && renderers[size_t(index - 2)].Write(doc, fileName, error);
    } else {
        // Reached when the dialog returns an index beyond the known renderers and the extension
        // did not correct it.
        ok = false;
        error = QStringLiteral("непознат вид файл");
    }
    Screen()->SetCursor(crDefault);
    if (!ok) ShowMessage(QStringLiteral("Файлът \"%1\" не е записан: %2").arg(fileName, error));
    SetButtonState();
}

void TfPrintPreview::actnFile_OpenExecute(TObject *)
{
    // Cancelling leaves the current report in place, and so does a file that OpenFile rejects.
    if (OpenDialog1->Execute()) OpenFile(OpenDialog1->FileName());
    SetButtonState();
}

void TfPrintPreview::actnFile_ExitExecute(TObject *)
{
    // Goes through Close, so FormClose decides whether the window is hidden or freed.
    Close();
}

void TfPrintPreview::actnPage_FirstExecute(TObject *)
{
    ScrollBox1->SetCurrentPage(1);
    SetButtonState();
}

void TfPrintPreview::actnPage_PreviousExecute(TObject *)
{
    // The range is checked here again because a call need not come from an enabled button or
    // action.
    if (ScrollBox1->CurrentPage() > 1) ScrollBox1->SetCurrentPage(ScrollBox1->CurrentPage() - 1);
    SetButtonState();
}

void TfPrintPreview::actnPage_NextExecute(TObject *)
{
    if (ScrollBox1->CurrentPage() < ScrollBox1->PageCount()) ScrollBox1->SetCurrentPage(ScrollBox1->CurrentPage() + 1);
    SetButtonState();
}

void TfPrintPreview::actnPage_LastExecute(TObject *)
{
    // Pages are numbered from 1, so the count is also the number of the last page.
    ScrollBox1->SetCurrentPage(ScrollBox1->PageCount());
    SetButtonState();
}

void TfPrintPreview::actnZoom_InExecute(TObject *)
{
    // No button refresh is needed, as zooming changes neither page nor count. The zoom edit
    // follows through the view's OnZoomChange, here and in the other zoom actions.
    ScrollBox1->ZoomIn();
}

void TfPrintPreview::actnZoom_OutExecute(TObject *)
{
    ScrollBox1->ZoomOut();
}

void TfPrintPreview::actnZoom_PageWidthExecute(TObject *)
{
    ScrollBox1->ZoomPageWidth();
}

void TfPrintPreview::actnZoom_PageExecute(TObject *)
{
    ScrollBox1->ZoomPage();
}
