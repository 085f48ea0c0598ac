/*
 * Implements the data module's service interfaces on the real network, dataset, ini and
 * user-interface classes. TDMRemoteFactory makes the remote objects in order: the connection
 * first, then the broker on it, which also brings cdsUserSettings into being; client datasets can
 * be made only after that. The broker and the server proxy work on the one TSQLConnection held by
 * TDMSQLConnection, so closing it through any of them affects them all. Connection parameters are
 * kept as text and are checked and converted only when Open needs them. The login and shell
 * adapters let an assigned hook decide first, and otherwise use a default.
 */
#include "base/connection/DataModuleAdapters.h"

#include "platform/net/CallbackChannel.h"
#include "platform/data/ClientDataSet.h"
#include "base/utils/CommonUtilsIni.h"
#include "platform/net/ConnectionBroker.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/net/NetErrors.h"
#include "platform/ui/Forms.h"
#include "platform/net/SQLConnection.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UIService.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/connection/uServerMethods.h"
#include "base/connection/WaitWindow.h"
#include "base/connection/ConnectionSettingsDialog.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

namespace {

const QString kHostName = QStringLiteral("hostname");
const QString kPort = QStringLiteral("port");
const QString kConnectTimeout = QStringLiteral("connecttimeout");
const QString kCommunicationTimeout = QStringLiteral("communicationtimeout");
// The defaults are in seconds, while the configured texts are in milliseconds; DMTimeoutSeconds
// brings both to seconds.
constexpr double kDefaultConnectTimeout = 10.0;
constexpr double kDefaultCommunicationTimeout = 60.0;

// Blanks around the number are accepted, so " 8080 " gives 8080. Empty text, "0", "-1" and "65536"
// all raise, which also keeps the narrowing to 16 bits from changing the value.
quint16 portOf(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok);
    if (!ok || port == 0 || port > 65535) throw Exception(QStringLiteral("Invalid server port \"%1\"").arg(text));
    return quint16(port);
}

// Gives access to the connection's inner TSQLConnection, which the connection goes on owning.
// Another implementation of IDMConnection raises here instead of being used as the wrong type.
TSQLConnection &sqlOf(IDMConnection &connection)
{
    auto *c = dynamic_cast<TDMSQLConnection *>(&connection);
    if (!c) throw Exception(QStringLiteral("The data module's connection is not an SQL connection"));
    return c->SQLConnection();
}

// The proxy of one connection; owns it.
class TDMServer : public IDMServer {
public:
    // The DBX connection is taken once, at construction. If the SQL connection later holds a
    // different one, this object does not follow it and a new server object has to be made.
    TDMServer(TSQLConnection &sql, bool instanceOwner)
        : m_proxy(std::make_unique<TrdmCorvanClient>(sql.DBXConnection(), instanceOwner)), m_dbx(sql.DBXConnection())
    {}
    TrdmCorvanClient *Proxy() override { return m_proxy.get(); }
    QString GetSessionId() override { return m_proxy->GetSessionId(); }
    // The secret comes from the connection, not from a server method, so reading it does not go
    // through the proxy.
    QString CallbackSecret() override { return m_dbx->CallbackSecret(); }
    int CreateDynamicProvider(QString &ProviderName, bool isRemoteCDS) override
    {
        return m_proxy->CreateDynamicProvider(ProviderName, isRemoteCDS);
    }
    int RequestData(int FormID, int DSIndex, const QString &ProviderName, const Variant &FilterString,
                    const QString &OrderCls, const Variant &varParams, Variant &FieldDescr, int ReturnFldDescr) override
    {
        return m_proxy->RequestData(FormID, DSIndex, ProviderName, FilterString, OrderCls, varParams, FieldDescr,
                                    ReturnFldDescr);
    }
    int UpdateUserSettings(const Variant &Data, const QString &Users) override
    {
        return m_proxy->UpdateUserSettings(Data, Users);
    }

private:
    std::unique_ptr<TrdmCorvanClient> m_proxy;
    // Not owned; it has to stay alive as long as CallbackSecret may be called.
    TDBXConnection *m_dbx;
};

// cdsUserSettings as the shut-down reads it: the rows of its view, in view order, without moving its cursor.
class TDMUserSettings : public IDMUserSettings {
public:
    // The dataset belongs to its owner component and may go before this object, so both methods
    // test the pointer before use.
    TWeak<TIncClientDataSet> DataSet;

