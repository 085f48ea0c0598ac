#include "base/office/uRemoteSupport.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/office/RemoteSupportDownload.h"
#include "base/update/TransferProgress.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

#include <algorithm>
#include <climits>

std::function<TModalResult(TfRemoteSupport *)> RemoteSupportWindowHook;

CORVAN_DIALOG(TfRemoteSupport, "the main window's remote-support command", R"~(
set self Caption="Отдалечен достъп" Width=460 Height=200
object pUpdate: TAdvPanel in tsBaseSheet Align=alTop Height=40
object lblProgress: TLabel in tsBaseSheet Left=10 Top=80 Width=420 Height=18
set btnOk Visible=false Default=false
set btnCancel Caption="&Отказ" Cancel=true ModalResult=2 Left=8
set btnHelp Visible=false
on self.OnShow FormShow
on self.OnCloseQuery FormCloseQuery
)~",
              {SCREEN_HANDLER(TfRemoteSupport, FormShow), SCREEN_HANDLER(TfRemoteSupport, FormCloseQuery)});

namespace {
using base_helpers::messageText;

bool startDetached(const QString &Program, const QStringList &Args, const QString &Folder)
{
    return QProcess::startDetached(Program, Args, Folder);
}
}   // namespace

void TfRemoteSupport::AfterConstruction()
{
    TfBaseDialog::AfterConstruction();
    pblAddToadvActiveWinTab = false;
    tsBaseSheet->SetTabVisible(false);
    pgFileProgress = new TProgressBar(this);
    pgFileProgress->SetName(QStringLiteral("pgFileProgress"));
    pgFileProgress->SetParent(tsBaseSheet);
    pgFileProgress->SetBounds(10, 52, 420, 22);
    pgFileProgress->SetMax(4);
    tmrStartDownload = new TTimer(this);
    tmrStartDownload->SetName(QStringLiteral("tmrStartDownload"));
    tmrStartDownload->SetEnabled(false);
    tmrStartDownload->SetInterval(500);
    tmrStartDownload->OnTimer = TNotifyEvent(this, &TfRemoteSupport::tmrStartDownloadTimer);
    pUpdate->SetColor(TColor(0x6B3A1F));
    setStatus(QStringLiteral("Проверка за по-нова версия"));
    lblProgress->SetCaption(QStringLiteral("Установява се връзка със сървара"));
    OnStartProgram = startDetached;
}

QString TfRemoteSupport::StatusHtml(const QString &Text)
{
    return QStringLiteral("<P align=\"center\"><FONT color=\"#FFFFFF\"><B>") + Text.toHtmlEscaped() +
        QStringLiteral("</B></FONT></P>");
}

void TfRemoteSupport::setStatus(const QString &Text)
{
    pUpdate->SetCaptionText(StatusHtml(Text));
}

QString TfRemoteSupport::LocalFile() const
{
    return RemoteSupportFolder() + FTPFile;
}

