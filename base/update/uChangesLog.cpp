/*
 * Shows the changes log in a dialog and, when Update is set before the window is shown, also runs
 * the client update in it. FormShow loads the text and starts a timer, whose tick calls
 * UpdateCorvan: list, download, verify, install. The update runs on the window's own thread and
 * pumps messages as it goes, so clicks are handled in the middle of it. Update is the shared flag:
 * clearing it is the request to stop, and the update clears it itself when it ends. Success then
 * decides whether closing the window restarts the client.
 */
#include "base/update/uChangesLog.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/update/ClientUpdate.h"
#include "base/update/RestartLogin.h"
#include "base/update/TransferProgress.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/ProcessUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/report/RtfText.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>

// btnOk has ModalResult=0 so that the click alone does not end the dialog: btnOkClick decides, as
// an update may be running. btnCancel gives up Esc, which KeyPreview brings to FormKeyDown
// instead.
CORVAN_DIALOG(TfChangesLog, "the main window's changes-log command and the update the login offers", R"~(
set self Caption="Какво ново" Width=640 Height=480 KeyPreview=true
object pUpdate: TAdvPanel in pBaseDialog Align=alBottom Height=112 Visible=false
object lblFileProgress: TLabel in pUpdate Left=10 Top=48 Width=600 Height=18
object lblTotalProgress: TLabel in pUpdate Left=10 Top=90 Width=600 Height=18
object cbNewOnly: TCheckBox in pnlDialogButtons Left=300 Top=8 Width=20 Height=20
object lblShowAll: TLabel in pnlDialogButtons Caption="Покажи всички" Left=322 Top=10 Width=120 Height=18
object acExportToFile: TAction in alBaseActions Caption="Експорт"
object btnFunctions: TButton in pnlDialogButtons Action=acExportToFile Left=102 Top=6 Width=88 Height=24
set btnOk Caption="&Затвори" Default=true ModalResult=0
set btnCancel Visible=false Cancel=false
set btnHelp Visible=false
on self.OnShow FormShow
on self.OnCloseQuery FormCloseQuery
on self.OnKeyDown FormKeyDown
on btnOk.OnClick btnOkClick
on lblShowAll.OnClick lblShowAllClick
on cbNewOnly.OnClick cbNewOnlyClick
on acExportToFile.OnExecute acExportToFileExecute
)~",
              {SCREEN_HANDLER(TfChangesLog, FormShow), SCREEN_HANDLER(TfChangesLog, FormCloseQuery),
               SCREEN_HANDLER(TfChangesLog, FormKeyDown), SCREEN_HANDLER(TfChangesLog, btnOkClick),
               SCREEN_HANDLER(TfChangesLog, lblShowAllClick), SCREEN_HANDLER(TfChangesLog, cbNewOnlyClick),
               SCREEN_HANDLER(TfChangesLog, acExportToFileExecute)});

namespace {
using base_helpers::messageText;

void openWithDesktop(const QString &Url)
{
    // Only web and mail addresses go to the desktop's opener, as one argument (never through a shell).
    const QUrl U(Url.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("http://") + Url : Url);
    const QString Scheme = U.scheme().toLower();
    if (!U.isValid() ||
        (Scheme != QLatin1String("http") && Scheme != QLatin1String("https") && Scheme != QLatin1String("mailto"))) {
        TELException(QStringLiteral("The link %1 is not opened: only web and mail addresses are").arg(Url),
                     QStringLiteral("TfChangesLog.mChangesLinkClick"));
        return;
    }
    // A true result only means that xdg-open was started; what it then does with the address is
    // not reported here.
    if (!QProcess::startDetached(QStringLiteral("xdg-open"), {U.toString(QUrl::FullyEncoded)}))
        TELException(QStringLiteral("The desktop's opener did not start for %1").arg(Url),
                     QStringLiteral("TfChangesLog.mChangesLinkClick"));
}
}   // namespace

