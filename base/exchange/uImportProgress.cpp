/*
 * Shows how far a running import or export has got and collects its errors. The working loop
 * drives it: InitProgressBar first, UpdateProgressBar for a record done, ErrMsgAnswer or AddError
 * for a failure, UseCancelAsClose at the end. Cancelling only raises pblActionCanceled; stopping
 * is left to the loop. AddError and LogServerMsg both write through addEntry into one text list,
 * whose length and colour positions they depend on.
 */
#include "base/exchange/uImportProgress.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/exchange/uImportUtils.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/DateUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"

TfImportProgress *fImportProgress = nullptr;

// Events are bound by name, so a method named in an "on" line must also stand in the handler list
// below. The window is 121 high and lbMessages starts at 122, so the message part lies below the
// edge until the details are opened.
static const TScreenDeclaration ImportProgressDeclaration(typeid(TfImportProgress), R"~(
set self Caption="Corvan" Width=368 Height=121
object gbHolder: TGroupBox Caption="Импорт на данни" Left=6 Top=4 Width=356 Height=78
object imgImport: TImage in gbHolder Left=8 Top=20 Width=32 Height=32 Visible=false
object imgExport: TImage in gbHolder Left=8 Top=20 Width=32 Height=32 Visible=false
object lbFileName: TLabel in gbHolder Left=48 Top=18 Width=300 Height=16
object lbTime: TLabel in gbHolder Caption="00.00:00" Left=288 Top=34 Width=60 Height=16
object lbRecords: TLabel in gbHolder Caption="0 / 0" Left=48 Top=34 Width=230 Height=16
object btnCancel: TButton Caption="&Отказ" Cancel=true Left=156 Top=88 Width=80 Height=26
object btnDetails: TButton Caption="Детайли >>" Left=242 Top=88 Width=120 Height=26
object lbMessages: TLabel Caption="Съобщения" Left=6 Top=122 Width=200 Height=16
on self.OnCreate FormCreate
on self.OnShow FormShow
on self.OnClose FormClose
on btnCancel.OnClick btnCancelClick
on btnDetails.OnClick btnDetailsClick
)~",
                                                          {SCREEN_HANDLER(TfImportProgress, FormCreate),
                                                           SCREEN_HANDLER(TfImportProgress, FormShow),
                                                           SCREEN_HANDLER(TfImportProgress, FormClose),
                                                           SCREEN_HANDLER(TfImportProgress, btnCancelClick),
                                                           SCREEN_HANDLER(TfImportProgress, btnDetailsClick)});

namespace {
// Two characters long; the offset of 4 in LogServerMsg counts on that.
const QString kCRLF = QStringLiteral("\r\n");
constexpr int kMaxLines = 2000;

QString text(const char *key)
{
    // The built-in text is the fallback for a key that has no message text of its own.
    const QString k = QString::fromLatin1(key);
    return MessageTextOr(k, BuiltInText(k));
}
}   // namespace

TfImportProgress::TfImportProgress(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poScreenCenter);
    // A tool window: its details button changes its height while it is shown.
    SetBorderStyle(bsToolWindow);
}

TfImportProgress::~TfImportProgress()
{
    // A later window may have taken over the pointer and the sink; then both are left to it.
    // Otherwise the sink must go, because it holds a pointer to this window.
    if (fImportProgress == this) {
        fImportProgress = nullptr;
        SetImportMessageSink(nullptr);
    }
}