bool TfRemoteSupport::LoadSettings()
{
    FConfigured = false;
    try {
        Variant config;
        const int found = DM->GetServerMethods()->GetConfigOptions(config, QStringLiteral("RemoteSupport"));
        if (found == 1 && config.IsArray() && config.Elements().size() >= 4) {
            const TVariantArray &values = config.Elements();
            FTPAddress = CleanRemoteSupportAddress(VarToStr(values[0]));
            FTPUser = VarToStr(values[1]);
            FTPPass = VarToStr(values[2]);
            FTPSha256 = VarToStr(values[3]).trimmed().toLatin1();
        }
        FTPFile = DM->GetMessageText(QStringLiteral("c_QuillasetRemoteSupportFile"), QString()).trimmed();
        FTPFolder = DM->GetMessageText(QStringLiteral("c_QuillasetRemoteSupportFolder"), QString()).trimmed();
    } catch (const std::exception &e) {
        // The server's refusal (no right) is its own message.
        LastError = base_helpers::errorText(e);
        TELException(LastError, QStringLiteral("TfRemoteSupport.LoadSettings"));
        MessageDlgEx(LastError, mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    // Without a file name, a folder, an address or the digest to check the program against, nothing is fetched.
    if (FTPFile.isEmpty() || FTPFolder.isEmpty() || FTPAddress.trimmed().isEmpty() || !IsSha256Hex(FTPSha256) ||
        !IsSafeRemoteSupportName(FTPFile)) {
        LastError = messageText("err_QuillasetRemoteSupportNotConfigured",
                                QStringLiteral("Отдалеченият достъп не е настроен. Обърнете се към администратора "
                                               "на системата."));
        MessageDlgEx(LastError, mtError, MsgButtons({mbOK}), 0);
        return false;
    }
    FConfigured = true;
    return true;
}

void TfRemoteSupport::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    tmrStartDownload->SetEnabled(true);
}

void TfRemoteSupport::FormCloseQuery(TObject *, bool &CanClose)
{
    // A transfer under way is stopped first; the window closes when it has ended.
    if (Downloading) {
        FStopAsked = true;
        CanClose = false;
    }
}

void TfRemoteSupport::tmrStartDownloadTimer(TObject *)
{
    tmrStartDownload->SetEnabled(false);
    Download();
}

bool TfRemoteSupport::onWork(qint64 Bytes)
{
    if (Downloading && pgFileProgress->Max() > 0) {
        WorkCount = Bytes;
        ShowTransferProgress(pgFileProgress, lblProgress, str_Updater_MB_Proggress, FTPFile, WorkCount - LastWork,
                             FTPFileSize);
    }
    Application()->ProcessMessages();
    // The cancel button (and Esc) sets the modal result, which the modal loop reads only after this handler.
    if (ModalResult() != mrNone) FStopAsked = true;
    return !FStopAsked;
}

void TfRemoteSupport::Download()
{
    Transferred = Started = false;
    FStopAsked = false;
    if (!FConfigured) {
        setStatus(messageText("msg_OperNotCompleted", QStringLiteral("Операцията не е завършена!")));
        Close();
        return;
    }
    try {
        str_Updater_MB_Proggress = messageText("str_Updater_MB_Proggress", QStringLiteral("%s: %s MB (общо %s MB)"));
        pgFileProgress->SetMax(4);
        pgFileProgress->SetPosition(1);
        Application()->ProcessMessages();
        TRemoteSupportSource source{FTPAddress, FTPFolder, FTPUser, FTPPass, FTPFile, FTPSha256, ConnectTimeoutMs};
        TRemoteSupportTransfer transfer(source);
        pgFileProgress->SetPosition(2);
        FTPFileSize = transfer.RemoteSize();
        pgFileProgress->SetPosition(3);
        const QString local = LocalFile();
        pgFileProgress->SetPosition(4);
        Application()->ProcessMessages();
        // A kept copy is used as it is when it is the program the settings name.
        if (!QFileInfo::exists(local) || RemoteSupportFileDigest(local) != FTPSha256.toLower()) {
            pgFileProgress->SetPosition(0);
            pgFileProgress->SetMax(int(std::clamp<qint64>(FTPFileSize, 0, INT_MAX)));
            setStatus(messageText("str_Updater_DownloadingFilesPleaseWait",
                                  QStringLiteral("Изтегляне на файловете, моля изчакайте...")));
            QFile::remove(local);
            LastWork = WorkCount = 0;
            Downloading = true;
            try {
                transfer.Download(local, [this](qint64 Bytes) { return onWork(Bytes); });
            } catch (...) {
                Downloading = false;
                throw;
            }
            Downloading = false;
            Transferred = true;
        }
        if (QFileInfo::exists(local)) {
            const QString question =
                FillPercentS(messageText("que_RemoteSupportRun",
                                         QStringLiteral("Да се стартира ли програмата за отдалечен достъп "
                                                        "„%s“?")),
                             {FTPFile});
            if (MessageDlgEx(question, mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes) {
                QFile::setPermissions(local, QFile::permissions(local) | QFileDevice::ExeOwner);
                Started = OnStartProgram && OnStartProgram(local, {}, RemoteSupportFolder());
                if (!Started) throw Exception(QStringLiteral("Програмата „%1“ не може да бъде стартирана").arg(local));
            }
        }
    } catch (const EAbort &e) {
        LastError = e.Message();
        setStatus(messageText("msg_OperNotCompleted", QStringLiteral("Операцията не е завършена!")));
    } catch (const ERemoteSupportDigest &e) {
        LastError = FillPercentS(messageText("err_RemoteSupportDigest",
                                             QStringLiteral("Изтегленият файл „%s“ не съвпада с очаквания (SHA-256). "
                                                            "Той не е запазен и не е стартиран.")),
                                 {e.Message()});
        TELException(LastError, QStringLiteral("TfRemoteSupport.Download"));
        ShowMessage(LastError);
        setStatus(messageText("msg_OperNotCompleted", QStringLiteral("Операцията не е завършена!")));
    } catch (const std::exception &e) {
        LastError = base_helpers::errorText(e);
        TELException(LastError, QStringLiteral("TfRemoteSupport.Download"));
        ShowMessage(LastError);
        setStatus(messageText("msg_OperNotCompleted", QStringLiteral("Операцията не е завършена!")));
    }
    Close();
}

TModalResult ShowRemoteSupport(TComponent *Owner)
{
    auto *Window = new TfRemoteSupport(Owner);
    Window->Construct();
    struct Free {
        TfRemoteSupport *w;
        ~Free() { FreeComponentNow(w); }
    } FreeWindow{Window};
    // Without a usable configuration (or the right to read it) the message was shown: there is nothing to fetch.
    if (!Window->LoadSettings()) return mrCancel;
    Window->BringToFront();
    if (RemoteSupportWindowHook) return RemoteSupportWindowHook(Window);
    return Window->ShowModal();
}
