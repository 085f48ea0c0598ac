/*
 * Turns the configured server address, folder, login and digest into one curl FTP session, then
 * uses it to ask the file's size or to fetch the file. The constructor does the checking and
 * builds the folder URL once; RemoteSize and Download append the file name and run on the same
 * curl handle, so each has to set again the options the other changed. During a download curl
 * calls toFile for the data and progress for the running count, both working on a TSink on
 * Download's stack.
 */
#include "base/office/RemoteSupportDownload.h"

#include "base/services/CurlSession.h"
#include "base/utils/CommonUtilsNet.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <algorithm>
#include <cctype>

namespace {

QString g_folder;

// Covers CR and LF, which end a command line in FTP. Characters from 0x80 up pass, so Cyrillic
// names are accepted.
bool hasControlChars(const QString &S)
{
    return std::any_of(S.begin(), S.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

}   // namespace

QString RemoteSupportFolder()
{
    QString dir = g_folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Corvan/RemoteSupport");
    // The ending "/" lets a caller append a file name directly: "/tmp/x" becomes "/tmp/x/".
    if (!dir.endsWith(u'/')) dir += u'/';
    return dir;
}

void SetRemoteSupportFolder(const QString &Folder)
{
    g_folder = Folder;
}

QString CleanRemoteSupportAddress(const QString &Address)
{
    QString A = Address;
    const qsizetype slash = A.indexOf(u'\\');
    if (slash >= 0) A[slash] = u'/';
    const qsizetype lower = A.indexOf(QLatin1String("ftp://"));
    if (lower >= 0) A.remove(lower, 6);
    const qsizetype upper = A.indexOf(QLatin1String("FTP://"));
    if (upper >= 0) A.remove(upper, 6);
    return A;
}

// Both separators are refused on every platform, so a name appended to a folder cannot point into
// another one.
bool IsSafeRemoteSupportName(const QString &Name)
{
    return !Name.isEmpty() && Name != QLatin1String(".") && Name != QLatin1String("..") && !Name.contains(u'/') &&
        !Name.contains(u'\\') && !hasControlChars(Name);
}

bool IsSha256Hex(const QByteArray &Digest)
{
    // The cast matters: isxdigit is undefined for a negative char, which a byte above 127 may be.
    return Digest.size() == 64 &&
        std::all_of(Digest.begin(), Digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// A file of zero bytes still gives 64 digits; only a failed open or read gives the empty result.
QByteArray RemoteSupportFileDigest(const QString &FileName)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return QByteArray();
    return h.result().toHex();
}

// Defined here so that the header needs no curl types.
struct TRemoteSupportTransfer::TFtp {
    TCurlSession s;
    // Percent-encoded and ending with "/", so the encoded file name can follow at once.
    QByteArray folderUrl;
    QString server;
    explicit TFtp(const QString &CAFile) : s(CAFile) {}
};

// Each check raises before m_ftp is allocated, because the destructor does not run for an object
// whose constructor throws.
TRemoteSupportTransfer::TRemoteSupportTransfer(const TRemoteSupportSource &Source) : m_source(Source)
{
    // "host[:port][/folder]": the part after the first "/" is a folder before the configured one.
    QString hostPart = Source.Address.trimmed(), addressFolder;
    const qsizetype slash = hostPart.indexOf(u'/');
    if (slash >= 0) {
        addressFolder = hostPart.mid(slash + 1);
        hostPart = hostPart.left(slash);
    }
    const QUrl url(QStringLiteral("ftp://") + hostPart);
    // A login inside the address ("user@host") is refused, as the login comes from User and
    // Password. Control characters are sought in the untrimmed address, so a line break at its end
    // is refused although trimmed() would drop it.
    if (hostPart.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        hasControlChars(Source.Address))
        throw Exception(QStringLiteral("Невалиден адрес на сървъра за отдалечен достъп: „%1“").arg(Source.Address));
    QStringList parts;
    // The address's folder comes first: "host/pub" with the folder "tools\win" gives
    // "/pub/tools/win/". Empty parts are dropped, so leading and doubled slashes do not count.
    for (const QString &f : {addressFolder, Source.Folder})
        for (const QString &p : QString(f).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
            if (p == QLatin1String("..") || hasControlChars(p))
                throw Exception(QStringLiteral("Невалидна папка на сървъра за отдалечен достъп: „%1“").arg(f));
            parts << p;
        }
    if (!IsSafeRemoteSupportName(Source.FileName))
        throw Exception(QStringLiteral("Невалидно име на програмата за отдалечен достъп: „%1“").arg(Source.FileName));
    if (!IsSha256Hex(Source.Sha256.trimmed()))
        throw Exception(QStringLiteral("Настройките не дават контролната сума (SHA-256) на програмата за "
                                       "отдалечен достъп"));
    // Download compares this with toHex(), which gives lower-case digits.
    m_source.Sha256 = Source.Sha256.trimmed().toLower();
    const int port = url.port(21);
    QByteArray host = QUrl::toAce(url.host());
    if (host.isEmpty()) host = url.host().toLatin1();
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" becomes
    // "[::1]".
    if (url.host().contains(u':')) host = '[' + url.host().toLatin1() + ']';
    QByteArray path = "/";
    for (const QString &p : parts) path += QUrl::toPercentEncoding(p) + '/';
    m_ftp = new TFtp(TransferSettings().CAFile);
    m_ftp->server = QStringLiteral("%1:%2").arg(url.host()).arg(port);
    m_ftp->folderUrl = "ftp://" + host + ':' + QByteArray::number(port) + path;
    CURL *h = m_ftp->s.Handle();
    m_ftp->s.SetLogin(Source.User, Source.Password);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    // curl takes 0 as its own default timeout, hence at least 1.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, Source.ConnectTimeoutMs)));
    const long stall = long(std::max(1, TransferSettings().StallTimeoutSec));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
    // Less than one byte a second for the whole stall time ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stall);
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    // Changes to the whole folder in one step instead of one step for each part of the path.
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
}

// Stands here because TFtp is a complete type only in this file.
TRemoteSupportTransfer::~TRemoteSupportTransfer()
{
    delete m_ftp;
}

namespace {

// Leaves its last argument alone: after a Download that pointer may still name a sink that is
// gone.
size_t discard(char *, size_t size, size_t n, void *)
{
    return size * n;
}

struct TSink {
    QFile *out = nullptr;
    QCryptographicHash *hash = nullptr;
    const TRemoteSupportWork *onWork = nullptr;
    qint64 bytes = 0;
    // Tells the caller's stop from other failures, since curl reports both as an error code.
    bool stopped = false;
};

size_t toFile(char *data, size_t size, size_t n, void *user)
{
    auto *sink = static_cast<TSink *>(user);
    const qint64 len = qint64(size * n);
    // Any count other than the one received makes curl end the transfer with a write error.
    if (sink->out->write(data, len) != len) return 0;
    sink->hash->addData(QByteArrayView(data, len));
    sink->bytes += len;
    return size_t(len);
}

int progress(void *user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *sink = static_cast<TSink *>(user);
    // An empty OnWork is allowed and never stops. curl also calls this while nothing arrives, so a
    // count may repeat.
    if (*sink->onWork && !(*sink->onWork)(qint64(now))) {
        sink->stopped = true;
        return 1;
    }
    return 0;
}

}   // namespace

qint64 TRemoteSupportTransfer::RemoteSize()
{
    CURL *h = m_ftp->s.Handle();
    m_ftp->s.SetUrl(m_ftp->folderUrl + QUrl::toPercentEncoding(m_source.FileName));
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, discard);
    m_ftp->s.Perform(QStringLiteral("Размерът на „%1“ на сървъра %2 не може да бъде прочетен")
                         .arg(m_source.FileName, m_ftp->server));
    // Stays -1 when the server does not tell the size.
    curl_off_t size = -1;
    curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return qint64(size);
}

void TRemoteSupportTransfer::Download(const QString &Target, const TRemoteSupportWork &OnWork)
{
    const QString dir = QFileInfo(Target).absolutePath();
    if (!QDir().mkpath(dir)) throw Exception(QStringLiteral("Папката „%1“ не може да бъде създадена").arg(dir));
    // In the target's own folder, so the final rename stays on one file system.
    const QString part = Target + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(part));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TSink sink{&out, &hash, &OnWork};
    CURL *h = m_ftp->s.Handle();
    m_ftp->s.SetUrl(m_ftp->folderUrl + QUrl::toPercentEncoding(m_source.FileName));
    // Undoes the NOBODY of an earlier RemoteSize; otherwise no data would come.
    curl_easy_setopt(h, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
    const CURLcode rc = m_ftp->s.Run();
    // The sink ends with this call, so the callback using it is switched off first.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    // Writes are buffered, so a full disk may show only here, after curl has reported success.
    const bool written = out.flush();
    out.close();
    if (rc != CURLE_OK || !written) {
        QFile::remove(part);
        if (sink.stopped) throw EAbort(QStringLiteral("Изтеглянето на „%1“ е прекъснато").arg(m_source.FileName));
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде изтеглен от %2: %3")
                            .arg(m_source.FileName, m_ftp->server,
                                 written ? m_ftp->s.ErrorText(rc) : QStringLiteral("грешка при запис")));
    }
    if (hash.result().toHex() != m_source.Sha256) {
        QFile::remove(part);
        throw ERemoteSupportDigest(m_source.FileName);
    }
    // QFile::rename does not overwrite, so the old copy must go first. If it cannot be removed,
    // the rename fails and the old copy stays.
    QFile::remove(Target);
    if (!QFile::rename(part, Target)) {
        QFile::remove(part);
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(Target));
    }
}
