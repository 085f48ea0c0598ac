#include "utils/uCorvanUtilsAppearance.h"
#include "utils/CommonUtilsMessages.h"
#include "connection/DataModule.h"
#include "connection/DataModuleAdapters.h"
#include "utils/uCorvanActionImages.h"
#include "connection/uMessageForm.h"
#include "connection/SessionTexts.h"
#include "utils/uCorvanIntf.h"
#include "ui/Forms.h"

#include "data/ClientDataSet.h"
#include "rtl/SysUtils.h"

#include <exception>

TDM *DM = nullptr;

QString MessageTextOr(const QString &Key, const QString &Default)
{
    return DM ? DM->GetMessageText(Key, Default) : Default;
}

bool doExit = false;

namespace {

const QString kConnectTimeout = QStringLiteral("12000000");
// A reconnection attempt waits less for the connect: the next attempt follows five seconds later anyway, and the
// dialog takes Cancel only between the steps of an attempt.
const QString kReconnectConnectTimeout = QStringLiteral("5000");
const QString kFallbackFile = QStringLiteral("CorvanWebService.ini");
const QString kLanguageFile = QStringLiteral("CorvanLang.res");
const char *const err_ServerConnection = "Грешка при свързване със сървъра.";
const char *const que_CorrectConSettings = "Желаете ли да редактирате настройките за връзка?";

// The value of name in a list of name=value lines (the first line of that name, names compared without case).
QString valueOf(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

QString firstValue(const QStringList &lines)
{
    if (lines.isEmpty())
        return QString();
    const QString &line = lines.first();
    const int eq = line.indexOf(QLatin1Char('='));
    return eq >= 0 ? line.mid(eq + 1) : QString();
}

// A dotted IPv4 address: exactly four parts, each a non-empty run of decimal digits of value at most 255.
bool isDottedIPv4(const QString &s)
{
    const QStringList parts = s.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &p : parts) {
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (p.toInt() > 255)
            return false;
    }
    return true;
}

} // namespace

// ---- TFormDataList -----------------------------------------------------------------------------------------

void TFormDataList::AddObject(const QString &name, std::shared_ptr<void> entry)
{
    m_names.append(name);
    m_entries.push_back(std::move(entry));
}

int TFormDataList::IndexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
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
                if (TDM *dm = self.get())
                    dm->QueueMessage(msg, level);
            },
            [self] {
                if (TDM *dm = self.get())
                    dm->m_services.Shell->PostQuit(0);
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
    SetLookSettingsSource([] { return TLookSettings{LocalData.FontSize, LocalData.DPI, LocalData.Tablet, LocalData.Skin}; });
    m_services = services;
    FInstanceOwner = true;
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
    if (!DM)
        DM = this;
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
    if (DM == this)
        DM = nullptr;
}

TIncClientDataSet *TDM::cdsUserSettings() const
{
    return dynamic_cast<TIncClientDataSet *>(FindComponent(QStringLiteral("cdsUserSettings")));
}

// An ini file that cannot be read counts as an empty section: the texts are then the built-in ones.
bool TDM::useBulgarianTexts()
{
    QString first;
    try {
        first = firstValue(m_services.Settings->ClientSection(QStringLiteral("User")));
    } catch (const std::exception &) {
        first.clear();
    }
    return first.isEmpty() || first.contains(QLatin1String("BUL"));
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
    plbslLogCont = m_services.Settings->FileSection(m_services.Shell->ExeFolder() + QLatin1Char('/') + kLanguageFile,
                                                    QStringLiteral("LogInConst"));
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
        } catch (...) {
        }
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

    const QStringList devices = m_services.Settings->ClientSection(QStringLiteral("Devices"));
    const QString barcodeStart = valueOf(devices, QStringLiteral("BarckodeStart"));
    gl_BarcodeStartSymbol = barcodeStart.isEmpty() ? QLatin1Char('^') : barcodeStart.at(0);
    gl_BarcodeMeasureSymbol = valueOf(devices, QStringLiteral("MesureBarcode"));
    LocalData.TxtPrintPath = valueOf(devices, QStringLiteral("prn"));
    LocalData.DefaultQuantity = 0;

    Gl_FormData = std::make_unique<TFormDataList>();
    LocalData.Skin = m_services.Settings->AppSkin();
    return true;
}

bool TDM::SetUpRemoteCon()
{
    try {
        m_broker->Disconnect();
        const QStringList server = m_services.Settings->ClientSection(QStringLiteral("Server"));
        LocalData.Host = valueOf(server, QStringLiteral("ServerAddress"));
        LocalData.Port = valueOf(server, QStringLiteral("ServerPort"));
        QString host = LocalData.Host;
        QString port = LocalData.Port;
        m_connection->SetParam(QStringLiteral("ConnectTimeout"), lcReconnecting ? kReconnectConnectTimeout : kConnectTimeout);

        const QString systemFolder = m_services.Shell->SystemFolder();
        if ((host.isEmpty() || port.isEmpty()) && !systemFolder.isEmpty()) {
            const QString fallback = systemFolder + QLatin1Char('/') + kFallbackFile;
            m_services.Shell->LogError(QStringLiteral("TDM.SetUpRemoteCon"), fallback);
            const QStringList con = m_services.Settings->FileSection(fallback, QStringLiteral("Connection"));
            host = valueOf(con, QStringLiteral("Address"));
            port = valueOf(con, QStringLiteral("Port"));
        }
        if (!isDottedIPv4(host))
            host = m_services.Shell->ResolveHost(host);
        m_connection->SetParam(QStringLiteral("HostName"), host);
        m_connection->SetParam(QStringLiteral("Port"), port);
        m_connection->Open();
        return m_connection->Connected();
    } catch (const std::exception &e) {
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
    // A connection whose transport was lost (a failed call, a wait the user stopped) is opened again here, so
    // the next call reaches the server on a new session.
    if (m_connection->TransportLost())
        m_connection->Open();
    if (!m_server) {
        if (!m_connection->Connected())
            m_connection->Open();
        // Opening runs the after-connect handler, which already asks for the proxy.
        if (!m_server)
            m_server = m_services.Remote->CreateServer(*m_connection, FInstanceOwner);
    }
    return m_server.get();
}

TrdmCorvanClient *TDM::GetServerMethods()
{
    return ServerCalls()->Proxy();
}

void TDM::freeProxy()
{
    m_server.reset();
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
        if (!m_broker->HasConnection())
            m_broker->AttachProviderConnection();
    } catch (const std::exception &e) {
        m_services.Shell->LogError(QStringLiteral("TDM.dsConnectionAfterConnect"), ErrorMessageOf(e));
    } catch (...) {
        m_services.Shell->LogError(QStringLiteral("TDM.dsConnectionAfterConnect"), QStringLiteral("Unknown error"));
    }
}

void TDM::dsConnectionAfterDisconnect(void *Sender)
{
    if (!doExit)
        freeProxy();
}

void TDM::SocketConAfterDisconnect(void *Sender)
{
    if (doExit || Application()->Terminated() || !Application()->MainForm())
        return;
    if (auto *main = Supports<IMainFormIntf>(Application()->MainForm()))
        main->setConnectionState(false);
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
        if (!ds)
            return nullptr;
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
    if (!settings || !settings->HasUnappliedChanges())
        return;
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
    if (m_destroyed)
        return;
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
        if (Gl_FormData)
            Gl_FormData->Clear();
        Gl_FormData.reset();
    });
    guarded([this] { pushUserSettings(); });
    // The connection is closed even when the settings could not be applied.
    guarded([this] {
        m_connection->Close();
        freeProxy();
    });
}
