/*
 * Runs a TAppServer for a test and connects clients to it through the real client layer. The
 * constructor only makes the scratch folder and fills in the options. Start may first extend the
 * shared list of package server folders, then builds the server from those options; Stop destroys
 * it and puts the list back. A TTestClient takes the port, which is known only after Start.
 */
#include "testkit/TestServer.h"

#include "testkit/Application.h"
#include "testkit/TestFolder.h"

#include "platform/rtl/Hash.h"

#include "appserver/db/PackageData.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {
// The folder that takes the generated demo contragents out again, beside the contragents' server folder.
QString firstDemoFolder(const QStringList &dirs)
{
    for (const QString &d : dirs)
        if (QDir::cleanPath(d).endsWith(QLatin1String("nomenclatures/contragents/server"))) {
            // For ".../contragents/server" this gives ".../contragents/tests/firstdemo". An empty
            // result means that no such folder exists, and Start then leaves the list alone.
            const QString f = QDir::cleanPath(d + QStringLiteral("/../tests/firstdemo"));
            if (QDir(f).exists()) return f;
        }
    return QString();
}
}   // namespace

TTestAppServer::TTestAppServer(const QStringList &databases) : m_dir(MakeTestFolder(QStringLiteral("appserver")))
{
    EnsureCoreApplication();
    for (const QString &name : databases) m_options.Databases.append({name, DbPath(name)});
    m_options.Port = 0;
    m_options.LogPath = LogPath();
}

TTestAppServer::~TTestAppServer()
{
    // The folder list outlives this object, so it has to be put back here even when the test never
    // called Stop.
    Stop();
}

bool TTestAppServer::IsValid() const
{
    return m_dir->isValid();
}

void TTestAppServer::Start()
{
    // While the list is already extended, a second Start skips this, so m_dirsBefore keeps the
    // list from before the first change.
    if (!GeneratedDemoRows && !m_dirsChanged) {
        const QStringList dirs = PackageServerDirs();
        const QString firstDemo = firstDemoFolder(dirs);
        if (!firstDemo.isEmpty() && !dirs.contains(firstDemo)) {
            m_dirsBefore = dirs;
            m_dirsChanged = true;
            // The list has to be complete before the server is made, since the server creates its
            // databases from it.
            SetPackageServerDirs(dirs + QStringList{firstDemo});
        }
    }
    m_server = std::make_unique<TAppServer>(m_options);
    m_server->Start();
}

void TTestAppServer::Stop()
{
    // The server goes first, so the list does not change under a running one. Clearing the flag
    // afterwards lets Stop run again without effect.
    m_server.reset();
    if (m_dirsChanged) SetPackageServerDirs(m_dirsBefore);
    m_dirsChanged = false;
}

quint16 TTestAppServer::Port() const
{
    return m_server ? m_server->Port() : 0;
}

QString TTestAppServer::Folder() const
{
    return m_dir->path();
}

QString TTestAppServer::DbPath(const QString &name) const
{
    return m_dir->filePath(name + QStringLiteral(".db"));
}

QString TTestAppServer::LogPath() const
{
    return m_dir->filePath(QStringLiteral("server.log"));
}

QString TTestAppServer::LogText() const
{
    QFile log(LogPath());
    // A log that cannot be opened reads as empty text, so LogErrors then returns an empty list as
    // well.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QStringList TTestAppServer::LogErrors() const
{
    QStringList errors;
    for (const QString &line : LogText().split(u'\n'))
        if (line.contains(QLatin1String("ERROR"))) errors << line;
    return errors;
}

TTestClient::TTestClient(quint16 port)
{
    Conn.Port = port;
    Conn.CommunicationTimeout = 20;
    Conn.Open();
    // The proxy is built on the connection's DBXConnection, so Open comes before it.
    Proxy = std::make_unique<TrdmCorvanClient>(Conn.DBXConnection(), true);
    ProviderConn.SQLConnection = &Conn;
    Broker.SetConnection(&ProviderConn);
}

int TTestClient::LogIn(const QString &user, const QString &password, const QString &bg, const QString &company,
                       const QString &language)
{
    QString rights;
    Variant extra = VarArrayOf(
        {Variant(QStringLiteral("TESTPC")), Variant(QStringLiteral("tester")), Variant(QStringLiteral("1.0.0.0"))});
    Variant conf;
    // The rights and configuration the call fills in are dropped; callers get only the result
    // code.
    return Proxy->LogIn(user, MD5HexUtf8(password), bg, company, language, rights, extra, conf);
}

QString TTestClient::NewProvider()
{
    QString name;
    Proxy->CreateDynamicProvider(name, true);
    return name;
}

Variant TTestClient::Value(const QString &select)
{
    Variant v;
    Proxy->RequestValue(-1, select, QString(), Variant::Null(), v, false);
    return v;
}
