/*
 * Moves files over FTP and sends mail over SMTP through libcurl, and checks lists of mail
 * addresses without touching the network. A network call checks its arguments, builds a TCurl of
 * its own from a snapshot of the shared settings, adds login, URL and callbacks, and then runs
 * Perform. Helpers report trouble by throwing, and the public function catches it and turns it
 * into a result value. The settings behind the lock are the only state shared between calls.
 * Objects handed to libcurl by pointer, such as files, buffers and command lists, have to live
 * until Perform returns.
 */
#include "base/utils/CommonUtilsNet.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/services/CurlSession.h"
#include "base/services/ServiceSettings.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/CommonUtilsSystem.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/Forms.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

namespace {

// Guards g_settings, which is copied whole in both directions, so a reader gets one consistent set
// of values.
QMutex g_settingsLock;
TTransferSettings g_settings;

// One libcurl session with the FTP and mail settings (time-outs, authorities) on top of the shared ones.
class TCurl : public TCurlSession {
public:
    // Delegates so that a single snapshot supplies both the CAFile for the base class and the
    // time-outs, even if the settings change meanwhile.
    TCurl() : TCurl(TransferSettings()) {}

private:
    explicit TCurl(const TTransferSettings &S) : TCurlSession(S.CAFile)
    {
        // Values below 1 are raised to 1, because libcurl takes a zero time-out as its own default
        // or as no limit.
        curl_easy_setopt(Handle(), CURLOPT_CONNECTTIMEOUT, long(std::max(1, S.ConnectTimeoutSec)));
        curl_easy_setopt(Handle(), CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, S.StallTimeoutSec)));
        // Together with the next option this ends a transfer that stays below 1 byte per second
        // for StallTimeoutSec; a slow one that keeps moving has no total limit.
        curl_easy_setopt(Handle(), CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(Handle(), CURLOPT_LOW_SPEED_TIME, long(std::max(1, S.StallTimeoutSec)));
    }
};

// An FTP address taken apart and checked by FtpTarget; the functions below build URLs, commands
// and error texts from it.
struct TFtpTarget {
    QString Host;
    QString Dir;   // "" or ending in "/"
    bool RequireTls = false;
    int Port = 21;
};

// Finds the codes below 0x20 and 0x7F. CR and LF are among them, and either would end an FTP
// command or a mail header early.
bool HasControlChars(const QString &S)
{
    for (QChar C : S)
        if (C.unicode() < 0x20 || C.unicode() == 0x7F) return true;
    return false;
}

TFtpTarget FtpTarget(const QString &FtpAddress, int Port)
{
    TFtpTarget T;
    const QString Lower = FtpAddress.trimmed().toLower();
    T.RequireTls = Lower.startsWith(QLatin1String("ftps://")) || Lower.startsWith(QLatin1String("ftpes://"));
    T.Host = ExtractIPHostName(FtpAddress.trimmed());
    T.Dir = ExtractIPDir(FtpAddress.trimmed());
    // File names are appended directly to Dir: without the slash, "in" and "a.txt" would become
    // "ina.txt".
    if (!T.Dir.isEmpty() && !T.Dir.endsWith(u'/')) T.Dir += u'/';
    // Zero and negative ports select 21.
    T.Port = Port > 0 ? Port : 21;
    // An "@" in the host would make the URL parser take the text before it as a login.
    if (T.Host.isEmpty() || HasControlChars(T.Host) || T.Host.contains(u'@'))
        throw Exception(QStringLiteral("Невалиден адрес на FTP сървър: „%1“").arg(FtpAddress));
    // Dir also goes unencoded into DELE commands, where a line break would start another command.
    if (HasControlChars(T.Dir)) throw Exception(QStringLiteral("Невалидна папка на FTP сървъра: „%1“").arg(T.Dir));
    return T;
}

// Encodes each part between slashes by itself, so the slashes stay separators: "in/a b.txt"
// becomes "in/a%20b.txt".
QByteArray EncodePath(const QString &Path)
{
    QByteArray R;
    const QStringList Parts = Path.split(u'/');
    for (int i = 0; i < Parts.size(); ++i) {
        if (i) R += '/';
        R += QUrl::toPercentEncoding(Parts[i]);
    }
    return R;
}