    bool HasUnappliedChanges() const override
    {
        TIncClientDataSet *ds = DataSet.get();
        // A positive change count is not enough: with an empty delta there are no records to send,
        // and the answer is false.
        return ds && ds->Active() && ds->ChangeCount() > 0 && !ds->DeltaPacket().Records.isEmpty();
    }
    // The two field positions are looked up once by name, then each displayed row is read by row
    // number. A missing or closed dataset gives an empty list.
    QList<QPair<Variant, QString>> Records() const override
    {
        QList<QPair<Variant, QString>> out;
        TIncClientDataSet *ds = DataSet.get();
        if (!ds || !ds->Active()) return out;
        const int id = ds->FieldByName(QStringLiteral("ID"))->Index();
        const int settings = ds->FieldByName(QStringLiteral("Settings"))->Index();
        for (int row = 0; row < ds->DisplayRecordCount(); ++row)
            out.append({ds->DisplayValue(row, id), VarToStr(ds->DisplayValue(row, settings))});
        return out;
    }
};

}   // namespace

// Converts a millisecond text to seconds. With fallback 10 and cap 5, "2500" gives 2.5, while
// "abc", an empty text, "0" and "-3" select the fallback, which is then cut to 5: the cap limits
// the fallback too.
double DMTimeoutSeconds(const QString &milliseconds, double fallback, double cap)
{
    bool ok = false;
    const double ms = milliseconds.trimmed().toDouble(&ok);
    const double seconds = ok && ms > 0 ? ms / 1000.0 : fallback;
    return seconds < cap ? seconds : cap;
}

// ---- TDMSQLConnection ------------------------------------------------------------------------------------------

TDMSQLConnection::TDMSQLConnection() : m_sql(std::make_unique<TSQLConnection>())
{
    m_sql->WaitObserver = std::make_shared<TDMWaitObserver>();
    // The handler is looked up when the event fires, so AfterConnect and AfterDisconnect can be
    // assigned or cleared at any time after construction.
    m_sql->AfterConnect = [this](TSQLConnection *) {
        if (AfterConnect) AfterConnect();
    };
    m_sql->AfterDisconnect = [this](TSQLConnection *) {
        if (AfterDisconnect) AfterDisconnect();
    };
}

TDMSQLConnection::~TDMSQLConnection()
{
    // Both lambdas capture this object. They are removed before m_sql is destroyed, so a
    // disconnect during its destruction cannot call back into an object already being torn down.
    m_sql->AfterConnect = nullptr;
    m_sql->AfterDisconnect = nullptr;
}

// Names are stored in lower case, so "HostName" and "hostname" are one parameter and match the
// constants Open looks up. A new value has no effect on a connection that is already open.
void TDMSQLConnection::SetParam(const QString &name, const QString &value)
{
    m_params.insert(name.toLower(), value);
}

QString TDMSQLConnection::Param(const QString &name) const
{
    return m_params.value(name.toLower());
}

// With a live link this does nothing, even if parameters have changed since. A connection that
// still counts as open but has lost its link is closed first and then opened anew with the current
// parameters.
void TDMSQLConnection::Open()
{
    if (m_sql->Connected()) {
        if (!m_sql->DBXConnection()->Lost()) return;
        m_sql->Close();
    }
    const QString host = m_params.value(kHostName).trimmed();
    // A missing address or bad port raises before any connection attempt; a lost connection has
    // already been closed by then.
    if (host.isEmpty()) throw Exception(QStringLiteral("No server address is set"));
    m_sql->HostName = host;
    m_sql->Port = portOf(m_params.value(kPort));
    m_sql->ConnectTimeout =
        DMTimeoutSeconds(m_params.value(kConnectTimeout), kDefaultConnectTimeout, kDMConnectTimeoutCap);
    m_sql->CommunicationTimeout = DMTimeoutSeconds(m_params.value(kCommunicationTimeout), kDefaultCommunicationTimeout,
                                                   kDMCommunicationTimeoutCap);
    // Copied at each real opening, so a ConnectWait assigned later counts from the next one.
    m_sql->ConnectWait = ConnectWait;
    m_sql->Open();
}

void TDMSQLConnection::Close()
{
    m_sql->Close();
}

