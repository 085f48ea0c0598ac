#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"
#include "base/utils/uCorvanActionImages.h"
#include "base/connection/uMessageForm.h"
#include "base/connection/SessionTexts.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanIniNames.h"
#include "platform/ui/Forms.h"
#include "platform/report/RvSystem.h"

#include "platform/data/ClientDataSet.h"
#include "platform/net/NetErrors.h"
#include "platform/rtl/SysUtils.h"

#include <exception>

using namespace CorvanIni;

TDM *DM = nullptr;

QString MessageTextOr(const QString &Key, const QString &Default)
{
    return DM ? DM->GetMessageText(Key, Default) : Default;
}

bool doExit = false;

namespace {

// The data modules alive, oldest first. A new log-in may build its data module before the one of the session it
// replaces is freed: the global then passes to the newest one left instead of going empty with a module still up.
QList<TDM *> &liveModules()
{
    static auto *list = new QList<TDM *>;
    return *list;
}

const QString kConnectTimeout = QStringLiteral("12000000");
// A reconnection attempt waits less for the connect: the next attempt follows five seconds later anyway, and the
// dialog takes Cancel only between the steps of an attempt.
const QString kReconnectConnectTimeout = QStringLiteral("5000");
const char *const err_ServerConnection = "Грешка при свързване със сървъра.";
const char *const que_CorrectConSettings = "Желаете ли да редактирате настройките за връзка?";

// The value of name in a list of name=value lines (the first line of that name, names compared without case).
QString valueOf(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return QString();
}

// A dotted IPv4 address: exactly four parts, each a non-empty run of decimal digits of value at most 255.
bool isDottedIPv4(const QString &s)
{
    const QStringList parts = s.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 3) return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        if (p.toInt() > 255) return false;
    }
    return true;
}

[[noreturn]] void throwSessionLost()
{
    throw ENetError(QStringLiteral("The connection to the application server was lost; the session has to be logged "
                                   "in again"));
}

}   // namespace

// ---- TFormDataList -----------------------------------------------------------------------------------------

void TFormDataList::AddObject(const QString &name, std::shared_ptr<void> entry)
{
    m_names.append(name);
    m_entries.push_back(std::move(entry));
}

int TFormDataList::IndexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TFormDataList::Clear()
{
    m_entries.clear();
    m_names.clear();
}

// ---- TDM ---------------------------------------------------------------------------------------------------

TDM::TDM(TComponent *AOwner) : TComponent(AOwner), m_production(std::make_unique<TDMProductionServices>(this))
{
    init(m_production->Services());
    // The session's own parts: the two logins and the pushed messages ("$Close" is the shell's quit request).
    m_production->Login.OnManualLogin = [this] { return ManualServerLogin(); };
    m_production->Login.OnAutoLogin = [this] { return AutoServerLogin(); };
    m_production->Remote.MakeCallback = [this] {
        TWeak<TDM> self(this);
        return std::make_shared<TMyCallback>(
            [self](const QString &msg, int level) {
                if (TDM *dm = self.get()) dm->QueueMessage(msg, level);
            },
            [self] {
                if (TDM *dm = self.get()) dm->m_services.Shell->PostQuit(0);
            });
    };
}

TDM::TDM(const TDMServices &services, TComponent *AOwner) : TComponent(AOwner)
{
    init(services);
}

void TDM::init(const TDMServices &services)
{
    // The look of every tuned window follows the session record's style settings.
    SetLookSettingsSource([] {
        return TLookSettings{LocalData.FontSize, LocalData.DPI, LocalData.Tablet, LocalData.Skin};
    });
    m_services = services;
    FInstanceOwner = true;
    RvSystem = new TRvSystem(this);
    RvSystem->SetName(QStringLiteral("RvSystem"));
    BindReportHooks();
    m_ilSmallIcons = CreateActionImageList(this, QStringLiteral("ilSmallIcons"), 16, false);
    m_ilLargeIcons = CreateActionImageList(this, QStringLiteral("ilLargeIcons"), 32, false);
    m_ilDisableSmallIcons = CreateActionImageList(this, QStringLiteral("ilDisableSmallIcons"), 16, true);
    m_ilDisableLargeIcons = CreateActionImageList(this, QStringLiteral("ilDisableLargeIcons"), 32, true);
    m_connection = m_services.Remote->CreateConnection();
    m_broker = m_services.Remote->CreateBroker(*m_connection);
    m_connection->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    m_connection->SetParam(QStringLiteral("Port"), QStringLiteral("2030"));
    m_connection->SetParam(QStringLiteral("CommunicationProtocol"), QStringLiteral("tcp/ip"));
    m_connection->SetParam(QStringLiteral("DatasnapContext"), QStringLiteral("datasnap/"));
    m_connection->SetParam(QStringLiteral("Filters"), QStringLiteral("{}"));
    m_connection->SetParam(QStringLiteral("CommunicationTimeout"), kConnectTimeout);
    m_connection->SetParam(QStringLiteral("ConnectTimeout"), kConnectTimeout);
    m_connection->AfterConnect = [this] { dsConnectionAfterConnect(this); };
    m_connection->AfterDisconnect = [this] { dsConnectionAfterDisconnect(this); };
    liveModules().append(this);
    if (!DM) DM = this;
}