// The scheme is "ftp" even when TLS is demanded, because TLS is negotiated on the ordinary control
// connection as SetupFtp asks. Path counts from the login folder.
QByteArray FtpUrl(const TFtpTarget &T, const QString &Path)
{
    QByteArray Host = QUrl::toAce(T.Host);
    // toAce returns nothing for a name it can't convert; the percent-encoded name is used then.
    if (Host.isEmpty()) Host = QUrl::toPercentEncoding(T.Host);
    return "ftp://" + Host + ':' + QByteArray::number(T.Port) + '/' + EncodePath(Path);
}

// The options common to all FTP sessions here; the caller adds the URL and whatever its own
// operation needs.
void SetupFtp(TCurl &C, const TFtpTarget &T, const QString &User, const QString &Password)
{
    C.SetLogin(User, Password);
    curl_easy_setopt(C.Handle(), CURLOPT_PROTOCOLS_STR, "ftp");
    // EPSV is tried first, and libcurl falls back to PASV when the server refuses it.
    curl_easy_setopt(C.Handle(), CURLOPT_FTP_USE_EPSV, 1L);
    // CURLUSESSL_ALL fails the session when TLS can't be had, while CURLUSESSL_TRY continues
    // without it.
    curl_easy_setopt(C.Handle(), CURLOPT_USE_SSL, long(T.RequireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(C.Handle(), CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
}

QString ServerText(const TFtpTarget &T)
{
    return QStringLiteral("%1:%2").arg(T.Host).arg(T.Port);
}

// A read error has to abort explicitly, since libcurl takes a return of 0 as the end of the file.
size_t ReadFromFile(char *Buf, size_t Size, size_t N, void *User)
{
    auto *F = static_cast<QFile *>(User);
    const qint64 R = F->read(Buf, qint64(Size * N));
    return R < 0 ? CURL_READFUNC_ABORT : size_t(R);
}

// Any count other than the one offered makes libcurl stop with a write error, so a short write, as
// on a full disk, fails the download.
size_t WriteToFile(char *Buf, size_t Size, size_t N, void *User)
{
    auto *F = static_cast<QSaveFile *>(User);
    return F->write(Buf, qint64(Size * N)) == qint64(Size * N) ? Size * N : 0;
}

// Replaces libcurl's default of writing to standard output; it reports everything as consumed,
// because a smaller count would fail the transfer.
size_t Discard(char *, size_t Size, size_t N, void *)
{
    return Size * N;
}

}   // namespace

// Affects sessions created afterwards; a running one keeps the snapshot it was built with.
void SetTransferSettings(const TTransferSettings &Settings)
{
    QMutexLocker L(&g_settingsLock);
    g_settings = Settings;
}

TTransferSettings TransferSettings()
{
    // The lock covers only the copy and is released before ServiceSettings is called, so no other
    // thread waits for that. The fallback CAFile goes into the copy and is not stored in
    // g_settings.
    TTransferSettings S;
    {
        QMutexLocker L(&g_settingsLock);
        S = g_settings;
    }
    // The program's own authorities ([Services] CAFile of the client ini, read at every call as for the other
    // services) unless a caller named others.
    if (S.CAFile.isEmpty()) S.CAFile = ServiceSettings().CAFile;
    return S;
}

// ---- FTP ----

int UploadFileOnFTP(const QString &FileName, const QString &FtpAddress, const QString &UserName,
                    const QString &Password, int Port, bool TempName)
{
    try {
        const TFtpTarget T = FtpTarget(FtpAddress, Port);
        QFile F(QString(FileName).replace(u'\\', u'/'));
        const QFileInfo Fi(F.fileName());
        if (!Fi.isFile() || !F.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Файлът „%1“ не може да бъде прочетен").arg(FileName));
        const QString Name = Fi.fileName();
        // completeBaseName cuts at the last dot: "a.b.xml" is stored as "a.b" first. For ".xml"
        // nothing remains, which is refused below.
        const QString StoreName = TempName ? Fi.completeBaseName() : Name;
        // Name is sent unencoded in RNTO, so control characters must be ruled out before.
        if (HasControlChars(Name) || StoreName.isEmpty())
            throw Exception(QStringLiteral("Името на файла „%1“ не може да се използва на FTP сървъра").arg(Name));
        TCurl C;
        SetupFtp(C, T, UserName, Password);
        C.SetUrl(FtpUrl(T, T.Dir + StoreName));
        curl_easy_setopt(C.Handle(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(C.Handle(), CURLOPT_READFUNCTION, ReadFromFile);
        curl_easy_setopt(C.Handle(), CURLOPT_READDATA, &F);
        // With the expected size known, libcurl reports an upload that stopped short as a failure.
        curl_easy_setopt(C.Handle(), CURLOPT_INFILESIZE_LARGE, curl_off_t(Fi.size()));
        // A file without an extension has the same name both ways and needs no rename.
        if (TempName && StoreName != Name) {
            // Run in the target folder once the file is stored.
            C.Append(C.List, "RNFR " + StoreName.toUtf8());
            // RNTO has to follow RNFR directly. Both take bare names without T.Dir, as the session
            // is in the target folder by then; a refusal of either makes Perform fail.
            C.Append(C.List, "RNTO " + Name.toUtf8());
            // Set after the list is filled, since libcurl is given the pointer to its head.
            curl_easy_setopt(C.Handle(), CURLOPT_POSTQUOTE, C.List);
        }
        C.Perform(QStringLiteral("Неуспешно качване на „%1“ на FTP сървъра %2").arg(Name, ServerText(T)));
        return 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("UploadFileOnFTP"));
        return -1;
    }
}

int DownloadFileFromFTP(const QString &RemoteName, const QString &LocalDir, const QString &FtpAddress,
                        const QString &UserName, const QString &Password, int Port, bool DeleteAfter)
{
    try {
        const TFtpTarget T = FtpTarget(FtpAddress, Port);
        const QString Dir = QString(LocalDir).replace(u'\\', u'/');
        if (!QDir().mkpath(Dir))
            throw Exception(QStringLiteral("Папката „%1“ не може да бъде създадена").arg(LocalDir));
        // Only the last part is used locally, so "sub/a.txt" is written as "a.txt" directly in
        // LocalDir.
        const QString LocalName = ExtractIPFileName(QString(RemoteName).replace(u'\\', u'/'));
        // ".." would name the parent of LocalDir. The whole RemoteName is checked for control
        // characters because it also goes into the DELE command.
        if (LocalName.isEmpty() || LocalName == QLatin1String("..") || HasControlChars(RemoteName))
            throw Exception(QStringLiteral("Невалидно име на файл на FTP сървъра: „%1“").arg(RemoteName));
        const QString Target = QDir(Dir).filePath(LocalName);
        {
            // The local file is replaced only by a complete copy.
            QSaveFile Out(Target);
            // QSaveFile writes to a temporary file, so an existing Target stays as it is until
            // commit.
            if (!Out.open(QIODevice::WriteOnly))
                throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(Target));
            TCurl C;
            SetupFtp(C, T, UserName, Password);
            C.SetUrl(FtpUrl(T, T.Dir + RemoteName));
            curl_easy_setopt(C.Handle(), CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(C.Handle(), CURLOPT_WRITEDATA, &Out);
            try {
                C.Perform(
                    QStringLiteral("Неуспешно изтегляне на „%1“ от FTP сървъра %2").arg(RemoteName, ServerText(T)));
            } catch (...) {
                // Drops the partial data; the rethrow carries the cause to the outer catch, which
                // logs it.
                Out.cancelWriting();
                throw;
            }
            // The rename to Target happens here, and commit also fails when an earlier write did.
            if (!Out.commit()) throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(Target));
        }
        if (!QFileInfo::exists(Target)) return -1;
        // Runs only after the local copy is committed, so the server keeps its file until the data
        // has arrived. A second session is used, the first having closed with the block above.
        if (DeleteAfter) {
            TCurl C;
            SetupFtp(C, T, UserName, Password);
            // An empty path together with CURLOPT_NOBODY gives a session that transfers nothing
            // and exists for its command.
            C.SetUrl(FtpUrl(T, QString()));
            curl_easy_setopt(C.Handle(), CURLOPT_NOBODY, 1L);
            curl_easy_setopt(C.Handle(), CURLOPT_WRITEFUNCTION, Discard);
            // Quote commands run right after the login, before any change of folder, so the path
            // must include T.Dir.
            C.Append(C.List, "DELE " + (T.Dir + RemoteName).toUtf8());
            curl_easy_setopt(C.Handle(), CURLOPT_QUOTE, C.List);
            C.Perform(QStringLiteral("Неуспешно изтриване на „%1“ от FTP сървъра %2").arg(RemoteName, ServerText(T)));
        }
        return 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("DownLoadFileFromFTP"));
        return -1;
    }
}

// Collects the answer in a QByteArray, which grows with each block libcurl delivers.
size_t AppendToBuffer(char *Buf, size_t Size, size_t N, void *User)
{
    static_cast<QByteArray *>(User)->append(Buf, qsizetype(Size * N));
    return Size * N;
}

bool ListFilesOnFTP(const QString &FtpAddress, const QString &UserName, const QString &Password, int Port,
                    QStringList &Names)
{
    // Cleared before anything can fail, so a failed call doesn't leave names from an earlier one.
    Names.clear();
    try {
        const TFtpTarget T = FtpTarget(FtpAddress, Port);
        TCurl C;
        SetupFtp(C, T, UserName, Password);
        // The URL ends in "/", which makes libcurl list a folder instead of fetching a file; an
        // empty Dir lists the login folder.
        C.SetUrl(FtpUrl(T, T.Dir));
        QByteArray Listing;
        curl_easy_setopt(C.Handle(), CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(C.Handle(), CURLOPT_WRITEFUNCTION, AppendToBuffer);
        curl_easy_setopt(C.Handle(), CURLOPT_WRITEDATA, &Listing);
        C.Perform(QStringLiteral("Неуспешно четене на папката на FTP сървъра %1").arg(ServerText(T)));
        // Lines may end in CRLF and servers may put the path before the name: "in/a.txt\r" gives
        // "a.txt". The empty piece after the last line break is skipped.
        for (const QByteArray &Line : Listing.split('\n')) {
            const QString Name = ExtractIPFileName(QString::fromUtf8(Line.trimmed()));
            if (!Name.isEmpty() && !HasControlChars(Name)) Names << Name;
        }
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("ListFilesOnFTP"));
        return false;
    }
}

int DeleteFileOnFTP(const QString &RemoteName, const QString &FtpAddress, const QString &UserName,
                    const QString &Password, int Port)
{
    try {
        const TFtpTarget T = FtpTarget(FtpAddress, Port);
        // With an empty name the command would address the folder itself.
        if (RemoteName.isEmpty() || HasControlChars(RemoteName))
            throw Exception(QStringLiteral("Невалидно име на файл на FTP сървъра: „%1“").arg(RemoteName));
        TCurl C;
        SetupFtp(C, T, UserName, Password);
        C.SetUrl(FtpUrl(T, QString()));
        curl_easy_setopt(C.Handle(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(C.Handle(), CURLOPT_WRITEFUNCTION, Discard);
        C.Append(C.List, "DELE " + (T.Dir + RemoteName).toUtf8());
        curl_easy_setopt(C.Handle(), CURLOPT_QUOTE, C.List);
        C.Perform(QStringLiteral("Неуспешно изтриване на „%1“ от FTP сървъра %2").arg(RemoteName, ServerText(T)));
        return 0;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("DeleteFileOnFTP"));
        return -1;
    }
}

bool TestFTPConnection(const QString &FtpAddress, const QString &UserName, const QString &Password, int Port,
                       QString *Why)
{
    try {
        const TFtpTarget T = FtpTarget(FtpAddress, Port);
        TCurl C;
        SetupFtp(C, T, UserName, Password);
        // Only connecting and logging in are tried; the folder part of the address is parsed but
        // not opened.
        C.SetUrl(FtpUrl(T, QString()));
        curl_easy_setopt(C.Handle(), CURLOPT_NOBODY, 1L);
        curl_easy_setopt(C.Handle(), CURLOPT_WRITEFUNCTION, Discard);
        C.Perform(QStringLiteral("Няма връзка с FTP сървъра %1").arg(ServerText(T)));
        return true;
    } catch (const std::exception &e) {
        // Why is written on failure only and keeps its former content on success. The cause goes
        // to the caller and not to the log.
        if (Why) *Why = ErrorMessageOf(e);
        return false;
    }
}

// ---- mail ----

namespace {

// Two spellings, compared without regard to case or outer blanks, select Windows-1251; any other
// name gives UTF-8.
QByteArray EncodeIn(const QString &S, const QString &CharSet)
{
    const QString C = CharSet.trimmed().toLower();
    if (C == QLatin1String("windows-1251") || C == QLatin1String("cp1251")) return StringToWin1251(S);
    return S.toUtf8();
}

// An empty text counts as ASCII, and control characters pass, so callers that care test for those
// separately.
bool IsAsciiText(const QString &S)
{
    for (QChar C : S)
        if (C.unicode() >= 0x80) return false;
    return true;
}

// A header text as encoded words when it is not plain ASCII; words hold whole characters.
QByteArray HeaderText(const QString &S, QChar Encoding, const QString &CharSet)
{
    if (IsAsciiText(S)) return S.toLatin1();
    QByteArray R;
    const QByteArray Cs = CharSet.toLatin1();
    // Any letter other than Q, in either case, selects base64.
    const bool Q = Encoding.toUpper() == u'Q';
    for (qsizetype At = 0; At < S.size();) {
        // Words take 16 UTF-16 units at a time, as an encoded word may have 75 characters at most.
        // In base64, 16 Cyrillic letters are 32 bytes of UTF-8, thus 44 characters, and 56 with
        // "=?UTF-8?B?" and "?=".
        qsizetype Len = std::min<qsizetype>(16, S.size() - At);
        // A piece ending in the first half of a surrogate pair takes one unit more, as each word
        // has to decode by itself.
        if (Len < S.size() - At && S.at(At + Len - 1).isHighSurrogate()) ++Len;
        const QByteArray Bytes = EncodeIn(S.mid(At, Len), CharSet);
        At += Len;
        // Folds the header between words; readers drop the white space between adjacent encoded
        // words.
        if (!R.isEmpty()) R += "\r\n ";
        if (Q) {
            QByteArray Enc;
            for (char Ch : Bytes) {
                const uchar U = uchar(Ch);
                // In Q encoding "_" stands for a blank, so a real underscore goes to the last
                // branch and becomes "=5F".
                if (U == ' ')
                    Enc += '_';
                else if (U < 0x80 && (isalnum(U) || U == '.' || U == ',' || U == '-' || U == '!'))
                    Enc += Ch;
                else
                    Enc += '=' + QByteArray::number(U, 16).toUpper().rightJustified(2, '0');
            }
            R += "=?" + Cs + "?Q?" + Enc + "?=";
        } else {
            R += "=?" + Cs + "?B?" + Bytes.toBase64() + "?=";
        }
    }
    return R;
}

// Base64 in lines of 76 characters, each closed by CRLF: 200 characters give lines of 76, 76 and
// 48. Empty input gives no line.
QByteArray Wrapped(const QByteArray &Base64)
{
    QByteArray R;
    for (qsizetype i = 0; i < Base64.size(); i += 76) R += Base64.mid(i, 76) + "\r\n";
    return R;
}

// Quoted-printable (RFC 2045): lines of at most 76 characters with soft breaks, "=" and every byte outside
// printable ASCII as "=XX", a blank before a line break encoded, so that no server refuses a long line and no
// byte is changed on the way. Text holds CRLF lines.
QByteArray QuotedPrintable(const QByteArray &Text)
{
    QByteArray R;
    R.reserve(Text.size() * 3 / 2);
    static const char Hex[] = "0123456789ABCDEF";
    const QList<QByteArray> Lines = Text.split('\n');
    for (qsizetype L = 0; L < Lines.size(); ++L) {
        QByteArray Line = Lines[L];
        if (Line.endsWith('\r')) Line.chop(1);
        if (L == Lines.size() - 1 && Line.isEmpty()) break;   // after the last line break
        int Col = 0;
        for (qsizetype i = 0; i < Line.size(); ++i) {
            const uchar C = uchar(Line[i]);
            // The last byte of a line is special twice. A blank there becomes "=20", and no "="
            // need follow it, so it may fill column 76: 76 letters stay on one line, while 77 are
            // split into 75 plus "=" and 2.
            const bool Last = i == Line.size() - 1;
            QByteArray Piece;
            if ((C >= 33 && C <= 126 && C != '=') || ((C == ' ' || C == '\t') && !Last))
                Piece = QByteArray(1, char(C));
            else
                Piece = QByteArray(1, '=') + Hex[C >> 4] + Hex[C & 15];
            // A soft break keeps every line within 76 characters, its "=" included.
            if (Col + Piece.size() > (Last ? 76 : 75)) {
                R += "=\r\n";
                Col = 0;
            }
            // A piece is added whole, so a soft break can't fall inside an "=XX".
            R += Piece;
            Col += int(Piece.size());
        }
        R += "\r\n";
    }
    return R;
}

// Brings all line ends to CRLF and guarantees one at the end, so that a boundary written after the
// text starts on its own line. An empty text becomes a single CRLF.
QByteArray CrLfLines(const QByteArray &Text)
{
    QByteArray R = Text;
    // The order matters: CRLF is reduced first so that it doesn't count as two breaks, then lone
    // CRs, and only then is each LF expanded. "a\r\nb\rc" becomes "a\r\nb\r\nc\r\n".
    R.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
    if (!R.endsWith("\r\n")) R += "\r\n";
    return R;
}

// The content type with its charset: the one it names, else CharSet.
QByteArray TextContentType(const QString &ContentType, QString &CharSet)
{
    QString Type = ContentType.trimmed().isEmpty() ? QStringLiteral("text/plain") : ContentType.trimmed();
    // A line break here would begin another header line.
    Type.remove(u'\r').remove(u'\n');
    static const QRegularExpression Re(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9_.:-]+)\"?"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto M = Re.match(Type);
    if (M.hasMatch()) {
        // Hands the named charset back, so the caller can encode the body in what the header
        // announces. "text/html" with UTF-8 instead takes the last line and becomes "text/html;
        // charset=UTF-8".
        CharSet = M.captured(1);
        return Type.toLatin1();
    }
    return (Type + QStringLiteral("; charset=") + CharSet).toLatin1();
}

// The finished message and the number of bytes already handed to libcurl; At runs from 0 to
// Data.size().
struct TUpload {
    QByteArray Data;
    qsizetype At = 0;
};

// Hands out the next block, limited by libcurl's buffer and by what is left; once At reaches the
// end it returns 0, which ends the upload.
size_t ReadMessage(char *Buf, size_t Size, size_t N, void *User)
{
    auto *U = static_cast<TUpload *>(User);
    const size_t Count = std::min(Size * N, size_t(U->Data.size() - U->At));
    memcpy(Buf, U->Data.constData() + U->At, Count);
    U->At += qsizetype(Count);
    return Count;
}

// Restores the cursor it found.
class TBusyCursor {
public:
    // The old cursor is read in the initializer, before the body changes it.
    TBusyCursor() : old(Screen()->Cursor()) { Screen()->SetCursor(crHourGlass); }
    ~TBusyCursor() { Screen()->SetCursor(old); }

private:
    TCursor old;
};

}   // namespace

bool SendMail(const QString &Host, const QString &UserName, const QString &Password, const QString &Subject,
              const QString &Body, const QStringList &Recipients, const QStringList &Attachments, uint16_t Port,
              const TInitializeISOEvent &OnInitializeISO, const QString &ContentType, bool UseTLS, QString *Error)
{
    // Declared outside the try block, so the hourglass lasts through error handling and is taken
    // back on every return.
    TBusyCursor Busy;
    if (Error) Error->clear();
    try {
        const QString H = Host.trimmed();
        // A "/" or "@" would change how the smtp URL built below is split into login, host and
        // path.
        if (H.isEmpty() || HasControlChars(H) || H.contains(u'/') || H.contains(u'@'))
            throw Exception(QStringLiteral("Невалиден адрес на пощенски сървър: „%1“").arg(Host));
        const QString From = UserName.trimmed();
        // The address is placed between "<" and ">" for the server and unencoded in the From
        // header.
        if (HasControlChars(From) || From.contains(u'<') || From.contains(u'>'))
            throw Exception(QStringLiteral("Невалиден адрес на подател: „%1“").arg(UserName));
        QStringList To;
        // Blank entries are skipped, but one bad address stops the whole mail. A comma is refused
        // since the To header joins the addresses with commas.
        for (const QString &R : Recipients) {
            const QString A = R.trimmed();
            if (A.isEmpty()) continue;
            if (HasControlChars(A) || A.contains(u'<') || A.contains(u'>') || A.contains(u','))
                throw Exception(QStringLiteral("Невалиден адрес на получател: „%1“").arg(R));
            To << A;
        }
        if (To.isEmpty()) throw Exception(QStringLiteral("Писмото няма получател"));

        // Defaults are set before the callback, so an absent callback, or one that changes
        // nothing, leaves base64 and UTF-8.
        QChar HeaderEncoding = u'B';
        QString CharSet = QStringLiteral("UTF-8");
        if (OnInitializeISO) OnInitializeISO(HeaderEncoding, CharSet);
        // "?" separates the fields of an encoded word, so a charset name must not contain it.
        if (CharSet.trimmed().isEmpty() || HasControlChars(CharSet) || CharSet.contains(u'?'))
            CharSet = QStringLiteral("UTF-8");

        // A copy, because TextContentType may replace it with the charset named in ContentType;
        // the subject keeps using CharSet.
        QString BodyCharSet = CharSet;
        const QByteArray TextType = TextContentType(ContentType, BodyCharSet);
        // Has to come after TextContentType has settled BodyCharSet. The text is encoded first,
        // then given CRLF line ends, which QuotedPrintable expects.
        const QByteArray BodyBytes = QuotedPrintable(CrLfLines(EncodeIn(Body, BodyCharSet)));

        // The complete mail is built in memory before any connection is opened, so an unreadable
        // attachment means nothing is sent.
        QByteArray Msg;
        Msg += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
        Msg += "From: " + From.toUtf8() + "\r\n";
        Msg += "To: " + To.join(QStringLiteral(", ")).toUtf8() + "\r\n";
        QString Subj = Subject;
        // Line breaks become blanks, as they would otherwise end the Subject header.
        Subj.replace(u'\r', u' ').replace(u'\n', u' ');
        Msg += "Subject: " + HeaderText(Subj, HeaderEncoding, CharSet) + "\r\n";
        Msg += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@corvan>\r\n";
        Msg += "MIME-Version: 1.0\r\n";
        Msg += "X-Mailer: Corvan Mail Agent\r\n";
        if (Attachments.isEmpty()) {
            Msg += "Content-Type: " + TextType + "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + BodyBytes;
        } else {
            // "=_" can't occur in quoted-printable or base64 output, so the boundary never matches
            // encoded content.
            const QByteArray Boundary = "=_corvan_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
            Msg += "Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"\r\n\r\n";
            Msg += "This is a multi-part message in MIME format.\r\n";
            Msg += "--" + Boundary + "\r\nContent-Type: " + TextType +
                "\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" + BodyBytes;
            for (const QString &A : Attachments) {
                QFile F(QString(A).replace(u'\\', u'/'));
                if (!QFileInfo(F.fileName()).isFile() || !F.open(QIODevice::ReadOnly))
                    throw Exception(QStringLiteral("Приложението „%1“ не може да бъде прочетено").arg(A));
                const QString Name = QFileInfo(F.fileName()).fileName();
                QByteArray NameParam;
                // The quoted form serves only plain ASCII names without quotes; others are written
                // as percent-encoded UTF-8 in the extended parameter form.
                if (IsAsciiText(Name) && !Name.contains(u'"') && !HasControlChars(Name))
                    NameParam = "filename=\"" + Name.toLatin1() + "\"";
                else
                    NameParam = "filename*=UTF-8''" + QUrl::toPercentEncoding(Name);
                Msg += "--" + Boundary + "\r\nContent-Type: application/octet-stream\r\n" +
                    "Content-Transfer-Encoding: base64\r\nContent-Disposition: attachment; " + NameParam + "\r\n\r\n" +
                    Wrapped(F.readAll().toBase64());
            }
            // The trailing "--" marks the end of the last part.
            Msg += "--" + Boundary + "--\r\n";
        }

        TCurl C;
        C.SetLogin(UserName, Password);
        QString HostPart = H;
        // A numeric IPv6 address needs brackets so that its colons aren't taken for the port
        // separator: "::1" becomes "[::1]".
        if (HostPart.contains(u':') && !HostPart.startsWith(u'[')) HostPart = u'[' + HostPart + u']';
        C.SetUrl("smtp://" + HostPart.toUtf8() + ':' + QByteArray::number(Port ? Port : 25));
        curl_easy_setopt(C.Handle(), CURLOPT_PROTOCOLS_STR, "smtp");
        curl_easy_setopt(C.Handle(), CURLOPT_USE_SSL, long(UseTLS ? CURLUSESSL_ALL : CURLUSESSL_TRY));
        const QByteArray MailFrom = "<" + From.toUtf8() + ">";
        curl_easy_setopt(C.Handle(), CURLOPT_MAIL_FROM, MailFrom.constData());
        // The list holds the envelope recipients, one RCPT command each; by default libcurl gives
        // up the mail when any of them is refused.
        for (const QString &A : To) C.Append(C.List, "<" + A.toUtf8() + ">");
        curl_easy_setopt(C.Handle(), CURLOPT_MAIL_RCPT, C.List);
        // ReadMessage advances this object through a pointer, so it has to outlive Perform.
        TUpload Up{Msg, 0};
        curl_easy_setopt(C.Handle(), CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(C.Handle(), CURLOPT_READFUNCTION, ReadMessage);
        curl_easy_setopt(C.Handle(), CURLOPT_READDATA, &Up);
        curl_easy_setopt(C.Handle(), CURLOPT_INFILESIZE_LARGE, curl_off_t(Msg.size()));
        const QString Where = QStringLiteral("Писмото не е изпратено през %1:%2").arg(H).arg(Port ? Port : 25);
        try {
            C.Perform(Where);
        } catch (const std::exception &e) {
            // The server's last answer code says more than the transport's text ("550": the recipient refused).
            long Code = 0;
            // Has to be read while the session still exists. SMTP refusals start at 400; with a
            // lower code, such as 0 when no server answered, the original exception goes on
            // unchanged.
            curl_easy_getinfo(C.Handle(), CURLINFO_RESPONSE_CODE, &Code);
            if (Code >= 400) throw Exception(ErrorMessageOf(e) + QStringLiteral(" (отговор на сървъра %1)").arg(Code));
            throw;
        }
        return true;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("CommonUtils - SendMail"));
        if (Error) *Error = ErrorMessageOf(e);
        return false;
    }
}

// Stops at the first bad item; a list that counts as having no items passes.
bool IsValidEmail(const QString &S)
{
    // Both separators are reduced to one, as the list helpers are given a single delimiter.
    const QString List = QString(S).replace(u',', u';');
    const int Count = GetItemsCountInList(List, QStringLiteral(";"));
    auto Allowed = [](const QString &Part) {
        for (QChar C : Part) {
            const char16_t U = C.unicode();
            if (!((U >= u'0' && U <= u'9') || (U >= u'A' && U <= u'Z') || (U >= u'a' && U <= u'z') || U == u'-' ||
                  U == u'.' || U == u'_'))
                return false;
        }
        return true;
    };
    for (int i = 0; i < Count; ++i) {
        const QString Item = GetItemAtPos(List, QStringLiteral(";"), i);
        // Rejects an item without "@" and one that starts with it. A second "@" lands in Domain,
        // where Allowed refuses it.
        const qsizetype At = Item.indexOf(u'@');
        if (At <= 0) return false;
        const QString Local = Item.left(At);
        const QString Domain = Item.mid(At + 1);
        if (Domain.size() + 1 < 5) return false;
        // Measured from the first dot to the end, so in "x.y.z" the part that counts is "y.z".
        const qsizetype Dot = Domain.indexOf(u'.');
        if (Dot < 0 || Domain.size() - Dot - 1 < 2) return false;
        if (!Allowed(Local) || !Allowed(Domain)) return false;
    }
    return true;
}