// The base call comes first because the lines after it use the sheet, the panel and the labels,
// which are not created here. The rich edit, the progress bars and the timer are built by hand and
// owned by the window.
void TfChangesLog::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    // The program's own name, taken before an update renames its file to "<name>_bak": the restart starts the new
    // file of this name, which reads the settings of this name.
    FProgramName = ExecutableFileName();
    // Without a caller raising this flag the window stays a plain viewer: the timer still ticks
    // once, but starts nothing.
    Update = false;
    pblAddToadvActiveWinTab = false;
    tsBaseSheet->SetTabVisible(false);
    mChanges = new TRichEdit(this);
    mChanges->SetName(QStringLiteral("mChanges"));
    mChanges->SetParent(tsBaseSheet);
    mChanges->SetAlign(alClient);
    mChanges->SetReadOnly(true);
    mChanges->Font()->SetName(QStringLiteral("Segoe UI"));
    mChanges->AutoUrlDetect = true;
    mChanges->OnLinkClick = TEvent<void(TObject *, const QString &)>(this, &TfChangesLog::mChangesLinkClick);
    pbFileProgress = new TProgressBar(this);
    pbFileProgress->SetName(QStringLiteral("pbFileProgress"));
    pbFileProgress->SetParent(pUpdate);
    pbFileProgress->SetBounds(10, 26, 600, 20);
    pbTotalProgress = new TProgressBar(this);
    pbTotalProgress->SetName(QStringLiteral("pbTotalProgress"));
    pbTotalProgress->SetParent(pUpdate);
    pbTotalProgress->SetBounds(10, 68, 600, 20);
    tmrUpdate = new TTimer(this);
    tmrUpdate->SetName(QStringLiteral("tmrUpdate"));
    // Stays off until FormShow, so the update cannot begin before the window is being shown.
    tmrUpdate->SetEnabled(false);
    tmrUpdate->SetInterval(100);
    tmrUpdate->OnTimer = TNotifyEvent(this, &TfChangesLog::tmrUpdateTimer);
    lblShowAll->SetCursor(crHandPoint);
    pUpdate->SetColor(TColor(0x6B3A1F));
    lblFileProgress->Font()->SetColor(clWhite);
    lblTotalProgress->Font()->SetColor(clWhite);
    // Only a default: a caller may put its own handler here after construction, as
    // mChangesLinkClick goes through this member.
    OnOpenLink = openWithDesktop;
}

// Text is put into the markup unescaped, so a "<" or "&" in it is read as HTML.
QString TfChangesLog::StatusHtml(const QString &Text)
{
    return QStringLiteral("<P align=\"center\"><FONT color=\"#FFFFFF\"><B>") + Text + QStringLiteral("</B></FONT></P>");
}

void TfChangesLog::setStatus(const QString &Text)
{
    pUpdate->SetCaptionText(StatusHtml(Text));
}

// The update is left to the timer, not called here, so that this handler can return and the window
// can appear before the long work begins.
void TfChangesLog::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    LoadChanges();
    setStatus(messageText("str_Updater_Connectig", QStringLiteral("Свързване със сървъра за обновяване...")));
    tmrUpdate->SetEnabled(true);
}

// An empty conversion result counts as failure: the edit is emptied, the reason is logged and
// false is returned, so no older text stays on view.
bool TfChangesLog::LoadTextFromString(TRichEdit *Edit, const QByteArray &Text)
{
    QString Why;
    const QString Html = RtfToHtml(Text, &Why);
    if (Html.isEmpty()) {
        Edit->SetRichText(QString());
        TELException(QStringLiteral("The changes log's text could not be read: ") + Why,
                     QStringLiteral("TfChangesLog.LoadTextFromString"));
        return false;
    }
    Edit->SetRichText(Html);
    return true;
}

// Both the view and ChangesText are emptied first, so a missing connection, an answer of no rows
// or an exception leaves an empty log. Errors are only logged, and the window stays usable.
void TfChangesLog::LoadChanges()
{
    mChanges->SetText(QString());
    ChangesText.clear();
    if (!DM || !DM->GetServerMethods()) return;
    try {
        Variant Answer;
        // Despite the box's name, ticked means "Покажи всички": it asks with '0', and the unticked
        // box asks with '1' for the new changes only.
        const QString Table =
            cbNewOnly->Checked() ? QStringLiteral("fn_ChangesLog('0')") : QStringLiteral("fn_ChangesLog('1')");
        if (DM->GetServerMethods()->RequestValue(0, Table, QStringLiteral("Text"), Variant::Null(), Answer, false) >
            0) {
            // The value may come alone or as an array; of an array the first element is taken, at
            // its own lower bound, which need not be 0.
            const Variant Value = Answer.IsArray() && Answer.Count() > 0 ? Answer[Answer.LowBound()] : Answer;
            // RTF is read as bytes, so the text goes back to Windows-1251 before it is parsed.
            ChangesText = StringToWin1251(VarToStr(Value));
            LoadTextFromString(mChanges, ChangesText);
        }
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), QStringLiteral("TfChangesLog.LoadChanges"));
    }
}

