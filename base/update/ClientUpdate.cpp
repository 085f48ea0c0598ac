/*
 * Updates the program folder from an FTP folder, letting a file in only after its SHA-256 matches
 * a manifest whose own digest came with the update source. The calls build on each other: List
 * fills the listing, DownloadManifest checks it against the manifest, Download stages the files
 * one by one, VerifyAll hashes the staged copies again, and Install swaps them in. Each step reads
 * what the earlier ones left in the object and throws when it is missing. RestoreChangedFiles
 * undoes the swaps after a failure, and DiscardStaging drops the staged copies.
 */
#include "base/update/ClientUpdate.h"

#include "base/utils/CommonUtilsIni.h"
#include "base/utils/CommonUtilsNet.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

#include <curl/curl.h>
#include <minizip/zip.h>

#include <mutex>

namespace {

// Empty means the folder of the executable. TClientUpdate reads it once, in its constructor, so a
// later change does not move an update that already exists.
QString g_programFolder;

// Gives a folder the form the rest of the code needs, since file names are appended to it
// directly: "C:\App" becomes "C:/App/". An empty folder would become "/", the root, so
// SetUpdateProgramFolder keeps empty text away from here.
QString withSlash(QString Folder)
{
    Folder.replace(u'\\', u'/');
    if (!Folder.endsWith(u'/')) Folder += u'/';
    return Folder;
}

bool hasControlChars(const QString &S)
{
    for (QChar C : S)
        if (C.unicode() < 0x20 || C.unicode() == 0x7F) return true;
    return false;
}

// libcurl write callback that gathers the body in the QByteArray given as CURLOPT_WRITEDATA. It
// has to return the number of bytes taken; any other number makes libcurl abort the transfer.
size_t collect(char *Buf, size_t Size, size_t N, void *User)
{
    static_cast<QByteArray *>(User)->append(Buf, qsizetype(Size * N));
    return Size * N;
}

// The same contract for a QFile. A short write, such as on a full disk, returns 0, so libcurl ends
// the transfer with an error and perform throws.
size_t toFile(char *Buf, size_t Size, size_t N, void *User)
{
    auto *F = static_cast<QFile *>(User);
    return F->write(Buf, qint64(Size * N)) == qint64(Size * N) ? Size * N : 0;
}

// Must leave the user pointer alone: RemoteSize sets no CURLOPT_WRITEDATA, so the handle may still
// hold the address of an earlier call's local variable.
size_t discard(char *, size_t Size, size_t N, void *)
{
    return Size * N;
}

}   // namespace

QString UpdateManifestName()
{
    return QStringLiteral("CorvanUpdate.sha256");
}

QString UpdateProgramFolder()
{
    return g_programFolder.isEmpty() ? ExecutableDir() : g_programFolder;
}

void SetUpdateProgramFolder(const QString &Folder)
{
    g_programFolder = Folder.isEmpty() ? QString() : withSlash(Folder);
}

void CleanUpdateAddress(QString &Address, QString &Folder)
{
    auto replaceFirst = [](QString &S, const QString &What, const QString &By) {
        const qsizetype At = S.indexOf(What, 0, Qt::CaseSensitive);
        if (At >= 0) S.replace(At, What.size(), By);
    };
    replaceFirst(Folder, QStringLiteral("\\"), QStringLiteral("/"));
    replaceFirst(Address, QStringLiteral("\\"), QStringLiteral("/"));
    replaceFirst(Address, QStringLiteral("ftp://"), QString());
    replaceFirst(Address, QStringLiteral("FTP://"), QString());
    if (!Folder.startsWith(u'/')) Folder.prepend(u'/');
    // The host goes to the connection without a final "/"; the folder keeps its own.
    if (Address.endsWith(u'/')) Address.chop(1);
}

// Accepts a plain file name only, because names from the server are appended to the program and
// staging folders. "a.dll" passes; "../a.dll", "sub/a.dll", "C:a.dll" and names with a space at
// either end are refused. An update therefore cannot hold subfolders.
bool IsSafeUpdateName(const QString &Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String("..")) return false;
    if (Name.contains(u'/') || Name.contains(u'\\') || Name.contains(u':') || hasControlChars(Name)) return false;
    return Name.trimmed() == Name;
}

