/*
 * Wraps one libcurl easy handle: the constructor sets the common options, the setters add address
 * and login, and Run or Perform executes what is set. Options stay on the handle, so a later
 * transfer reuses them unless the caller changes them.
 */
#include "base/services/CurlSession.h"

#include "platform/rtl/RtlException.h"

#include <QtCore/QFile>

#include <mutex>

namespace {

void initCurl()
{
    // Sessions may start on several threads; call_once makes the others wait until the global
    // setup is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}   // namespace

TCurlSession::TCurlSession(const QString &CAFile)
{
    initCurl();
    m_handle = curl_easy_init();
    if (!m_handle) throw Exception(QStringLiteral("Мрежовата библиотека не може да бъде подготвена"));
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
    // Keeps libcurl from using signals for timeouts, which would disturb a multithreaded process.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!CAFile.isEmpty()) {
        m_caFile = QFile::encodeName(CAFile);
        curl_easy_setopt(m_handle, CURLOPT_CAINFO, m_caFile.constData());
    }
}

TCurlSession::~TCurlSession()
{
    if (m_handle) curl_easy_cleanup(m_handle);
    if (List) curl_slist_free_all(List);
    if (List2) curl_slist_free_all(List2);
    // The password's copy does not outlive the session.
    m_password.fill('\0');
}

void TCurlSession::SetUrl(const QByteArray &Url)
{
    m_url = Url;
    curl_easy_setopt(m_handle, CURLOPT_URL, m_url.constData());
}

void TCurlSession::SetLogin(const QString &User, const QString &Password)
{
    m_user = User.toUtf8();
    m_password = Password.toUtf8();
    curl_easy_setopt(m_handle, CURLOPT_USERNAME, m_user.constData());
    curl_easy_setopt(m_handle, CURLOPT_PASSWORD, m_password.constData());
}

curl_slist *TCurlSession::Append(curl_slist *&L, const QByteArray &Line)
{
    L = curl_slist_append(L, Line.constData());
    return L;
}

CURLcode TCurlSession::Run()
{
    // Emptied first, so that ErrorText cannot report an earlier transfer's message.
    m_error[0] = 0;
    return curl_easy_perform(m_handle);
}

QString TCurlSession::ErrorText(CURLcode Code) const
{
    // libcurl may fail without filling the buffer; the code's general text then stands in.
    const QString why = QString::fromUtf8(m_error).trimmed();
    return why.isEmpty() ? QString::fromUtf8(curl_easy_strerror(Code)) : why;
}

void TCurlSession::Perform(const QString &What)
{
    const CURLcode rc = Run();
    if (rc != CURLE_OK) throw Exception(QStringLiteral("%1: %2").arg(What, ErrorText(rc)));
}