TDM::~TDM()
{
    DataModuleDestroy(this);
    // The datasets go while the broker they name is still there.
    DestroyComponents();
    if (m_connection) {
        m_connection->AfterConnect = nullptr;
        m_connection->AfterDisconnect = nullptr;
    }
    m_server.reset();
    liveModules().removeAll(this);
    if (DM == this) {
        DM = liveModules().isEmpty() ? nullptr : liveModules().constLast();
        // The client's one barcode window (owned by the application object) goes on with the successor.
        if (DM && !DM->BarcodeForm) DM->BarcodeForm = BarcodeForm;
    }
}

TIncClientDataSet *TDM::cdsUserSettings() const
{
    return dynamic_cast<TIncClientDataSet *>(FindComponent(QStringLiteral("cdsUserSettings")));
}

// The texts before the login follow the language saved at the last login (Language of section User): none
// saved yet, or Bulgarian, gives the built-in texts, any other the pre-login file's. (The section's first value
// is the user code once anyone logged in, so it cannot tell the language.) An ini file that cannot be read counts
// as an empty section.
bool TDM::useBulgarianTexts()
{
    QString language;
    try {
        language = valueOf(m_services.Settings->ClientSection(sec_User), key_Language);
    } catch (const std::exception &) {
        language.clear();
    }
    return language.isEmpty() || language.contains(QLatin1String("BUL"));
}

QString TDM::loginText(const char *bulgarian, const QString &engKey)
{
    return useBulgarianTexts() ? QString::fromUtf8(bulgarian) : valueOf(plbslLogCont, engKey);
}

void TDM::DataModuleCreate(void *Sender)
{
    // 1-5: the parts that cannot fail on their own.
    FInstanceOwner = true;
    m_broker->AttachProviderConnection();
    m_services.Shell->FixDecimalSeparator();
    m_services.Settings->InitClientIni();
    plbslLogCont = m_services.Settings->FileSection(m_services.Shell->ExeFolder() + QLatin1Char('/') + file_CorvanLang,
                                                    sec_LogInConst);
    doExit = false;

    bool ok = false;
    try {
        ok = startUp();
    } catch (const std::exception &) {
        ok = false;
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        try {
            m_services.Shell->ProcessMessages();
            m_services.Shell->ShowError(loginText(err_ServerConnection, QStringLiteral("err_ServerConnection_ENG")));
        } catch (...) {}
        m_services.Shell->PostQuit(-1);
    }
}

// Steps 6 to 10 of the start; False (or an exception) when the start is aborted.
bool TDM::startUp()
{
    bool connected = false;
    m_services.Shell->SetHourglass(true);
    try {
        connected = SetUpRemoteCon();
    } catch (...) {
        m_services.Shell->SetHourglass(false);
        throw;
    }
    m_services.Shell->SetHourglass(false);
    if (!connected) {
        m_services.Shell->PostQuit(-1);
        return false;
    }

    // The login; a refused login ends the program through the quit request once the message loop runs.
    if (m_services.Shell->CommandLineArgCount() == 0) {
        if (!m_services.Login->ManualServerLogin()) {
            m_connection->Close();
            m_services.Shell->PostQuit(-1);
        }
    } else if (!m_services.Login->AutoServerLogin()) {
        m_broker->Disconnect();
        m_services.Shell->PostQuit(-1);
    }

    gl_Color = 0;
    const QString windows = m_services.Shell->WindowsProductName();
    if (windows != QLatin1String("Microsoft Windows XP") && windows != QLatin1String("Microsoft Windows 2003"))
        gl_Color = m_services.Shell->ButtonFaceColor();

    const QStringList devices = m_services.Settings->ClientSection(sec_Devices);
    const QString barcodeStart = valueOf(devices, key_BarckodeStart);
    gl_BarcodeStartSymbol = barcodeStart.isEmpty() ? QLatin1Char('^') : barcodeStart.at(0);
    gl_BarcodeMeasureSymbol = valueOf(devices, key_MesureBarcode);
    LocalData.TxtPrintPath = valueOf(devices, key_prn);
    LocalData.DefaultQuantity = 0;

    Gl_FormData = std::make_unique<TFormDataList>();
    LocalData.Skin = m_services.Settings->AppSkin();
    return true;
}