// Expects lines of 64 hex digits, a space, a second space or "*", and the name, as sha256sum
// prints them. One bad line rejects the whole text, while empty text gives an empty map. Digests
// are stored in lower case because they are compared byte by byte with the output of toHex.
QMap<QString, QByteArray> ParseUpdateManifest(const QByteArray &Text)
{
    static const QRegularExpression Line(QStringLiteral("^([0-9a-fA-F]{64}) [ *](.+)$"));
    QMap<QString, QByteArray> Entries;
    const QList<QByteArray> Lines = Text.split('\n');
    for (int i = 0; i < Lines.size(); ++i) {
        QByteArray Raw = Lines[i];
        if (Raw.endsWith('\r')) Raw.chop(1);
        // Blank lines are skipped but still counted, so the number in the error message is the
        // line's real position in the text.
        if (Raw.trimmed().isEmpty()) continue;
        const QRegularExpressionMatch M = Line.match(QString::fromUtf8(Raw));
        if (!M.hasMatch())
            throw Exception(QStringLiteral("Описанието на обновяването е повредено (ред %1).").arg(i + 1));
        const QString Name = M.captured(2);
        if (!IsSafeUpdateName(Name))
            throw Exception(
                QStringLiteral("Обновяването е отказано: името „%1“ излиза извън папката на програмата.").arg(Name));
        if (Entries.contains(Name))
            throw Exception(QStringLiteral("Описанието на обновяването съдържа „%1“ два пъти.").arg(Name));
        Entries.insert(Name, M.captured(1).toLower().toLatin1());
    }
    return Entries;
}

QByteArray Sha256Hex(const QByteArray &Bytes)
{
    return QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256).toHex();
}

// Returns an empty array when the file cannot be opened or read. That never equals a 64-digit
// manifest digest, so the callers treat a missing file as a mismatch.
QByteArray FileSha256Hex(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash H(QCryptographicHash::Sha256);
    if (!H.addData(&F)) return QByteArray();
    return H.result().toHex();
}

// ---- the FTP session ----------------------------------------------------------------------------------------

// One libcurl handle for the whole update, so the control connection is kept between the calls: passive, binary,
// TLS when the server offers it (certificates verified), the connect time-out of the source.
struct TClientUpdate::TFtp {
    CURL *h = nullptr;
    char err[CURL_ERROR_SIZE] = {};
    QByteArray base, user, password, caFile;
    QString server;
    TUpdateWorkEvent onWork;
    qint64 runningBefore = 0;