bool TDMSQLConnection::Connected() const
{
    return m_sql->Connected();
}

// Connected can still be true after the link has broken, and this tells the two states apart. Once
// the connection is closed the answer is false, so a loss must be asked about before Close.
bool TDMSQLConnection::TransportLost() const
{
    return m_sql->Connected() && m_sql->DBXConnection()->Lost();
}

// Only an open connection is asked. The state of the link is not looked at here; TransportLost
// answers that.
bool TDMSQLConnection::LoggedIn() const
{
    return m_sql->Connected() && m_sql->DBXConnection()->LoggedIn();
}

void TDMSQLConnection::SetWaitSettings(const TNetWaitSettings &settings)
{
    m_sql->Wait = settings;
}

void TDMSQLConnection::SetWaitObserver(std::shared_ptr<INetWaitObserver> observer)
{
    m_sql->WaitObserver = std::move(observer);
}

// ---- TDMBroker -------------------------------------------------------------------------------------------------

TDMBroker::TDMBroker(TSQLConnection &sql)
    : m_providerConnection(std::make_unique<TDSProviderConnection>()), m_broker(std::make_unique<TConnectionBroker>())
{
    // Points at the module's SQL connection without owning it. The broker itself has no connection
    // until AttachProviderConnection is called.
    m_providerConnection->SQLConnection = &sql;
    m_providerConnection->ServerClassName = QStringLiteral("TrdmCorvan");
}

TDMBroker::~TDMBroker() = default;

void TDMBroker::AttachProviderConnection()
{
    m_broker->SetConnection(m_providerConnection.get());
}

// Only detaches: the SQL connection stays open, and datasets bound to the broker keep their
// binding for a later AttachProviderConnection.
void TDMBroker::ClearConnection()
{
    m_broker->SetConnection(nullptr);
}

bool TDMBroker::HasConnection() const
{
    return m_broker->Connection() != nullptr;
}

bool TDMBroker::Connected() const
{
    return m_broker->Connected();
}

// Closes the SQL connection that the server proxy uses as well. After ClearConnection there is
// nothing to reach through the broker, so the call does nothing.
void TDMBroker::Disconnect()
{
    if (TDSProviderConnection *c = m_broker->Connection())
        if (c->SQLConnection) c->SQLConnection->Close();
}

// ---- TDMCallbackManager ----------------------------------------------------------------------------------------

TDMCallbackManager::TDMCallbackManager(const TDMCallbackSettings &settings, TDMCallbackFactory factory)
    : m_manager(std::make_unique<TCallbackChannelManager>()), m_factory(std::move(factory))
{
    const QString protocol = settings.CommunicationProtocol.trimmed();
    // An empty protocol counts as TCP/IP, and case is ignored; any other name raises before a
    // setting is passed on.
    if (!protocol.isEmpty() && protocol.compare(QLatin1String("tcp/ip"), Qt::CaseInsensitive) != 0)
        throw Exception(
            QStringLiteral("Unsupported communication protocol \"%1\"").arg(settings.CommunicationProtocol));
    m_manager->ChannelName = settings.ChannelName;
    m_manager->DSHostname = settings.HostName;
    m_manager->DSPort = portOf(settings.Port);
    m_manager->ConnectionTimeout =
        DMTimeoutSeconds(settings.ConnectionTimeout, kDefaultConnectTimeout, kDMConnectTimeoutCap);
    m_manager->CommunicationTimeout =
        DMTimeoutSeconds(settings.CommunicationTimeout, kDefaultCommunicationTimeout, kDMCommunicationTimeoutCap);
}

TDMCallbackManager::~TDMCallbackManager() = default;

void TDMCallbackManager::SetManagerId(const QString &id)
{
    m_manager->ManagerId = id;
}

// Only remembered here and handed over by RegisterCallback, so it must be set before registering;
// a callback already registered keeps the secret it was given.
void TDMCallbackManager::SetSecret(const QString &secret)
{
    m_secret = secret;
}

void TDMCallbackManager::RegisterCallback(const QString &name)
{
    // Each registration asks the factory for a callback. An unset factory and one that returns
    // none end in the same exception.
    std::shared_ptr<TChannelCallback> callback = m_factory ? m_factory() : nullptr;
    if (!callback) throw Exception(QStringLiteral("No message callback to register"));
    m_manager->RegisterCallback(name, std::move(callback), m_secret);
}