void TfImportProgress::AfterConstruction()
{
    // Has to come first: it makes gbHolder, the parent of the bar below, and sets the height that
    // is remembered further down.
    ApplyScreenDeclarations(this);
    // The bar, the message list and the clock are made here: the declarations have no words for them.
    prRecords = new TProgressBar(this);
    prRecords->SetName(QStringLiteral("prRecords"));
    prRecords->SetParent(gbHolder);
    prRecords->SetBounds(48, 52, 300, 18);
    mImportErr = new TRichEdit(this);
    mImportErr->SetName(QStringLiteral("mImportErr"));
    mImportErr->SetParent(this);
    mImportErr->SetBounds(6, 140, 356, 96);
    mImportErr->SetReadOnly(true);
    tmProccess = new TTimer(this);
    tmProccess->SetName(QStringLiteral("tmProccess"));
    tmProccess->SetEnabled(false);
    tmProccess->SetInterval(50);
    tmProccess->OnTimer = TNotifyEvent(this, &TfImportProgress::tmProccessTimer);
    // Taken while the details are still closed; btnDetailsClick works out both of its heights from
    // this value.
    m_collapsedHeight = Height();
    // The window of the running import: failed lookups are listed in it.
    fImportProgress = this;
    SetImportMessageSink([this](int OpCode, const QString &Msg) { LogServerMsg(OpCode, Msg); });
    // Comes last because FormCreate, the OnCreate handler, starts the timer and so needs it to
    // exist.
    TForm::AfterConstruction();
}

void TfImportProgress::FormCreate(TObject *)
{
    SetCaption(QStringLiteral("Corvan"));
    // Since pblIsExport is cleared here too, an export sets it after creation and before
    // InitProgressBar, which chooses the caption and the picture by it.
    pblActionCanceled = pblAlwaysContinue = pblHasSrvError = pblIsExport = false;
    StartTime = Now();
    tmProccess->SetEnabled(true);
}

void TfImportProgress::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfImportProgress::FormClose(TObject *, TCloseAction &Action)
{
    // While the loop still runs, closing the window asks it to stop (as the cancel button does) instead of taking
    // the window away from under it; once the loop has ended, closing frees the window.
    if (!m_cancelCloses) {
        pblActionCanceled = true;
        Action = caNone;
        return;
    }
    tmProccess->SetEnabled(false);
    Action = caFree;
}

void TfImportProgress::btnCancelClick(TObject *Sender)
{
    // One button with two meanings: before UseCancelAsClose it only leaves a request for the loop,
    // afterwards it closes the window.
    if (m_cancelCloses) {
        btnCloseClick(Sender);
        return;
    }
    pblActionCanceled = true;
}

void TfImportProgress::btnCloseClick(TObject *)
{
    Close();
}

void TfImportProgress::UseCancelAsClose()
{
    // From here on FormClose lets the window be freed, so the loop should call this only when it
    // no longer needs the window to stay.
    m_cancelCloses = true;
    btnCancel->SetCaption(QStringLiteral("&Затвори"));
    tmProccess->SetEnabled(false);
}

void TfImportProgress::btnDetailsClick(TObject *)
{
    // A toggle, not a command to open: callers that want the details visible test prLogVisible
    // first, or they would close them.
    if (prLogVisible) {
        SetHeight(m_collapsedHeight);
        btnDetails->SetCaption(text("str_ShowDetails"));
    } else {
        // With the declared height of 121 this gives 242, enough for the message list, which ends
        // at 140 + 96 = 236.
        SetHeight(m_collapsedHeight * 2);
        btnDetails->SetCaption(text("str_HideDetails"));
    }
    prLogVisible = !prLogVisible;
}

void TfImportProgress::tmProccessTimer(TObject *)
{
    // A TDateTime counts in days, so the difference is a fraction of a day: 0.03125 shows as
    // 00:45:00. Minutes are "nn" because "mm" means the month.
    lbTime->SetCaption(FormatDateTime(QStringLiteral("hh:nn:ss"), TDateTime(double(Now()) - double(StartTime))));
}

void TfImportProgress::InitProgressBar(int RecordCount, const QString &FileName)
{
    prRecords->SetMin(0);
    prRecords->SetMax(RecordCount);
    prRecords->SetPosition(0);
    lbRecords->SetCaption(QStringLiteral("0 / %1").arg(prRecords->Max()));
    lbFileName->SetCaption(text("str_File") + QStringLiteral(": ") + FileName);
    // Both pictures lie on the same spot and start hidden, so just the fitting one is shown.
    if (pblIsExport) {
        gbHolder->SetCaption(text("str_ExportData"));
        imgExport->SetVisible(true);
    } else {
        gbHolder->SetCaption(text("str_ImportData"));
        imgImport->SetVisible(true);
    }
    // Lets the window paint the new captions before the loop begins its work.
    Application()->ProcessMessages();
}

