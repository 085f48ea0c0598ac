// The data module's services in the product: the seams of DataModuleServices.h implemented over the remote-call
// layer (SQL connection, connection broker, server-method proxy, callback channel), the data layer's client
// datasets, the client ini file, the error log, the UI service and the screen model's application object.
//
// TDMProductionServices owns one of each and is what a TDM made with its default constructor runs on. The parts
// that later work installs (the login, the client settings dialog, the pushed-message callback, the shell's quit
// request) are hooks on these objects.
#pragma once

#include "base/StemwerkExport.h"
#include "base/connection/DataModuleServices.h"
#include "platform/net/Heartbeat.h"

#include <QtCore/QHash>
#include <functional>
#include <memory>

class TChannelCallback;
class TCallbackChannelManager;
class TComponent;
class TConnectionBroker;
class TDSProviderConnection;
class TSQLConnection;

// Time-outs: the connection parameters hold milliseconds as text ("12000000"); the transport takes seconds.
// A value that is not a positive number gives the fallback; every value is held to at most cap seconds.
// ConnectTimeout bounds connecting; CommunicationTimeout bounds a call until the session has logged in (after the
// login a call waits as long as the server shows it is alive, and the busy window offers to stop waiting).
STEMWERK_API double DMTimeoutSeconds(const QString &milliseconds, double fallback, double cap);
inline constexpr double kDMConnectTimeoutCap = 15.0;         // seconds to reach the server
inline constexpr double kDMCommunicationTimeoutCap = 60.0;   // seconds a call may wait before the login

// dsConnection over a TSQLConnection. Parameters are kept as text and applied at every Open: HostName, Port
// (1..65535), ConnectTimeout and CommunicationTimeout (milliseconds). Open on a component that is open but
// whose transport was lost closes it first (running the after-disconnect handler) and opens it again. Long waits
// are shown by the busy window (TDMWaitObserver, WaitWindow.h) unless another observer is set.
class STEMWERK_API TDMSQLConnection : public IDMConnection {
public:
    TDMSQLConnection();
    ~TDMSQLConnection() override;
    void SetParam(const QString &name, const QString &value) override;
    QString Param(const QString &name) const override;
    void Open() override;
    void Close() override;
    bool Connected() const override;
    bool TransportLost() const override;
    bool LoggedIn() const override;
    TSQLConnection &SQLConnection() { return *m_sql; }
    // Heartbeat interval, dead time, busy delay, when stopping is offered.
    void SetWaitSettings(const TNetWaitSettings &settings);
    void SetWaitObserver(std::shared_ptr<INetWaitObserver> observer);

private:
    std::unique_ptr<TSQLConnection> m_sql;
    QHash<QString, QString> m_params;   // keys in lower case
};

// ConBroker and dsProviderConnection (server class "TrdmCorvan") over the SQL connection.
class STEMWERK_API TDMBroker : public IDMBroker {
public:
    explicit TDMBroker(TSQLConnection &sql);
    ~TDMBroker() override;
    void AttachProviderConnection() override;
    void ClearConnection() override;
    bool HasConnection() const override;
    bool Connected() const override;
    // Closes the SQL connection the broker points at (a broker without a connection has nothing to close).
    void Disconnect() override;
    TConnectionBroker &Broker() { return *m_broker; }

private:
    std::unique_ptr<TDSProviderConnection> m_providerConnection;
    std::unique_ptr<TConnectionBroker> m_broker;
};

// The pushed-message callback of a session: made anew for every registration.
using TDMCallbackFactory = std::function<std::shared_ptr<TChannelCallback>()>;

// dsCallbackManager over a TCallbackChannelManager; the text settings converted (time-outs to bounded seconds,
// the port to a number; only "tcp/ip" is spoken). Unregistering over a channel that was lost succeeds: the
// server's registration ended with the channel.
class STEMWERK_API TDMCallbackManager : public IDMCallbackManager {
public:
    TDMCallbackManager(const TDMCallbackSettings &settings, TDMCallbackFactory factory);
    ~TDMCallbackManager() override;
    void SetManagerId(const QString &id) override;
    void SetSecret(const QString &secret) override;
    void RegisterCallback(const QString &name) override;
    void UnregisterCallback(const QString &name) override;
    bool HasCallback(const QString &name) const override;
    TCallbackChannelManager &Manager() { return *m_manager; }

private:
    std::unique_ptr<TCallbackChannelManager> m_manager;
    TDMCallbackFactory m_factory;
    QString m_secret;
};