    // Checks the source and prepares the handle without connecting; the first perform opens the
    // connection. Options set here stay for every later call, and reset only puts back those that
    // single transfers change.
    TFtp(const TUpdateSource &S)
    {
        // The global libcurl set-up must run once per process, however many updates are created
        // and from whichever threads.
        static std::once_flag Once;
        std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        const QUrl Url(QStringLiteral("ftp://") + S.Address);
        // Only a host with an optional port may stand in the address: "host:2121" passes, while
        // "user@host" and "host/dir" are refused. The login and the folder come from their own
        // fields.
        if (!Url.isValid() || Url.host().isEmpty() || !Url.userInfo().isEmpty() || !Url.path().isEmpty() ||
            hasControlChars(S.Address))
            throw Exception(QStringLiteral("Невалиден адрес на сървъра за обновяване: „%1“").arg(S.Address));
        if (hasControlChars(S.Folder) || S.Folder.contains(QLatin1String("/../")) ||
            S.Folder.endsWith(QLatin1String("/..")))
            throw Exception(QStringLiteral("Невалидна папка на сървъра за обновяване: „%1“").arg(S.Folder));
        const int Port = Url.port(21);
        server = QStringLiteral("%1:%2").arg(Url.host()).arg(Port);
        QString Folder = S.Folder;
        // The final slash makes libcurl take the URL as a directory, which List needs, and lets
        // url append a file name directly.
        if (!Folder.endsWith(u'/')) Folder += u'/';
        QByteArray Path;
        const QStringList Parts = Folder.split(u'/');
        // Encoded part by part so that the separators survive: "/new version/" splits into "",
        // "new version" and "", and comes out as "/new%20version/".
        for (int i = 0; i < Parts.size(); ++i) {
            if (i) Path += '/';
            Path += QUrl::toPercentEncoding(Parts[i]);
        }
        QByteArray Host = QUrl::toAce(Url.host());
        if (Host.isEmpty()) Host = Url.host().toLatin1();
        // An IPv6 address needs square brackets in a URL, otherwise its colons would run into the
        // port.
        if (Url.host().contains(u':')) Host = '[' + Url.host().toLatin1() + ']';
        // The folder is taken from the root of the server ("ftp://host/%2F..." would be absolute; the servers the
        // update uses start their sessions at their root).
        base = "ftp://" + Host + ':' + QByteArray::number(Port) + Path;
        h = curl_easy_init();
        if (!h) throw Exception(QStringLiteral("Мрежовата библиотека не може да бъде подготвена"));
        user = S.User.toUtf8();
        password = S.Password.toUtf8();
        const TTransferSettings T = TransferSettings();
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, err);
        // Keeps libcurl from using signals for its time-outs, which is needed when transfers run
        // in a program with several threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        // At least 1, because libcurl reads 0 as its own default time-out and not as "no waiting".
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, S.ConnectTimeoutMs)));
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, T.StallTimeoutSec)));
        // Together with the next option this ends a transfer that stays under 1 byte per second
        // for StallTimeoutSec. The whole transfer has no time limit, so a large file on a slow
        // line can still finish.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(std::max(1, T.StallTimeoutSec)));
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!T.CAFile.isEmpty()) {
            caFile = QFile::encodeName(T.CAFile);
            curl_easy_setopt(h, CURLOPT_CAINFO, caFile.constData());
        }
    }
    ~TFtp()
    {
        if (h) curl_easy_cleanup(h);
    }

    // Clears what the previous call left on the shared handle. Without it a download after
    // RemoteSize would fetch no body, and one after List would still carry the names-only option.
    // The URL and the write callback are not touched, so each caller sets its own.
    void reset()
    {
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 0L);
        curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, nullptr);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    }
    void perform(const QString &What)
    {
        // Emptied first so that a failure without its own text falls back to curl_easy_strerror
        // and does not show the message of an earlier call.
        err[0] = 0;
        const CURLcode Rc = curl_easy_perform(h);
        if (Rc != CURLE_OK) {
            QString Why = QString::fromUtf8(err).trimmed();
            if (Why.isEmpty()) Why = QString::fromUtf8(curl_easy_strerror(Rc));
            throw Exception(QStringLiteral("%1 (%2): %3").arg(What, server, Why));
        }
    }
    // The name is encoded because characters such as "#" or "?" have a meaning in a URL: "a#1.dll"
    // is requested as "a%231.dll".
    QByteArray url(const QString &Name) const { return base + QUrl::toPercentEncoding(Name); }

    // Reports the bytes of the current file and of the whole update: with 1000 bytes fetched
    // before and 250 of this file, onWork gets 250 and 1250. Returning 0 lets the transfer go on;
    // another value could abort it.
    static int progress(void *User, curl_off_t, curl_off_t Now, curl_off_t, curl_off_t)
    {
        auto *Self = static_cast<TFtp *>(User);
        if (Self->onWork) Self->onWork(qint64(Now), Self->runningBefore + qint64(Now));
        return 0;
    }
};

// The digest is trimmed and lowered to match Sha256Hex. The staging folder lies inside the program
// folder, so Install can normally move files by a rename on the same volume. The archive name is
// fixed here, so all files replaced by this object go to one archive; a start at 14:35:07 gives a
// name ending in "_1407.zip".
TClientUpdate::TClientUpdate(const TUpdateSource &Source)
    : m_ftp(std::make_unique<TFtp>(Source)), m_dir(UpdateProgramFolder()),
      m_expectedManifest(Source.ManifestDigest.trimmed().toLower().toLatin1())
{
    m_staging = m_dir + QStringLiteral(".update-staging/");
    m_zipFile = m_dir + QStringLiteral("Backups/") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhss")) + QStringLiteral(".zip");
}