bool TDM::SetUpRemoteCon()
{
    bool lostBefore = m_sessionLost;
    try {
        m_broker->Disconnect();
        const QStringList server = m_services.Settings->ClientSection(sec_Server);
        LocalData.Host = valueOf(server, key_ServerAddress);
        LocalData.Port = valueOf(server, key_ServerPort);
        QString host = LocalData.Host;
        QString port = LocalData.Port;
        m_connection->SetParam(QStringLiteral("ConnectTimeout"),
                               lcReconnecting ? kReconnectConnectTimeout : kConnectTimeout);

        const QString systemFolder = m_services.Shell->SystemFolder();
        if ((host.isEmpty() || port.isEmpty()) && !systemFolder.isEmpty()) {
            const QString fallback = systemFolder + QLatin1Char('/') + file_CorvanWebService;
            m_services.Shell->LogError(QStringLiteral("TDM.SetUpRemoteCon"), fallback);
            const QStringList con = m_services.Settings->FileSection(fallback, sec_Connection);
            host = valueOf(con, key_Address);
            port = valueOf(con, key_Port);
        }
        if (!isDottedIPv4(host)) host = m_services.Shell->ResolveHost(host);
        m_connection->SetParam(QStringLiteral("HostName"), host);
        m_connection->SetParam(QStringLiteral("Port"), port);
        // The one way to a new session after a logged-in one was lost: the caller logs in on it.
        lostBefore = m_sessionLost;
        m_sessionLost = false;
        m_connection->Open();
        return m_connection->Connected();
    } catch (const std::exception &e) {
        m_sessionLost = lostBefore;
        m_broker->ClearConnection();
        if (!lcReconnecting) {
            m_services.Shell->HideSplash();
            const bool bulgarian = useBulgarianTexts();
            const QString text = loginText(err_ServerConnection, QStringLiteral("err_ServerConnection_ENG")) +
                QLatin1Char('\n') + ErrorMessageOf(e) + QStringLiteral("\n\n") +
                loginText(que_CorrectConSettings, QStringLiteral("que_CorrectConSettings_ENG"));
            if (m_services.Shell->AskErrorYesNo(text))
                m_services.Shell->ShowConnectionSettings(!bulgarian, plbslLogCont);
        }
        return false;
    }
}

IDMServer *TDM::ServerCalls()
{
    if (m_connection->LoggedIn()) m_loggedIn = true;
    if (m_sessionLost) throwSessionLost();
    // A connection whose transport was lost (a failed call, a wait the user stopped) before the login is opened
    // again here, so the next call reaches the server on a new session. A logged-in session is not: the new
    // session would not be logged in, and every call on it would be refused. The proxy stays (its calls fail at
    // once) until the reconnection sets the connection up again.
    if (m_connection->TransportLost()) {
        if (m_loggedIn) {
            m_sessionLost = true;
            throwSessionLost();
        }
        m_connection->Open();
    }
    if (!m_server) {
        if (!m_connection->Connected()) m_connection->Open();
        // Opening runs the after-connect handler, which already asks for the proxy.
        if (!m_server) m_server = m_services.Remote->CreateServer(*m_connection, FInstanceOwner);
    }
    return m_server.get();
}

TrdmCorvanClient *TDM::GetServerMethods()
{
    return ServerCalls()->Proxy();
}

bool TDM::SessionLost() const
{
    return m_sessionLost || (m_connection->TransportLost() && (m_loggedIn || m_connection->LoggedIn()));
}

void TDM::freeProxy()
{
    m_server.reset();
}

void TDM::beginLogin()
{
    if (!SessionLost()) return;
    m_connection->Close();
    m_sessionLost = false;
    m_loggedIn = false;
}