// The remote objects of the module: connection, broker, proxy adapter, callback manager, and the client
// datasets, which the owner (the module) owns. It makes cdsUserSettings (broker ConBroker) with the broker.
class STEMWERK_API TDMRemoteFactory : public IDMRemoteFactory {
public:
    explicit TDMRemoteFactory(TComponent *owner);
    ~TDMRemoteFactory() override;
    std::unique_ptr<IDMConnection> CreateConnection() override;
    std::unique_ptr<IDMBroker> CreateBroker(IDMConnection &connection) override;
    std::unique_ptr<IDMServer> CreateServer(IDMConnection &connection, bool instanceOwner) override;
    std::unique_ptr<IDMCallbackManager> CreateCallbackManager(const TDMCallbackSettings &settings) override;
    IDMUserSettings *UserSettings() override;
    // Named "cds" + the provider name; when the module already holds a component of that name (the server counts
    // its providers per session, so names come again after a reconnect) the first free "_2", "_3", ... is added.
    TIncClientDataSet *CreateClientDataSet(const QString &name, const QString &providerName) override;
    void OpenClientDataSet(TIncClientDataSet *ds) override;

    // The callback registered on every connect; by default one that takes each pushed message and drops it.
    TDMCallbackFactory MakeCallback;
    // The wait settings of the connections and callback channels made from now on.
    TNetWaitSettings WaitSettings;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The client ini file (InitCorvanIniSettings, GetSectionFromIni, GetAppSkin).
class STEMWERK_API TDMIniSettings : public IDMSettings {
public:
    void InitClientIni() override;
    QStringList ClientSection(const QString &section) override;
    QStringList FileSection(const QString &fullPath, const QString &section) override;
    int AppSkin() override;
};

// The login, installed by the login code. Without a hook the login is refused (the program then ends).
class STEMWERK_API TDMLoginHooks : public IDMLogin {
public:
    bool ManualServerLogin() override;
    bool AutoServerLogin() override;
    std::function<bool()> OnManualLogin;
    std::function<bool()> OnAutoLogin;
};

// The platform around the module: error log (TELException), run-time format settings, the program's folders,
// the screen model (cursor, active form, message loop), the UI service's message boxes.
class STEMWERK_API TDMPlatformShell : public IDMShell {
public:
    void LogError(const QString &procName, const QString &message) override;
    void FixDecimalSeparator() override;
    int CommandLineArgCount() override;   // arguments after the program name
    QString ExeFolder() override;
    QString SystemFolder() override;
    QString WindowsProductName() override;
    int ButtonFaceColor() override;
    QString NewSessionId() override;
    QString ResolveHost(const QString &host) override;
    void SetHourglass(bool on) override;
    void ProcessMessages() override;
    // The quit request: OnQuitRequest when set; otherwise the application object is terminated with the exit
    // code and, when a Qt event loop runs or starts later, that loop is told to exit with it.
    void PostQuit(int exitCode) override;
    void HideSplash() override;
    void ShowError(const QString &text) override;
    bool AskErrorYesNo(const QString &text) override;
    // Runs OnConnectionSettings when set, else the client settings dialog limited to its connection page
    // (ConnectionSettingsDialog.h); nothing without either.
    void ShowConnectionSettings(bool english, const QStringList &loginTexts) override;

    std::function<void(int exitCode)> OnQuitRequest;
    std::function<void(bool english, const QStringList &loginTexts)> OnConnectionSettings;
};

// All of the above for one module.
class STEMWERK_API TDMProductionServices {
public:
    explicit TDMProductionServices(TComponent *owner) : Remote(owner) {}
    TDMServices Services() { return TDMServices{&Shell, &Settings, &Login, &Remote}; }
    TDMPlatformShell Shell;
    TDMIniSettings Settings;
    TDMLoginHooks Login;
    TDMRemoteFactory Remote;
};
