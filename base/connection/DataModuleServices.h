// What the data module needs from the rest of the system, as small interfaces. Each is implemented by an
// adapter over the real component (connection, broker, proxy, callback channel, client datasets, ini files,
// error log, shell): DataModuleAdapters.h in the product, scripted fakes in the tests.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TrdmCorvanClient;
class TIncClientDataSet;

// The SQL connection to the application server (dsConnection): named parameters, open and close, and the two
// handlers it calls after a connect and after a disconnect.
class STEMWERK_API IDMConnection {
public:
    virtual ~IDMConnection() = default;
    virtual void SetParam(const QString &name, const QString &value) = 0;
    virtual QString Param(const QString &name) const = 0;
    // Opens the connection; raises an Exception with the failure's message when it cannot. Calls AfterConnect.
    virtual void Open() = 0;
    // Closes the connection when open. Calls AfterDisconnect.
    virtual void Close() = 0;
    virtual bool Connected() const = 0;
    // True when the connection is open but its transport was lost (a failed call, a stopped wait).
    virtual bool TransportLost() const { return false; }
    // True when the session of the open connection has logged in (a LogIn answered 0 on it); a lost transport
    // keeps it, a close ends it.
    virtual bool LoggedIn() const { return false; }
    std::function<void()> AfterConnect;
    std::function<void()> AfterDisconnect;
    // Asked every few milliseconds while Open waits for the server to take the connection; false gives the
    // connect up (Open raises). None: Open waits up to the ConnectTimeout parameter.
    std::function<bool()> ConnectWait;
};

// The connection broker (ConBroker) through which every client dataset reaches its provider, and the provider
// connection (dsProviderConnection) it normally points at.
class STEMWERK_API IDMBroker {
public:
    virtual ~IDMBroker() = default;
    virtual void AttachProviderConnection() = 0;   // Connection := dsProviderConnection
    virtual void ClearConnection() = 0;            // Connection := none
    virtual bool HasConnection() const = 0;
    // True when the broker points at a connection that is open: what the shell checks after the module's
    // start-up to decide whether the program goes on.
    virtual bool Connected() const = 0;
    virtual void Disconnect() = 0;   // Connected := False
};

// The server-method proxy of one connection, with the methods the data module itself calls. The adapter owns
// the TrdmCorvanClient it was made with; Proxy() hands it to every other caller.
class STEMWERK_API IDMServer {
public:
    virtual ~IDMServer() = default;
    virtual TrdmCorvanClient *Proxy() = 0;
    virtual QString GetSessionId() = 0;
    // The secret the server handed out with the session id; registering the callback channel needs it.
    virtual QString CallbackSecret() { return QString(); }
    virtual int CreateDynamicProvider(QString &ProviderName, bool isRemoteCDS) = 0;
    virtual int RequestData(int FormID, int DSIndex, const QString &ProviderName, const Variant &FilterString,
                            const QString &OrderCls, const Variant &varParams, Variant &FieldDescr,
                            int ReturnFldDescr) = 0;
    virtual int UpdateUserSettings(const Variant &Data, const QString &Users) = 0;
};

// The callback-channel manager (dsCallbackManager).
struct STEMWERK_API TDMCallbackSettings {
    QString CommunicationTimeout;
    QString ConnectionTimeout;
    QString ChannelName;
    QString CommunicationProtocol;
    QString HostName;
    QString Port;
};

class STEMWERK_API IDMCallbackManager {
public:
    virtual ~IDMCallbackManager() = default;
    virtual void SetManagerId(const QString &id) = 0;
    // The callback secret of the session the next registrations are for.
    virtual void SetSecret(const QString &secret) { (void)secret; }
    // Registers a new message callback (the pushed-message receiver) under the name.
    virtual void RegisterCallback(const QString &name) = 0;
    virtual void UnregisterCallback(const QString &name) = 0;
    virtual bool HasCallback(const QString &name) const = 0;
};

// The user-settings dataset (cdsUserSettings) as the shut-down sees it.
class STEMWERK_API IDMUserSettings {
public:
    virtual ~IDMUserSettings() = default;
    // Open, with unapplied changes whose change packet is not empty.
    virtual bool HasUnappliedChanges() const = 0;
    // The records in record order: (ID value, Settings text).
    virtual QList<QPair<Variant, QString>> Records() const = 0;
};

// Makes the remote objects of the module.
class STEMWERK_API IDMRemoteFactory {
public:
    virtual ~IDMRemoteFactory() = default;
    virtual std::unique_ptr<IDMConnection> CreateConnection() = 0;
    virtual std::unique_ptr<IDMBroker> CreateBroker(IDMConnection &connection) = 0;
    // The proxy over the connection; instanceOwner as the proxy's constructor takes it.
    virtual std::unique_ptr<IDMServer> CreateServer(IDMConnection &connection, bool instanceOwner) = 0;
    virtual std::unique_ptr<IDMCallbackManager> CreateCallbackManager(const TDMCallbackSettings &settings) = 0;
    virtual IDMUserSettings *UserSettings() = 0;
    // A new incremental client dataset owned by the module, its broker set to the module's broker, with the
    // given component and provider names; none on failure.
    virtual TIncClientDataSet *CreateClientDataSet(const QString &name, const QString &providerName) = 0;
    virtual void OpenClientDataSet(TIncClientDataSet *ds) = 0;
};

// Settings files: the client ini file and other ini files by full path.
class STEMWERK_API IDMSettings {
public:
    virtual ~IDMSettings() = default;
    virtual void InitClientIni() = 0;                                // locates the client ini file
    virtual QStringList ClientSection(const QString &section) = 0;   // name=value lines
    virtual QStringList FileSection(const QString &fullPath, const QString &section) = 0;
    virtual int AppSkin() = 0;
};

// Login and its dialog; the login itself lives elsewhere.
class STEMWERK_API IDMLogin {
public:
    virtual ~IDMLogin() = default;
    virtual bool ManualServerLogin() = 0;
    virtual bool AutoServerLogin() = 0;
};

// The client shell and the platform around the module.
class STEMWERK_API IDMShell {
public:
    virtual ~IDMShell() = default;
    virtual void LogError(const QString &procName, const QString &message) = 0;   // the daily error log
    virtual void FixDecimalSeparator() = 0;   // "." for the whole run, never refreshed from the system
    virtual int CommandLineArgCount() = 0;
    virtual QString ExeFolder() = 0;
    virtual QString SystemFolder() = 0;   // the system-wide settings folder; empty when unknown
    virtual QString WindowsProductName() = 0;
    virtual int ButtonFaceColor() = 0;
    virtual QString NewSessionId() = 0;                     // the platform's session-id generator
    virtual QString ResolveHost(const QString &host) = 0;   // first IPv4 address; host unchanged when unknown
    virtual void SetHourglass(bool on) = 0;
    virtual void ProcessMessages() = 0;
    virtual void PostQuit(int exitCode) = 0;
    virtual void HideSplash() = 0;                         // NotifySplash(0) on the active form when it is the splash
    virtual void ShowError(const QString &text) = 0;       // error box, OK
    virtual bool AskErrorYesNo(const QString &text) = 0;   // error box, Yes and No; True for Yes
    // The client settings dialog limited to its connection page, modal, owned by the application. English:
    // its captions are first replaced by the "_ENG" texts of the pre-login list.
    virtual void ShowConnectionSettings(bool english, const QStringList &loginTexts) = 0;
};

struct STEMWERK_API TDMServices {
    IDMShell *Shell = nullptr;
    IDMSettings *Settings = nullptr;
    IDMLogin *Login = nullptr;
    IDMRemoteFactory *Remote = nullptr;
};
