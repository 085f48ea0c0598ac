// One libcurl easy session with what every transfer of the client shares: the library set up once per process,
// no signals, an error buffer, and certificates always verified (peer and host name) against the system's
// authorities or a PEM file of authorities the settings name. The FTP and mail helpers (CommonUtilsNet) and the
// outside-service calls (HttpService) build on it; neither writes the login to a log.
//
// Only .cpp files include this header (it brings libcurl's).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <curl/curl.h>

class TCurlSession {
public:
    // CAFile: authorities to trust instead of the system's (PEM); empty for the system's. Raises when libcurl
    // cannot make a session.
    explicit TCurlSession(const QString &CAFile = QString());
    ~TCurlSession();
    TCurlSession(const TCurlSession &) = delete;
    TCurlSession &operator=(const TCurlSession &) = delete;

    CURL *Handle() const { return m_handle; }
    void SetUrl(const QByteArray &Url);
    // User name and password travel apart from the address (never inside it).
    void SetLogin(const QString &User, const QString &Password);
    // Appends Line to the list L; every list made this way is freed with the session.
    curl_slist *Append(curl_slist *&L, const QByteArray &Line);

    // Runs the transfer and answers libcurl's code; ErrorText explains a failure.
    CURLcode Run();
    QString ErrorText(CURLcode Code) const;
    // Runs the transfer; raises "What: <explanation>" when it fails.
    void Perform(const QString &What);

    // Lists for the callers' own use (header lines, mail recipients, FTP commands); freed with the session.
    curl_slist *List = nullptr;
    curl_slist *List2 = nullptr;

private:
    CURL *m_handle = nullptr;
    char m_error[CURL_ERROR_SIZE] = {};
    QByteArray m_url, m_user, m_password, m_caFile;
};