void TfImportProgress::UpdateProgressBar()
{
    // The bar stops at its maximum; the text goes on counting (a reader may deliver more records than it counted).
    m_done += 1;
    prRecords->SetPosition(m_done);
    lbRecords->SetCaption(QStringLiteral("%1 / %2").arg(m_done).arg(prRecords->Max()));
}

QString TfImportProgress::BarText() const
{
    return lbRecords->Caption();
}

// Appends one entry, with an empty line between it and the one before. The whole text is set anew,
// so the colours are read first and put back afterwards; their positions still fit because new
// text is added only at the end.
void TfImportProgress::addEntry(const QString &Text)
{
    // A list grown past the limit is emptied, not trimmed at the top. This happens before the
    // colour runs are read, so no run of the dropped text is carried over.
    if (mImportErr->Lines()->Count() > kMaxLines) mImportErr->SetText(QString());
    const QList<TTextColorRun> runs = mImportErr->ColorRuns();
    QString all = mImportErr->Text();
    if (!all.isEmpty()) all += kCRLF + kCRLF;
    all += Text;
    mImportErr->SetText(all);
    for (const TTextColorRun &r : runs) mImportErr->ColorRange(r.Start, r.Length, r.Color, r.Bold);
}

QString TfImportProgress::AddError(int ErrCode, const QString &Msg)
{
    QString code = text("err_ErrorCode");
    // The message text may hold a "%d" for the code; without one the number is put at its end.
    code = code.contains(QLatin1String("%d")) ? code.replace(QLatin1String("%d"), QString::number(ErrCode))
                                              : code + QString::number(ErrCode);
    const QString entry = code + kCRLF + text("err_CommonError") + QLatin1Char(' ') + Msg;
    addEntry(entry);
    if (!prLogVisible) btnDetailsClick(this);
    return entry;
}

TModalResult TfImportProgress::ErrMsgAnswer(int ErrCode, const QString &Msg)
{
    // The error is listed before the yes-to-all test, so errors that are no longer asked about
    // still appear in the list.
    const QString entry = AddError(ErrCode, Msg);
    if (pblAlwaysContinue) return mrNone;
    const TModalResult answer = MessageDlgEx(entry + kCRLF + text("que_ContinueImport"), mtError,
                                             MsgButtons({mbYes, mbNo, mbYesToAll}), HelpContext());
    if (answer == mrYesToAll) pblAlwaysContinue = true;
    return answer;
}

void TfImportProgress::LogServerMsg(int OpCode, const QString &Msg)
{
    QString heading = text("inf_ServerMessage");
    const QString when = FormatDateTime(QStringLiteral("hh:nn:ss dd.mm.yy"), Now());
    heading = heading.contains(QLatin1String("%s")) ? heading.replace(QLatin1String("%s"), when) : heading + when;
    // Must use the same test as addEntry and run before it: when addEntry is about to empty the
    // list, the new entry will start at 0.
    const int before = mImportErr->Lines()->Count() > kMaxLines ? 0 : int(mImportErr->Text().size());
    addEntry(heading + kCRLF + Msg.trimmed());
    // Skips the two line breaks addEntry puts between entries: after 10 characters of old text the
    // heading starts at 14. In an empty list there are none to skip.
    const int start = before == 0 ? 0 : before + 4;
    const TColor color = OpCode < 0 ? clRed : (OpCode == 0 ? clBlack : clGreen);
    // Only the heading is coloured; the message below it keeps the normal colour.
    mImportErr->ColorRange(start, int(heading.size()), color, true);
    if (OpCode < 0) {
        if (!prLogVisible) btnDetailsClick(this);
        pblHasSrvError = true;
        TImportException(Msg, heading);
    }
}
