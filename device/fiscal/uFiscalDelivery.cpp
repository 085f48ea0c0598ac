/*
 * Hands command lines to a fiscal printer's own program by dropping a text file in a folder, or by
 * uploading that file over FTP. Settings parsed from name=value lines choose the route, and
 * TCommandFileWriter::Write carries it out: wait until an earlier file of the same name is gone,
 * write the encoded bytes, rename or start a print program where the family asks for it, then
 * upload if configured. A file's disappearance is the sole sign that the reader took it, so both
 * the window and the windowless loop poll for existence. Failures end as -1 from Write.
 */
#include "device/fiscal/uFiscalDelivery.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/utils/CommonUtilsEncode.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/UIService.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

namespace {

// The first line with the name wins, whatever its case. The split is at the first '=', so
// "Password=ab==" gives "ab==" with its trailing signs intact. The value comes back untrimmed, and
// a missing name looks the same as a blank value.
QString valueOf(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

// An empty folder stays empty; adding a slash would turn it into the root directory.
QString withSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    return folder + QLatin1Char('/');
}

// Works without a data module too: the built-in text then stands in, and otherwise it is the
// default handed to the lookup.
QString text(const char *key)
{
    const QString k = QString::fromLatin1(key);
    return DM ? DM->GetMessageText(k, BuiltInText(k)) : BuiltInText(k);
}

QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

}   // namespace

// Fills just the fields of the chosen route; those of the other keep their defaults. Any Location
// other than "1", a missing one included, means the local folder.
TFileDropSettings TFileDropSettings::Read(const QStringList &Lines, const QString &DefaultDirectory)
{
    TFileDropSettings s;
    s.Location = valueOf(Lines, QStringLiteral("Location")).trimmed() == QLatin1String("1") ? 1 : 0;
    if (s.Location == 0) {
        const QString dir = valueOf(Lines, QStringLiteral("LocalDirectory")).trimmed();
        s.GrazeDirectory = withSeparator(dir.isEmpty() ? DefaultDirectory : dir);
    } else {
        s.FTPAddress = valueOf(Lines, QStringLiteral("Address")).trimmed();
        // User and password are stored encoded and are decoded without trimming, unlike the plain
        // values around them.
        s.User = StrDecode(valueOf(Lines, QStringLiteral("UserName")), c_FormatMIME64Ini);
        s.Password = StrDecode(valueOf(Lines, QStringLiteral("Password")), c_FormatMIME64Ini);
        bool ok = false;
        const int port = valueOf(Lines, QStringLiteral("Port")).trimmed().toInt(&ok);
        // A missing or non-numeric port falls back to 21, the standard FTP control port.
        s.Port = ok ? port : 21;
    }
    bool ok = false;
    const int bound = valueOf(Lines, QStringLiteral("ReaderWaitSeconds")).trimmed().toInt(&ok);
    // A missing, malformed or negative bound leaves the struct's default. Zero is accepted and
    // means no waiting: WaitForReader then times out at once if the file is there.
    if (ok && bound >= 0) s.ReaderWaitSeconds = bound;
    s.PrintProgram = valueOf(Lines, QStringLiteral("PrintProgram")).trimmed();
    // Split into separate arguments here because the program is started without a shell; a
    // double-quoted part with spaces stays one argument.
    s.PrintArguments = QProcess::splitCommand(valueOf(Lines, QStringLiteral("PrintArguments")));
    return s;
}

QString DefaultCommandFolder()
{
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::TempLocation));
}

QString DefaultZekaFolder()
{
    return withSeparator(QDir::homePath());
}

QString FiscalStagingFolder()
{
    return withSeparator(GetMyDocumentsInitialDir(c_CorvanMyDocumentsDir));
}

// Every line, the last included, ends in CR LF and is encoded as Windows-1251. An empty list gives
// an empty file.
QByteArray CommandFileBytes(const QStringList &Lines)
{
    QByteArray bytes;
    for (const QString &line : Lines) bytes += StringToWin1251(line) + QByteArrayLiteral("\r\n");
    return bytes;
}

// Negative Digits means no rounding.
QString FiscalNumberText(double Value, int Digits)
{
    const double v = Digits >= 0 ? RoundUp(Value, Digits) : Value;
    // Negative zero compares equal to 0, so it is replaced by plain 0.0 and cannot print with a
    // minus sign.
    return FloatToStr(v == 0 ? 0.0 : v);
}

// ---- the wait window ----