void TfChangesLog::tmrUpdateTimer(TObject *)
{
    // Switched off before the update starts: UpdateCorvan pumps messages, and a timer still
    // running would tick again and enter it a second time.
    tmrUpdate->SetEnabled(false);
    if (Update) UpdateCorvan();
}

// Progress callback of the transfers. Downloading is false while the manifest is fetched, so that
// transfer moves no bar. Pumping messages here lets a click on the close button be handled in the
// middle of a file; the stop itself takes effect at the next check of Update.
void TfChangesLog::onWork(qint64 FileBytes, qint64 RunningBytes)
{
    if (!Downloading) return;
    if (pbFileProgress->Max() > 0) FWorkCount = RunningBytes;
    ShowTransferProgress(pbFileProgress, lblFileProgress, str_Updater_MB_Proggress, FFileName, FileBytes, RunningBytes);
    Application()->ProcessMessages();
}

// Works in stages, and only the install stage touches the program's files. A stop and an exception
// both end in RestoreChangedFiles, and every outcome goes on to DiscardStaging if Run was created.
// Success is true only after the whole course ran without either.
void TfChangesLog::UpdateCorvan()
{
    str_Updater_MB_Proggress = messageText("str_Updater_MB_Proggress", QStringLiteral("%s: %s MB (общо %s MB)"));
    pUpdate->SetVisible(true);
    Application()->ProcessMessages();
    cbNewOnly->SetChecked(false);
    Success = false;
    LastChanged.clear();
    LastZipFile.clear();
    LastError.clear();
    // Declared outside the try so that the handler and the cleanup can reach it; it is still null
    // if the exception came before or from its construction.
    std::unique_ptr<TClientUpdate> Run;
    const QString Completed = messageText("str_Updater_FilesCompleted", QStringLiteral(" файла изтеглени"));
    try {
        QString Address = FTPAddress, Folder = FTPFolder;
        CleanUpdateAddress(Address, Folder);
        FTPAddress = Address;
        FTPFolder = Folder;
        TUpdateSource Source;
        Source.Address = Address;
        Source.Folder = Folder;
        Source.User = FTPUser;
        Source.Password = FTPPass;
        Source.ManifestDigest = ManifestDigest;
        Source.ConnectTimeoutMs = ConnectTimeoutMs;
        Run = std::make_unique<TClientUpdate>(Source);
        pbTotalProgress->SetPosition(0);
        const QStringList Listing = Run->List();
        setStatus(messageText("str_Updater_DownloadingFilesPleaseWait",
                              QStringLiteral("Изтегляне на файловете, моля изчакайте...")));
        LastZipFile = Run->ZipFile();
        QStringList Files = Listing;
        // The manifest is not counted as a file: a listing of three files and the manifest gives
        // Total 3 and the label "0/3 файла изтеглени".
        Files.removeAll(UpdateManifestName());
        const int Total = int(Files.size());
        pbTotalProgress->SetMax(Total);
        pbTotalProgress->SetPosition(0);
        lblTotalProgress->SetCaption(QStringLiteral("0/") + QString::number(Total) + Completed);
        Application()->ProcessMessages();
        auto work = [this](qint64 FileBytes, qint64 RunningBytes) { onWork(FileBytes, RunningBytes); };
        // Every file is downloaded into the staging folder and checked before anything is replaced.
        if (!Files.isEmpty() || Listing.contains(UpdateManifestName())) Run->DownloadManifest(work);
        bool Stopped = false;
        for (int i = 0; i < Total && !Stopped; ++i) {
            // Update may have been cleared by a click handled during the previous file, so it is
            // looked at before each new one.
            if (!Update) {
                Stopped = true;
                break;
            }
            FLastWork = FWorkCount;
            const qint64 Size = Run->RemoteSize(Files[i]);
            // The bar takes an int: a file of 3221225472 bytes sets the maximum to 2147483647, and
            // a negative size sets it to 0, with which onWork leaves FWorkCount alone.
            pbFileProgress->SetMax(int(std::clamp<qint64>(Size, 0, INT_MAX)));
            pbFileProgress->SetPosition(0);
            FFileName = Files[i];
            Downloading = true;
            try {
                Run->Download(Files[i], work);
            } catch (...) {
                // Lowered before the exception goes on, so that messages pumped later cannot move
                // the bars for a transfer that has ended.
                Downloading = false;
                throw;
            }
            Downloading = false;
            if (OnFileDownloaded) OnFileDownloaded(Files[i]);
            pbTotalProgress->SetPosition(i + 1);
            lblTotalProgress->SetCaption(QString::number(i + 1) + QLatin1Char('/') + QString::number(Total) +
                                         Completed);
            Application()->ProcessMessages();
        }
        // Catches a stop during the last file: with Total 3 and the click at i = 2, the loop ends
        // by its count without looking at Update again, and the install would follow.
        if (!Stopped && !Update) Stopped = true;
        if (!Stopped && !Files.isEmpty()) {
            // Runs over the whole set before the first Install, so an exception from here reaches
            // the handler with no file replaced.
            Run->VerifyAll();
            for (const QString &Name : std::as_const(Files)) {
                if (!Update) {
                    Stopped = true;
                    break;
                }
                Run->Install(Name);
            }
        }
        // Reached from either loop. After a stop among the installs some files are already new,
        // and they are put back to keep the folder from mixing two versions.
        if (Stopped) {
            Run->RestoreChangedFiles();
        } else {
            MessageDlgEx(messageText("msg_OperSuccess", QStringLiteral("Операцията завърши успешно!")), mtInformation,
                         MsgButtons({mbOK}), 0);
            setStatus(messageText("msg_OperSuccess", QStringLiteral("Операцията завърши успешно!")));
            // FormCloseQuery reads this to restart the client. An empty file list skips both loops
            // and ends here too.
            Success = true;
            LastChanged = Run->Changed();
        }
    } catch (const std::exception &e) {
        LastError = base_helpers::errorText(e);
        TELException(LastError, QStringLiteral("TfChangesLog.UpdateCorvan"));
        MessageDlgEx(LastError, mtError, MsgButtons({mbOK}), 0);
        setStatus(messageText("msg_OperNotCompleted", QStringLiteral("Операцията не е завършена!")));
        if (Run) Run->RestoreChangedFiles();
    }
    Downloading = false;
    // The staging folder goes before Update is lowered, so closing still counts as interrupting
    // until the cleanup is done, unless a stop has already lowered the flag.
    if (Run) Run->DiscardStaging();
    Update = false;
}