void TDM::dsConnectionAfterConnect(void *Sender)
{
    try {
        if (m_callbackManager && m_callbackManager->HasCallback(LocalData.SessionID))
            m_callbackManager->UnregisterCallback(LocalData.SessionID);
        LocalData.ClientID = m_services.Shell->NewSessionId();
        IDMServer *server = ServerCalls();
        LocalData.SessionID = server->GetSessionId();
        const QString secret = server->CallbackSecret();
        if (!m_callbackManager) {
            // The channel goes to the server this connection reached, also when the fallback file named it.
            TDMCallbackSettings s;
            s.CommunicationTimeout = kConnectTimeout;
            s.ConnectionTimeout = kConnectTimeout;
            s.ChannelName = QStringLiteral("CorvanSystemChannel");
            s.CommunicationProtocol = QStringLiteral("tcp/ip");
            s.HostName = m_connection->Param(QStringLiteral("HostName"));
            s.Port = m_connection->Param(QStringLiteral("Port"));
            m_callbackManager = m_services.Remote->CreateCallbackManager(s);
        }
        m_callbackManager->SetManagerId(LocalData.ClientID);
        m_callbackManager->SetSecret(secret);
        m_callbackManager->RegisterCallback(LocalData.SessionID);
    } catch (const std::exception &e) {
        m_services.Shell->LogError(QStringLiteral("TDM.dsConnectionAfterConnect"), ErrorMessageOf(e));
    } catch (...) {
        m_services.Shell->LogError(QStringLiteral("TDM.dsConnectionAfterConnect"), QStringLiteral("Unknown error"));
    }
    // The broker is pointed at the connection again whatever failed above: every dataset of every screen goes
    // through it, so screens keep their connection after a reconnect whose session steps failed.
    try {
        if (!m_broker->HasConnection()) m_broker->AttachProviderConnection();
    } catch (const std::exception &e) {
        m_services.Shell->LogError(QStringLiteral("TDM.dsConnectionAfterConnect"), ErrorMessageOf(e));
    } catch (...) {
        m_services.Shell->LogError(QStringLiteral("TDM.dsConnectionAfterConnect"), QStringLiteral("Unknown error"));
    }
}

void TDM::dsConnectionAfterDisconnect(void *Sender)
{
    // A logged-in session that is closed (the watchdog's offline step, a lost link opened again) is gone: the
    // next connection comes only from SetUpRemoteCon, whose caller logs in.
    if (m_loggedIn && !m_destroyed) m_sessionLost = true;
    m_loggedIn = false;
    if (!doExit) freeProxy();
}

void TDM::SocketConAfterDisconnect(void *Sender)
{
    if (doExit || Application()->Terminated() || !Application()->MainForm()) return;
    if (auto *main = Supports<IMainFormIntf>(Application()->MainForm())) main->setConnectionState(false);
    m_services.Shell->LogError(QStringLiteral("TDM.SocketConAfterDisconnect"),
                               BuiltInText(QStringLiteral("str_SocketConnDisconect")));
    m_broker->ClearConnection();
    TryReconnect();
}

TIncClientDataSet *TDM::CreateCDS(int SQL_ID, const Variant &FilterString, const Variant &Paramas, bool DoRequestData,
                                  int dsIndex)
{
    try {
        IDMServer *server = ServerCalls();
        QString provider;
        server->CreateDynamicProvider(provider, true);
        TIncClientDataSet *ds = m_services.Remote->CreateClientDataSet(QStringLiteral("cds") + provider, provider);
        if (!ds) return nullptr;
        if (DoRequestData && SQL_ID > 0) {
            Variant fieldDescr;
            server->RequestData(SQL_ID, dsIndex, provider, FilterString, QString(), Paramas, fieldDescr, 0);
            m_services.Remote->OpenClientDataSet(ds);
        }
        return ds;
    } catch (const std::exception &e) {
        m_services.Shell->LogError(QStringLiteral("TDM.CreateCDS"), ErrorMessageOf(e));
    } catch (...) {
        m_services.Shell->LogError(QStringLiteral("TDM.CreateCDS"), QStringLiteral("Unknown error"));
    }
    return nullptr;
}

void TDM::pushUserSettings()
{
    IDMUserSettings *settings = m_services.Remote->UserSettings();
    if (!settings || !settings->HasUnappliedChanges()) return;
    const auto records = settings->Records();
    TVariantArray data;
    QStringList ids;
    for (const auto &r : records) {
        data.append(Variant(r.second));
        ids.append(QuotedStr(VarToStr(r.first)));
    }
    if (ServerCalls()->UpdateUserSettings(Variant(data), ids.join(QLatin1Char(','))) != 0)
        throw std::runtime_error("Error applying user settings");
}

void TDM::DataModuleDestroy(void *Sender)
{
    if (m_destroyed) return;
    m_destroyed = true;
    const auto guarded = [this](auto &&step) {
        try {
            step();
        } catch (const std::exception &e) {
            m_services.Shell->LogError(QStringLiteral("TDM.DataModuleDestroy"), ErrorMessageOf(e));
        } catch (...) {
            m_services.Shell->LogError(QStringLiteral("TDM.DataModuleDestroy"), QStringLiteral("Unknown error"));
        }
    };
    guarded([this] {
        if (Gl_FormData) Gl_FormData->Clear();
        Gl_FormData.reset();
    });
    guarded([this] { pushUserSettings(); });
    // The connection is closed even when the settings could not be applied.
    guarded([this] {
        m_connection->Close();
        freeProxy();
    });
}