TfReaderWait::TfReaderWait(TComponent *AOwner, const QString &Path, TReaderWaitKind Kind, int BoundSeconds)
    : TForm(AOwner), m_path(Path), m_kind(Kind), m_boundMs(qMax(0, BoundSeconds) * 1000)
{
    SetName(QStringLiteral("fReaderWait"));
    SetCaption(QStringLiteral("Изчакване на фискалния принтер"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 460, 150);

    lblWhat = new TLabel(this);
    lblWhat->SetName(QStringLiteral("lblWhat"));
    lblWhat->SetParent(this);
    lblWhat->SetBounds(16, 16, 428, 40);
    lblWhat->SetWordWrap(true);
    lblWhat->SetCaption(QStringLiteral("Програмата на фискалния принтер още не е поела предишния файл %1.")
                            .arg(QFileInfo(Path).fileName()));

    lblElapsed = new TLabel(this);
    lblElapsed->SetName(QStringLiteral("lblElapsed"));
    lblElapsed->SetParent(this);
    lblElapsed->SetBounds(16, 64, 428, 20);

    btnCancel = new TButton(this);
    btnCancel->SetName(QStringLiteral("btnCancel"));
    btnCancel->SetParent(this);
    btnCancel->SetBounds(324, 104, 120, 28);
    btnCancel->SetCaption(QStringLiteral("Отказ"));
    btnCancel->SetCancel(true);
    btnCancel->OnClick = TNotifyEvent(this, &TfReaderWait::btnCancelClick);

    tmrPoll = new TTimer(this);
    tmrPoll->SetName(QStringLiteral("tmrPoll"));
    tmrPoll->SetInterval(kPollMs);
    tmrPoll->OnTimer = TNotifyEvent(this, &TfReaderWait::tmrPollTimer);
    refresh();
}

// Elapsed time is counted in polls rather than read from a clock, so delayed timer ticks make it
// lag behind real time. Dividing by 1000.0 keeps the tenths.
void TfReaderWait::refresh()
{
    lblElapsed->SetCaption(QStringLiteral("Изчакване: %1 сек.").arg(m_polls * kPollMs / 1000.0, 0, 'f', 1));
}

// One poll. The order matters: delete if due, then look for the file, then test the bound, so a
// file taken on the very last poll still counts as taken.
void TfReaderWait::Tick()
{
    // A tick arriving after the outcome is set must not overwrite it, for example turning a cancel
    // into a success.
    if (ModalResult() != mrNone) return;
    ++m_polls;
    // Tried again on each poll from the tenth on, so a file still held open by its reader goes
    // once it is released. This kind has no time bound.
    if (m_kind == TReaderWaitKind::DeleteAfterTen && m_polls >= 10) QFile::remove(m_path);
    if (!QFileInfo::exists(m_path)) {
        tmrPoll->SetEnabled(false);
        SetModalResult(mrOk);
        return;
    }
    if (m_kind == TReaderWaitKind::GiveUp && m_polls * kPollMs >= m_boundMs) {
        // The flag tells a timeout from a cancel in Result, which otherwise sees just a modal
        // result other than mrOk.
        m_timedOut = true;
        tmrPoll->SetEnabled(false);
        SetModalResult(mrAbort);
        return;
    }
    refresh();
}

// Valid once the window has closed. Closing it by any way other than mrOk or the timeout reads as
// cancelled.
TReaderWaitResult TfReaderWait::Result() const
{
    if (ModalResult() == mrOk) return TReaderWaitResult::Gone;
    return m_timedOut ? TReaderWaitResult::TimedOut : TReaderWaitResult::Cancelled;
}

void TfReaderWait::tmrPollTimer(TObject *)
{
    Tick();
}

void TfReaderWait::btnCancelClick(TObject *)
{
    tmrPoll->SetEnabled(false);
    SetModalResult(mrCancel);
}

// Blocks the caller until the file is gone, the bound passes or the user cancels. No window
// appears when the file is already absent or the bound is zero.
TReaderWaitResult WaitForReader(const QString &Path, TReaderWaitKind Kind, int BoundSeconds)
{
    if (!QFileInfo::exists(Path)) return TReaderWaitResult::Gone;
    if (Kind == TReaderWaitKind::GiveUp && BoundSeconds <= 0) return TReaderWaitResult::TimedOut;
    if (!UIService()) {
        // No screen: the same polls, without a way to cancel.
        for (int polls = 1;; ++polls) {
            QThread::msleep(TfReaderWait::kPollMs);
            if (Kind == TReaderWaitKind::DeleteAfterTen && polls >= 10) QFile::remove(Path);
            if (!QFileInfo::exists(Path)) return TReaderWaitResult::Gone;
            if (Kind == TReaderWaitKind::GiveUp && polls * TfReaderWait::kPollMs >= BoundSeconds * 1000)
                return TReaderWaitResult::TimedOut;
        }
    }
    // The form has no owner, so it must be freed here on both the normal and the exception path.
    auto *form = new TfReaderWait(nullptr, Path, Kind, BoundSeconds);
    form->Construct();
    TReaderWaitResult result = TReaderWaitResult::Cancelled;
    try {
        form->ShowModal();
        result = form->Result();
    } catch (...) {
        form->Free();
        throw;
    }
    form->Free();
    return result;
}

// ---- the writer ----

namespace {

// Waits for the reader to take Path; false (logged, and told to the user when the bound passed) when it did not.
bool awaitReader(const TCommandFileWriter &w, const QString &path, TReaderWaitKind kind)
{
    const TReaderWaitResult r = WaitForReader(path, kind, w.Settings.ReaderWaitSeconds);
    if (r == TReaderWaitResult::Gone) return true;
    const QString name = QFileInfo(path).fileName();
    if (r == TReaderWaitResult::Cancelled) {
        // A cancel is logged without a message box, since the user has just made that choice.
        TELException(
            QStringLiteral("Изчакването на файла %1 е прекъснато от потребителя; командата не е предадена.").arg(name),
            w.Procedure);
        return false;
    }
    const QString msg = QStringLiteral("Програмата на фискалния принтер не пое файла %1 за %2 сек.\r\n"
                                       "Проверете дали програмата работи и следи папката %3.")
                            .arg(name)
                            .arg(w.Settings.ReaderWaitSeconds)
                            .arg(QFileInfo(path).absolutePath());
    TELException(msg, w.Procedure);
    MessageDlg(msg, mtError, {mbOK}, 0);
    return false;
}

}   // namespace

// Returns 0 on success and -1 on failure. Name is a full path for the local route, but a bare file
// name for FTP, where the staging folder is put in front.
int TCommandFileWriter::Write(const QStringList &Lines, const QString &Name) const
{
    QString path = Name;
    try {
        if (Settings.Location == 1) path = FiscalStagingFolder() + Name;
        const QFileInfo info(path);
        if (info.fileName().isEmpty()) throw Exception(QStringLiteral("Липсва име на командния файл (%1)").arg(path));
        if (!QDir().mkpath(info.absolutePath()))
            throw Exception(QStringLiteral("Папката %1 не може да бъде създадена").arg(info.absolutePath()));

        // Families not named here overwrite an existing file without waiting. A receipt is waited
        // for differently from the other two: the old one is deleted after ten polls instead of
        // making the write fail.
        if (Family == TempName || Family == AccentCommand) {
            if (!awaitReader(*this, path, TReaderWaitKind::GiveUp)) return -1;
        } else if (Family == AccentReceipt) {
            if (!awaitReader(*this, path, TReaderWaitKind::DeleteAfterTen)) return -1;
        }

        {
            // The inner block closes the file before it is renamed, printed or uploaded; Windows
            // refuses to rename a file that is still open.
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw Exception(QStringLiteral("Файлът %1 не може да бъде записан: %2").arg(path, f.errorString()));
            const QByteArray bytes = CommandFileBytes(Lines);
            // Writes are buffered, so a full disk may show up only at the flush.
            if (f.write(bytes) != bytes.size() || !f.flush())
                throw Exception(QStringLiteral("Файлът %1 не може да бъде записан: %2").arg(path, f.errorString()));
        }

        if (Family == TempName) {
            // The final name is the temporary one less its last character: "bon.txt_" becomes
            // "bon.txt". The reader therefore meets the final name only with complete content.
            const QString final = path.left(path.size() - 1);
            // QFile::rename does not replace an existing file, so the previous command must be
            // gone first.
            if (!awaitReader(*this, final, TReaderWaitKind::GiveUp)) {
                // Left behind, the temporary file would make the next write of this name wait for
                // it.
                QFile::remove(path);
                return -1;
            }
            if (!QFile::rename(path, final))
                throw Exception(QStringLiteral("Файлът %1 не може да бъде преименуван на %2").arg(path, final));
            // The upload below must send the renamed file.
            path = final;
        }
        if (Family == AccentReceipt && Settings.Location == 0 && !Settings.PrintProgram.isEmpty()) {
            // The maker's print program, as configured: started without a shell, in the receipt's folder.
            if (!QProcess::startDetached(Settings.PrintProgram, Settings.PrintArguments,
                                         QFileInfo(path).absolutePath()))
                TELException(QStringLiteral("Програмата %1 не може да бъде стартирана").arg(Settings.PrintProgram),
                             Procedure);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), Procedure);
        return -1;
    }

    if (Settings.Location == 1) {
        if (UploadFileOnFTP(path, Settings.FTPAddress, Settings.User, Settings.Password, Settings.Port, true) != 0) {
            // The staged file goes: left there it would keep every later file of its name waiting for a reader.
            QFile::remove(path);
            MessageDlg(text("err_UploadBonFileToFtp") + QStringLiteral("\n\r") + text("inf_CallSystemAdministrator"),
                       mtError, {mbOK}, 0);
            return -1;
        }
        QFile::remove(path);
    }
    return 0;
}