bool TfChangesLog::askStop()
{
    // Anything but "Yes" lets the update go on.
    return MessageDlgEx(messageText("str_Updater_StopUpdate", QStringLiteral("Желаете ли да прекъснете обновяването?")),
                        mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

int TfChangesLog::CheckProccesses()
{
    // The leading "::" reaches the global function; the plain name would find this method, which
    // takes no argument.
    return ::CheckProccesses(ClientExecutable);
}

// Hands the current login to a new copy of the client through a file, whose path goes on the
// command line in place of the login data. Returns false, with this program still running, if the
// file cannot be written or the client does not start.
bool TfChangesLog::RestartClient()
{
    TRestartLogin Login;
    Login.UserName = LocalData.UserId;
    Login.Password = LocalData.LoginPass;
    Login.CompanyID = LocalData.CompanyID;
    Login.BGId = LocalData.BGId;
    Login.LanguageId = LocalData.LanguageID;
    QString File;
    try {
        File = WriteRestartLoginFile(Login, LoginFileFolder);
    } catch (const std::exception &e) {
        MessageDlgEx(base_helpers::errorText(e), mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    const QString Folder = UpdateProgramFolder();
    // Folder and name are joined without a separator, so the folder must end with one, as in
    // "/program/" + "CorvanClient".
    const QString Program = ClientExecutable.isEmpty() ? Folder + FProgramName : ClientExecutable;
    const QStringList Args{QStringLiteral("-k"), QStringLiteral("All"), LoginFileSwitch(), File};
    bool Started = false;
    try {
        // The new file at the program's own path; the running file became "<name>_bak" when it was replaced.
        Started = QFileInfo(Program).isFile() &&
            (OnStartClient ? OnStartClient(Program, Args, Folder) : QProcess::startDetached(Program, Args, Folder));
    } catch (...) {
        Started = false;
    }
    if (!Started) {
        // No client will read the login file now, so it is not left on the disk; after a good
        // start it stays for the new copy.
        QFile::remove(File);
        TELException(QStringLiteral("The updated client %1 did not start").arg(Program),
                     QStringLiteral("TfChangesLog.FormCloseQuery"));
        return false;
    }
    // Comes only after the new copy has started, so a failed start never leaves the user without a
    // client.
    Application()->Terminate();
    return true;
}

// Every close passes here. During an update the answer to the stop question decides; after a
// successful one the client is restarted; otherwise the window simply closes.
void TfChangesLog::FormCloseQuery(TObject *, bool &CanClose)
{
    if (Update) {
        CanClose = askStop();
        if (CanClose) Update = false;
        return;
    }
    // FRestarting lets a repeated close query pass without starting a second client.
    if (!Success || FRestarting) return;
    const int Others = CheckProccesses();
    if (Others > 0) {
        // A single copy is given as the word "едно", more as digits, such as "3".
        const QString Count = Others == 1 ? messageText("c1f", QStringLiteral("едно")) : QString::number(Others);
        QString Text = messageText("str_Updater_StopOtherClients",
                                   QStringLiteral("Стартирани са още %s копия на клиента. Те ще бъдат затворени. "
                                                  "Продължавате ли?"));
        Text.replace(QLatin1String("%s"), Count);
        // "No" leaves CanClose as it came, so it refuses only the restart: the other copies and
        // this one run on.
        if (MessageDlgEx(Text, mtError, MsgButtons({mbYes, mbNo}), 0) != mrYes) return;
        // The other copies run the replaced program (now the "_bak" file), which the new copy's "-k" does not
        // find: they are ended here.
        ::StopProcess(ClientExecutable);
    }
    // Raised before the call, as RestartClient can show a message and ask the application to end.
    // Its result is not used: a failed start does not hold the window open.
    FRestarting = true;
    RestartClient();
}

// Unlike closing the window during an update, a confirmed stop here only clears the flag; the
// window stays open while UpdateCorvan winds up, and a further click closes it.
void TfChangesLog::btnOkClick(TObject *)
{
    if (Update) {
        if (askStop()) Update = false;
        return;
    }
    Close();
}

void TfChangesLog::FormKeyDown(TObject *, Word &Key, TShiftState)
{
    if (Key == VK_ESCAPE) {
        // Esc is marked as used, so nothing else acts on it; Close then goes through
        // FormCloseQuery with its questions.
        Key = 0;
        Close();
    }
}

void TfChangesLog::lblShowAllClick(TObject *)
{
    cbNewOnly->SetChecked(!cbNewOnly->Checked());
}

void TfChangesLog::cbNewOnlyClick(TObject *)
{
    LoadChanges();
}

void TfChangesLog::mChangesLinkClick(TObject *, const QString &Url)
{
    if (OnOpenLink) OnOpenLink(Url);
}

void TfChangesLog::acExportToFileExecute(TObject *)
{
    TFileDialogRequest Request;
    Request.DefaultExt = QStringLiteral(".rtf");
    Request.Filter = QStringLiteral("Rich Text Format (*.rtf)|*.rtf");
    Request.FileName = QStringLiteral("CorvanChangesLog.rtf");
    Request.OverwritePrompt = true;
    if (!UIService()->SaveFileDialog(Request)) return;
    // QSaveFile writes to a temporary file and replaces the chosen one only at commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile Out(Request.FileName);
    const QString Html = mChanges->RichText();
    // Without rich text the plain text is exported, escaped first so that "<" and "&" are not
    // taken for markup.
    const QByteArray Rtf = HtmlToRtf(Html.isEmpty() ? mChanges->Text().toHtmlEscaped() : Html);
    if (!Out.open(QIODevice::WriteOnly) || Out.write(Rtf) != Rtf.size() || !Out.commit())
        MessageDlgEx(QStringLiteral("Файлът „%1“ не може да бъде записан.").arg(Request.FileName), mtError,
                     MsgButtons({mbOK}), 0);
}

// When set, it is called in place of ShowModal with the window already filled in, and its result
// becomes that of ShowClientUpdate. The window is freed afterwards, so the hook must not keep the
// pointer.
std::function<TModalResult(TfChangesLog *)> ClientUpdateWindowHook;

TModalResult ShowClientUpdate(TComponent *Owner, const TClientUpdateOffer &Offer)
{
    auto *Window = new TfChangesLog(Owner);
    Window->Construct();
    // Frees the window on every way out, an exception included, after the return value has been
    // worked out.
    struct Free {
        TfChangesLog *w;
        ~Free() { FreeComponentNow(w); }
    } FreeWindow{Window};
    // AfterConstruction sets this to false, so it is raised after construction, and before the
    // window is shown, as the timer reads it.
    Window->Update = true;
    Window->FTPAddress = Offer.Address;
    Window->FTPFolder = Offer.Folder;
    Window->FTPPass = Offer.Password;
    Window->FTPUser = Offer.User;
    Window->ManifestDigest = Offer.ManifestDigest;
    Window->BringToFront();
    if (ClientUpdateWindowHook) return ClientUpdateWindowHook(Window);
    return Window->ShowModal();
}