// Defined here because the unique_ptr needs the complete TFtp to delete it.
TClientUpdate::~TClientUpdate() = default;

QStringList TClientUpdate::List()
{
    TFtp &F = *m_ftp;
    F.reset();
    QByteArray Body;
    curl_easy_setopt(F.h, CURLOPT_URL, F.base.constData());
    curl_easy_setopt(F.h, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(F.h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(F.h, CURLOPT_WRITEDATA, &Body);
    F.perform(QStringLiteral("Папката за обновяване не може да бъде прочетена"));
    // Cleared only after the transfer succeeded, so a failed connection leaves the earlier listing
    // in place.
    m_listing.clear();
    for (QByteArray Line : Body.split('\n')) {
        if (Line.endsWith('\r')) Line.chop(1);
        if (Line.isEmpty()) continue;
        const QString Name = QString::fromUtf8(Line);
        if (Name == QLatin1String(".") || Name == QLatin1String("..")) continue;
        if (!IsSafeUpdateName(Name))
            throw Exception(
                QStringLiteral("Обновяването е отказано: името „%1“ излиза извън папката на програмата.").arg(Name));
        m_listing.append(Name);
    }
    return m_listing;
}

// Asks for the size without fetching the file. The result is -1 both when the request fails and
// when the server gives no size, so callers must not add it to a total unchecked.
qint64 TClientUpdate::RemoteSize(const QString &Name)
{
    TFtp &F = *m_ftp;
    F.reset();
    const QByteArray Url = F.url(Name);
    curl_easy_setopt(F.h, CURLOPT_URL, Url.constData());
    curl_easy_setopt(F.h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(F.h, CURLOPT_WRITEFUNCTION, discard);
    try {
        F.perform(QStringLiteral("Размерът на „%1“ не може да бъде прочетен").arg(Name));
    } catch (const std::exception &) {
        return -1;
    }
    curl_off_t Size = -1;
    curl_easy_getinfo(F.h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Size);
    return qint64(Size);
}

// Downloads one file into the staging folder without judging its content; the callers compare the
// digest. A failed transfer removes the partial file, and m_running grows only after a complete
// one.
void TClientUpdate::fetch(const QString &Name, const QString &Target, const TUpdateWorkEvent &OnWork)
{
    if (!QDir().mkpath(m_staging))
        throw Exception(QStringLiteral("Папката „%1“ не може да бъде създадена").arg(m_staging));
    TFtp &F = *m_ftp;
    F.reset();
    QFile Out(Target);
    if (!Out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(Target));
    const QByteArray Url = F.url(Name);
    curl_easy_setopt(F.h, CURLOPT_URL, Url.constData());
    curl_easy_setopt(F.h, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(F.h, CURLOPT_WRITEDATA, &Out);
    // libcurl calls the progress function only while CURLOPT_NOPROGRESS is 0.
    curl_easy_setopt(F.h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(F.h, CURLOPT_XFERINFOFUNCTION, &TFtp::progress);
    curl_easy_setopt(F.h, CURLOPT_XFERINFODATA, &F);
    F.onWork = OnWork;
    F.runningBefore = m_running;
    try {
        F.perform(QStringLiteral("Файлът „%1“ не може да бъде изтеглен").arg(Name));
    } catch (...) {
        // Dropped on both paths, since the handle outlives this call and the callback may refer to
        // objects of the caller.
        F.onWork = nullptr;
        Out.close();
        QFile::remove(Target);
        throw;
    }
    F.onWork = nullptr;
    m_running += Out.size();
    // QFile buffers its writes, so a full disk may show only when the last bytes are flushed.
    if (!Out.flush()) throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(Target));
    Out.close();
}

// Needs a listing from List. The manifest must match the digest from the source, and then the
// listing and the manifest must name the same files: an extra file on the server is refused just
// like a missing one.
void TClientUpdate::DownloadManifest(const TUpdateWorkEvent &OnWork)
{
    const QString Name = UpdateManifestName();
    if (!m_listing.contains(Name))
        throw Exception(QStringLiteral("Обновяването е отказано: в папката на сървъра няма описание „%1“.").arg(Name));
    if (m_expectedManifest.isEmpty())
        throw Exception(QStringLiteral("Обновяването е отказано: сървърът не е подал контролната сума на "
                                       "описанието на обновяването."));
    const QString Target = m_staging + Name;
    fetch(Name, Target, OnWork);
    QFile F(Target);
    if (!F.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде прочетен").arg(Target));
    // Read once, so the bytes that are hashed are the same bytes that are parsed.
    const QByteArray Text = F.readAll();
    if (Sha256Hex(Text) != m_expectedManifest)
        throw Exception(QStringLiteral("Обновяването е отказано: описанието „%1“ не съответства на контролната "
                                       "сума, подадена от сървъра.")
                            .arg(Name));
    m_manifest = ParseUpdateManifest(Text);
    m_manifest.remove(Name);   // a line for the manifest itself cannot hold its digest: it is not installed
    for (const QString &Listed : std::as_const(m_listing))
        if (Listed != Name && !m_manifest.contains(Listed))
            throw Exception(
                QStringLiteral("Обновяването е отказано: файлът „%1“ не е описан в обновяването.").arg(Listed));
    for (auto It = m_manifest.cbegin(); It != m_manifest.cend(); ++It)
        if (!m_listing.contains(It.key()))
            throw Exception(QStringLiteral("Обновяването е отказано: файлът „%1“ липсва на сървъра.").arg(It.key()));
    // Set last: if a first call throws anywhere above, Download and VerifyAll keep refusing.
    m_manifestChecked = true;
}

void TClientUpdate::Download(const QString &Name, const TUpdateWorkEvent &OnWork)
{
    // Lets a caller run through the whole result of List; the manifest was already fetched by
    // DownloadManifest and is not installed.
    if (Name == UpdateManifestName()) return;
    if (!m_manifestChecked) throw Exception(QStringLiteral("Описанието на обновяването не е проверено."));
    // The lookup must come first: value() gives an empty digest for an unknown name, which would
    // equal the empty result for an unreadable file.
    if (!m_manifest.contains(Name) || !IsSafeUpdateName(Name))
        throw Exception(QStringLiteral("Обновяването е отказано: файлът „%1“ не е описан в обновяването.").arg(Name));
    const QString Target = m_staging + Name;
    fetch(Name, Target, OnWork);
    if (FileSha256Hex(Target) != m_manifest.value(Name)) {
        QFile::remove(Target);
        throw Exception(
            QStringLiteral("Обновяването е отказано: файлът „%1“ не съответства на контролната си сума.").arg(Name));
    }
    if (!m_downloaded.contains(Name)) m_downloaded.append(Name);
}

// Call it after the last Download and before the first Install. Install moves the staged files
// away, and a file that is gone would fail here as a mismatch.
void TClientUpdate::VerifyAll() const
{
    if (!m_manifestChecked) throw Exception(QStringLiteral("Описанието на обновяването не е проверено."));
    for (auto It = m_manifest.cbegin(); It != m_manifest.cend(); ++It) {
        if (!m_downloaded.contains(It.key()))
            throw Exception(QStringLiteral("Обновяването е отказано: файлът „%1“ не е изтеглен.").arg(It.key()));
        // Checked again right before the install: nothing changed the staged copy meanwhile.
        if (FileSha256Hex(m_staging + It.key()) != It.value())
            throw Exception(
                QStringLiteral("Обновяването е отказано: файлът „%1“ не съответства на контролната си сума.")
                    .arg(It.key()));
    }
}

// Saves the present version of a file in the archive before Install replaces it. The file is read
// into memory as a whole.
void TClientUpdate::addToZip(const QString &Name, const QString &FileName)
{
    if (!QDir().mkpath(QFileInfo(m_zipFile).path()))
        throw Exception(QStringLiteral("Папката „%1“ не може да бъде създадена").arg(QFileInfo(m_zipFile).path()));
    QFile In(FileName);
    if (!In.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде прочетен").arg(FileName));
    const QByteArray Bytes = In.readAll();
    const QByteArray Path = QFile::encodeName(m_zipFile);
    // An archive of the same name (an update of the same hour and second) is added to, never overwritten.
    zipFile Zip =
        zipOpen64(Path.constData(), QFileInfo::exists(m_zipFile) ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!Zip) throw Exception(QStringLiteral("Архивът „%1“ не може да бъде записан").arg(m_zipFile));
    zip_fileinfo Info{};
    const QDateTime Modified = QFileInfo(FileName).lastModified();
    Info.tmz_date.tm_sec = uInt(Modified.time().second());
    Info.tmz_date.tm_min = uInt(Modified.time().minute());
    Info.tmz_date.tm_hour = uInt(Modified.time().hour());
    Info.tmz_date.tm_mday = uInt(Modified.date().day());
    // minizip counts months from 0, so March is passed as 2, while the year is passed in full.
    Info.tmz_date.tm_mon = uInt(Modified.date().month() - 1);
    Info.tmz_date.tm_year = uInt(Modified.date().year());
    const QByteArray Entry = Name.toUtf8();
    bool Ok = zipOpenNewFileInZip64(Zip, Entry.constData(), &Info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, Bytes.size() >= 0xffffffffLL ? 1 : 0) == ZIP_OK;
    if (Ok) Ok = zipWriteInFileInZip(Zip, Bytes.constData(), unsigned(Bytes.size())) == ZIP_OK;
    if (Ok) Ok = zipCloseFileInZip(Zip) == ZIP_OK;
    // Closed even after a failed step, so the archive handle is released before the exception
    // leaves.
    const bool Closed = zipClose(Zip, nullptr) == ZIP_OK;
    if (!Ok || !Closed) throw Exception(QStringLiteral("Архивът „%1“ не може да бъде записан").arg(m_zipFile));
}

// Swaps one staged file in: archive the present file, rename it to "_bak", move the new one into
// place. The rename matters on Windows, where a running program or loaded library can be renamed
// but not overwritten.
void TClientUpdate::Install(const QString &Name)
{
    if (!IsSafeUpdateName(Name) || !m_downloaded.contains(Name))
        throw Exception(QStringLiteral("Файлът „%1“ не е изтеглен и проверен.").arg(Name));
    const QString Target = m_dir + Name;
    const QString Backup = Target + QStringLiteral("_bak");
    const QString Staged = m_staging + Name;
    // QFile::rename does not replace an existing file, so an old "_bak" would block the rename
    // below. It goes even when the target is missing; otherwise RestoreChangedFiles would bring
    // back an outdated copy.
    if (QFileInfo::exists(Backup) && !QFile::remove(Backup))
        throw Exception(QStringLiteral("Старото копие „%1“ не може да бъде изтрито").arg(Backup));
    const bool Present = QFileInfo::exists(Target);
    QFileDevice::Permissions Mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (Present) {
        // The new file takes over the permissions of the old one, such as the execute bit; a file
        // that was not there before gets 0644.
        Mode = QFile::permissions(Target);
        addToZip(Name, Target);
        if (!QFile::rename(Target, Backup))
            throw Exception(QStringLiteral("Файлът „%1“ не може да бъде преименуван").arg(Target));
    }
    // Recorded between the two renames. A failure before this point leaves the present file where
    // it was, while a failure of the next rename leaves the target missing, and
    // RestoreChangedFiles must then know the name.
    m_changed.append(Name);
    if (!QFile::rename(Staged, Target))
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде поставен в папката на програмата").arg(Name));
    QFile::setPermissions(Target, Mode);
}

// Puts back the "_bak" copy of each file touched by Install. A file that is new in this update has
// no such copy, so it is just removed and the rename does nothing. The list is emptied at the end,
// so a second call changes nothing.
void TClientUpdate::RestoreChangedFiles()
{
    for (const QString &Name : std::as_const(m_changed)) {
        const QString Target = m_dir + Name;
        QFile::remove(Target);
        QFile::rename(Target + QStringLiteral("_bak"), Target);
    }
    m_changed.clear();
}

// Deletes the staging folder with everything in it, so call it only when no Install is to follow.
// fetch creates the folder again when needed; the "_bak" files and the archive stay.
void TClientUpdate::DiscardStaging()
{
    QDir(m_staging).removeRecursively();
}