// Only ENetError is held back; any other exception reaches the caller.
void TDMCallbackManager::UnregisterCallback(const QString &name)
{
    // The registration is dropped here first. When the channel connection is gone (the link was lost) the
    // server's side went with it, so a transport failure leaves nothing to undo and must not stop a reconnect.
    try {
        m_manager->UnregisterCallback(name);
    } catch (const ENetError &) {}
}

bool TDMCallbackManager::HasCallback(const QString &name) const
{
    return m_manager->IsRegistered(name);
}

// ---- TDMRemoteFactory ------------------------------------------------------------------------------------------

struct TDMRemoteFactory::Impl {
    TComponent *owner = nullptr;
    // Set by CreateBroker and used by CreateClientDataSet, which therefore needs the broker to be
    // alive still.
    TDMBroker *broker = nullptr;   // owned by the module
    TDMUserSettings userSettings;
};

TDMRemoteFactory::TDMRemoteFactory(TComponent *owner) : d(std::make_unique<Impl>())
{
    d->owner = owner;
    // The default callback discards its messages. Each callback manager takes a copy of
    // MakeCallback when it is made, so a replacement must be assigned before
    // CreateCallbackManager.
    MakeCallback = [] { return std::make_shared<TQueuedCallback>([](const QCborValue &) {}); };
}

TDMRemoteFactory::~TDMRemoteFactory() = default;

std::unique_ptr<IDMConnection> TDMRemoteFactory::CreateConnection()
{
    auto connection = std::make_unique<TDMSQLConnection>();
    connection->SetWaitSettings(WaitSettings);
    return connection;
}

// Also creates cdsUserSettings, owned by the module and bound to the new broker, and lets
// UserSettings read it. The dataset points into the broker, so it must be freed first.
std::unique_ptr<IDMBroker> TDMRemoteFactory::CreateBroker(IDMConnection &connection)
{
    auto broker = std::make_unique<TDMBroker>(sqlOf(connection));
    d->broker = broker.get();
    auto *cds = new TIncClientDataSet(d->owner);
    cds->SetName(QStringLiteral("cdsUserSettings"));
    cds->SetRemoteServer(&broker->Broker());
    d->userSettings.DataSet.reset(cds);
    return broker;
}

std::unique_ptr<IDMServer> TDMRemoteFactory::CreateServer(IDMConnection &connection, bool instanceOwner)
{
    return std::make_unique<TDMServer>(sqlOf(connection), instanceOwner);
}

std::unique_ptr<IDMCallbackManager> TDMRemoteFactory::CreateCallbackManager(const TDMCallbackSettings &settings)
{
    auto manager = std::make_unique<TDMCallbackManager>(settings, MakeCallback);
    // Set before the manager is handed out, so the wait settings are in place before the first
    // registration.
    manager->Manager().Wait = WaitSettings;
    return manager;
}

IDMUserSettings *TDMRemoteFactory::UserSettings()
{
    return &d->userSettings;
}

TIncClientDataSet *TDMRemoteFactory::CreateClientDataSet(const QString &name, const QString &providerName)
{
    if (!d->broker) throw Exception(QStringLiteral("The data module has no connection broker"));
    QString unique = name;
    // Finds a free component name within the owner: if "cdsItems" is taken, "cdsItems_2" is tried,
    // then "cdsItems_3". Without an owner the name is used as given.
    for (int n = 2; d->owner && d->owner->FindComponent(unique); ++n)
        unique = name + QLatin1Char('_') + QString::number(n);
    auto *ds = new TIncClientDataSet(d->owner);
    ds->SetRemoteServer(&d->broker->Broker());
    ds->SetName(unique);
    ds->SetProviderName(providerName);
    return ds;
}

void TDMRemoteFactory::OpenClientDataSet(TIncClientDataSet *ds)
{
    ds->Open();
}

// ---- TDMIniSettings --------------------------------------------------------------------------------------------

void TDMIniSettings::InitClientIni()
{
    InitCorvanIniSettings();
}

QStringList TDMIniSettings::ClientSection(const QString &section)
{
    TStringList list;
    GetSectionFromIni(CorvanClientINIFileName, section, list);
    return list.ToStringList();
}

QStringList TDMIniSettings::FileSection(const QString &fullPath, const QString &section)
{
    TStringList list;
    GetSectionFromIni(fullPath, section, list, true);
    return list.ToStringList();
}

int TDMIniSettings::AppSkin()
{
    return GetAppSkin();
}

// ---- TDMLoginHooks ---------------------------------------------------------------------------------------------

bool TDMLoginHooks::ManualServerLogin()
{
    // With no hook assigned the login counts as not done; the same holds for AutoServerLogin.
    return OnManualLogin ? OnManualLogin() : false;
}

bool TDMLoginHooks::AutoServerLogin()
{
    return OnAutoLogin ? OnAutoLogin() : false;
}

// ---- TDMPlatformShell ------------------------------------------------------------------------------------------

void TDMPlatformShell::LogError(const QString &procName, const QString &message)
{
    TELException(message, procName);   // constructing it writes the entry
}

void TDMPlatformShell::FixDecimalSeparator()
{
    // The run-time library's settings are never refreshed from the system, so this holds for the whole run.
    FormatSettings.DecimalSeparator = QLatin1Char('.');
}

int TDMPlatformShell::CommandLineArgCount()
{
    if (!QCoreApplication::instance()) return 0;
    // The first argument is the program itself, so a list of three gives 2.
    const int n = int(QCoreApplication::arguments().size()) - 1;
    return n > 0 ? n : 0;
}

QString TDMPlatformShell::ExeFolder()
{
    // Trailing slashes are cut so that callers can append "/name", but a lone "/" is kept because
    // it is the root.
    QString dir = ExecutableDir();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

QString TDMPlatformShell::SystemFolder()
{
    QString dir;
    if (!ReturnSystemDirectory(dir)) return QString();
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
    return dir;
}

QString TDMPlatformShell::WindowsProductName()
{
    return QSysInfo::prettyProductName();
}

int TDMPlatformShell::ButtonFaceColor()
{
    return clBtnFace;
}

QString TDMPlatformShell::NewSessionId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Looks the name up synchronously, so the calling thread waits for the answer. The first IPv4
// address wins; when the lookup fails or finds only IPv6 addresses, the host is returned as it was
// given.
QString TDMPlatformShell::ResolveHost(const QString &host)
{
    if (host.trimmed().isEmpty()) return host;
    const QHostInfo info = QHostInfo::fromName(host.trimmed());
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString();
    return host;
}

// Calls are not counted: a single call with false restores the default cursor, however many calls
// with true came before.
void TDMPlatformShell::SetHourglass(bool on)
{
    Screen()->SetCursor(on ? crHourGlass : crDefault);
}

void TDMPlatformShell::ProcessMessages()
{
    Application()->ProcessMessages();
}

void TDMPlatformShell::PostQuit(int exitCode)
{
    // An assigned hook replaces the whole shutdown below, including the setting of the exit code.
    if (OnQuitRequest) {
        OnQuitRequest(exitCode);
        return;
    }
    Application()->SetExitCode(exitCode);
    Application()->Terminate();
    // Queued, because an exit call made before the event loop runs has no effect; this way it is
    // carried out by the loop, after the current handler has returned.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

void TDMPlatformShell::HideSplash()
{
    // Only the active form is asked, and only if it offers ISplashIntf; otherwise nothing happens.
    if (TCustomForm *form = Screen()->ActiveForm())
        if (ISplashIntf *splash = Supports<ISplashIntf>(form)) splash->NotifySplash(0);
}

void TDMPlatformShell::ShowError(const QString &text)
{
    MessageDlg(text, mtError, mbOKOnly, 0);
}

bool TDMPlatformShell::AskErrorYesNo(const QString &text)
{
    // Closing the dialog without choosing Yes counts as no.
    return MessageDlg(text, mtError, mbYesNo, 0) == mrYes;
}

// An assigned hook takes precedence over the registered dialog opener. With neither, the call
// returns without showing anything.
void TDMPlatformShell::ShowConnectionSettings(bool english, const QStringList &loginTexts)
{
    if (OnConnectionSettings) {
        OnConnectionSettings(english, loginTexts);
        return;
    }
    // The settings dialog, limited to its connection page, owned by the application.
    if (const TConnectionSettingsOpener &open = ConnectionSettingsOpener()) {
        TConnectionSettingsRequest request;
        request.English = english;
        request.LoginTexts = loginTexts;
        open(request);
    }
}
