// The data module: connection parameters, connect and disconnect handling, start-up and shut-down, against
// scripted fakes of the connection, broker, proxy, callback channel, settings files and shell; then the module of
// the product against the scripted server over loopback.
#include "base/utils/uCorvanUtilsAppearance.h"
#include "base/connection/DataModule.h"
#include "base/connection/DataModuleAdapters.h"

#include "platform/net/CborVariant.h"
#include "platform/data/ClientDataSet.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/Forms.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"
#include "platform/ui/ScriptedUIService.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanIntf.h"
#include "base/connection/uServerMethods.h"
#include "platform/ui/ImgList.h"
#include "base/utils/uCorvanActionImages.h"
#include "platform/net/ServerMethodsCatalogue.h"
#include "testkit/Print.h"
#include "testkit/TestFolder.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <atomic>
#include <mutex>
#include <stdexcept>

// Its own scope: the test files of an executable are compiled together in batches.
namespace DataModuleTestUnit {

namespace {

// Everything the fakes do, in order.
struct Journal {
    // One list shared by all the fakes, so the order of calls between different objects can be
    // compared. A missing event has index -1, which the tests use to check that something did not
    // happen.
    QStringList events;
    void add(const QString &e) { events << e; }
    int indexOf(const QString &e) const { return events.indexOf(e); }
};

// An in-memory connection that records parameters and fires the module's connect and disconnect
// handlers itself. Setting failWith makes each later Open raise that text.
class FakeConnection : public IDMConnection {
public:
    explicit FakeConnection(Journal &j) : j(j) {}
    void SetParam(const QString &name, const QString &value) override { params[name] = value; }
    QString Param(const QString &name) const override { return params.value(name); }
    void Open() override
    {
        // Recorded before the failure check, so a refused attempt still shows which host and port
        // were tried.
        j.add(QStringLiteral("open %1:%2").arg(params.value("HostName"), params.value("Port")));
        if (!failWith.isEmpty()) throw std::runtime_error(failWith.toStdString());
        // Set before the handler is called, so the module sees an open connection while it creates
        // the proxy and the session.
        connected = true;
        if (AfterConnect) AfterConnect();
    }
    void Close() override
    {
        // Closing a closed connection leaves no event and fires no handler, so an unexpected
        // second "close" in the journal means a real second closing.
        if (!connected) return;
        j.add(QStringLiteral("close"));
        connected = false;
        if (AfterDisconnect) AfterDisconnect();
    }
    bool Connected() const override { return connected; }

    Journal &j;
    QHash<QString, QString> params;
    QString failWith;
    bool connected = false;
};

// Keeps attachment apart from the state of the link: HasConnection tells whether the broker was
// attached, Connected also needs the connection to be open.
class FakeBroker : public IDMBroker {
public:
    explicit FakeBroker(Journal &j) : j(j) {}
    void AttachProviderConnection() override
    {
        j.add("broker attach");
        attached = true;
    }
    void ClearConnection() override
    {
        j.add("broker clear");
        attached = false;
    }
    bool HasConnection() const override { return attached; }
    bool Connected() const override { return attached && connection && connection->Connected(); }
    // Journals the call without detaching, so attached changes through AttachProviderConnection
    // and ClearConnection alone.
    void Disconnect() override { j.add("broker disconnect"); }
    Journal &j;
    bool attached = false;
    const IDMConnection *connection = nullptr;
};

// Stands for one proxy. The serial number tells proxies apart and shows up in the session id, so
// "S2" proves that the second proxy was asked.
class FakeServer : public IDMServer {
public:
    FakeServer(Journal &j, int serial, bool owner) : j(j), serial(serial), owner(owner) {}
    // The pointer serves as an identity to compare and must not be used as a real client: the
    // object behind it is this fake.
    TrdmCorvanClient *Proxy() override { return reinterpret_cast<TrdmCorvanClient *>(this); }
    QString GetSessionId() override
    {
        j.add("GetSessionId");
        if (failSessionId) throw std::runtime_error("session refused");
        return QStringLiteral("S%1").arg(serial);
    }
    int CreateDynamicProvider(QString &name, bool isRemote) override
    {
        j.add(QStringLiteral("CreateDynamicProvider %1").arg(isRemote));
        if (failProvider) throw std::runtime_error("no provider");
        name = QStringLiteral("Prov7");
        return 0;
    }
    int RequestData(int FormID, int DSIndex, const QString &ProviderName, const Variant &FilterString,
                    const QString &OrderCls, const Variant &varParams, Variant &FieldDescr, int ReturnFldDescr) override
    {
        // Takes the first name out of the filter and parameter arrays, so both must be arrays of
        // arrays. The whole request becomes one line, for example "RequestData 103 2 Prov7
        // [Closed] '' [Comp_Id] 0".
        j.add(QStringLiteral("RequestData %1 %2 %3 [%4] '%5' [%6] %7")
                  .arg(FormID)
                  .arg(DSIndex)
                  .arg(ProviderName, VarToStr(FilterString[0][0]), OrderCls, VarToStr(varParams[0][0]))
                  .arg(ReturnFldDescr));
        // The CreateCDS test expects the dataset to be opened in spite of this negative result.
        return -1;
    }
    int UpdateUserSettings(const Variant &Data, const QString &Users) override
    {
        // Joins the settings texts with "|" so that one journal line shows both the records and
        // their order.
        QStringList texts;
        for (int i = 0; i < Data.Count(); ++i) texts << VarToStr(Data[i]);
        j.add(QStringLiteral("UpdateUserSettings [%1] %2").arg(texts.join("|"), Users));
        return updateResult;
    }
    Journal &j;
    int serial;
    bool owner;
    bool failSessionId = false;
    bool failProvider = false;
    int updateResult = 0;
};

// Keeps the registered names as well as the journal, so a test can check both the order of calls
// and what is registered at the end.
class FakeCallbacks : public IDMCallbackManager {
public:
    FakeCallbacks(Journal &j, const TDMCallbackSettings &s) : j(j), settings(s) {}
    void SetManagerId(const QString &id) override { j.add("manager id " + id); }
    void RegisterCallback(const QString &name) override
    {
        j.add("register " + name);
        names << name;
    }
    void UnregisterCallback(const QString &name) override
    {
        j.add("unregister " + name);
        names.removeAll(name);
    }
    bool HasCallback(const QString &name) const override { return names.contains(name); }
    Journal &j;
    TDMCallbackSettings settings;
    QStringList names;
};

// The tests fill in the flag and the records by hand; setting changed is what makes the shut-down
// send them.
class FakeUserSettings : public IDMUserSettings {
public:
    bool HasUnappliedChanges() const override { return changed; }
    QList<QPair<Variant, QString>> Records() const override { return records; }
    bool changed = false;
    QList<QPair<Variant, QString>> records;
};

// Hands the module its fakes and keeps a plain pointer to the latest of each. The module owns the
// objects, so these pointers must not be used after it is gone.
class FakeRemote : public IDMRemoteFactory {
public:
    explicit FakeRemote(Journal &j) : j(j) {}
    std::unique_ptr<IDMConnection> CreateConnection() override
    {
        auto c = std::make_unique<FakeConnection>(j);
        connection = c.get();
        return c;
    }
    std::unique_ptr<IDMBroker> CreateBroker(IDMConnection &c) override
    {
        auto b = std::make_unique<FakeBroker>(j);
        // Without this link the fake broker could not report that its connection is closed.
        b->connection = &c;
        broker = b.get();
        return b;
    }
    std::unique_ptr<IDMServer> CreateServer(IDMConnection &, bool owner) override
    {
        ++servers;
        j.add(QStringLiteral("proxy %1").arg(servers));
        auto s = std::make_unique<FakeServer>(j, servers, owner);
        // The failure switches are copied when a proxy is made. Changing them here later affects
        // the next proxy; for the current one a test sets the switch on server itself.
        s->failSessionId = failSessionId;
        s->failProvider = failProvider;
        s->updateResult = updateResult;
        server = s.get();
        return s;
    }
    std::unique_ptr<IDMCallbackManager> CreateCallbackManager(const TDMCallbackSettings &s) override
    {
        j.add("callback manager");
        auto m = std::make_unique<FakeCallbacks>(j, s);
        callbacks = m.get();
        return m;
    }
    IDMUserSettings *UserSettings() override { return &userSettings; }
    TIncClientDataSet *CreateClientDataSet(const QString &name, const QString &provider) override
    {
        j.add("dataset " + name + " " + provider);
        // A non-null address to compare against null. It is no dataset, so nothing may be called
        // on it, and OpenClientDataSet therefore just journals.
        return reinterpret_cast<TIncClientDataSet *>(&datasetToken);
    }
    void OpenClientDataSet(TIncClientDataSet *) override { j.add("open dataset"); }

    Journal &j;
    FakeConnection *connection = nullptr;
    FakeBroker *broker = nullptr;
    FakeServer *server = nullptr;
    FakeCallbacks *callbacks = nullptr;
    FakeUserSettings userSettings;
    int servers = 0;
    int datasetToken = 0;
    bool failSessionId = false;
    bool failProvider = false;
    int updateResult = 0;
};

// File sections are stored under "path|section", and a section that was not set up reads as an
// empty list, just like a missing file.
class FakeSettings : public IDMSettings {
public:
    void InitClientIni() override { inited = true; }
    QStringList ClientSection(const QString &section) override { return client.value(section); }
    QStringList FileSection(const QString &path, const QString &section) override
    {
        return files.value(path + "|" + section);
    }
    int AppSkin() override { return 5; }
    QMap<QString, QStringList> client;
    QMap<QString, QStringList> files;
    bool inited = false;
};

// Both kinds of login give the same answer, so the journal entry is what tells which one the
// module chose.
class FakeLogin : public IDMLogin {
public:
    explicit FakeLogin(Journal &j) : j(j) {}
    bool ManualServerLogin() override
    {
        j.add("manual login");
        return accept;
    }
    bool AutoServerLogin() override
    {
        j.add("auto login");
        return accept;
    }
    Journal &j;
    bool accept = true;
};

// Replaces everything the module asks of the desktop and the system. Error boxes and questions are
// collected in one list, boxes, in the order in which they were shown.
class FakeShell : public IDMShell {
public:
    explicit FakeShell(Journal &j) : j(j) {}
    void LogError(const QString &proc, const QString &msg) override { logs << proc + ": " + msg; }
    void FixDecimalSeparator() override { j.add("decimal separator"); }
    // Zero leads to the login dialog, any other count in the tests to the automatic login.
    int CommandLineArgCount() override { return args; }
    QString ExeFolder() override { return "/opt/corvan"; }
    QString SystemFolder() override { return systemFolder; }
    QString WindowsProductName() override { return productName; }
    int ButtonFaceColor() override { return 0xF0F0F0; }
    // Each call gives the next id, C1 and then C2, so a renewed client id can be told from the
    // first.
    QString NewSessionId() override { return QStringLiteral("C%1").arg(++sessionIds); }
    // A host without an entry comes back unchanged, so numeric addresses need no set-up.
    QString ResolveHost(const QString &host) override { return resolve.value(host, host); }
    void SetHourglass(bool on) override { j.add(on ? "hourglass" : "cursor back"); }
    void ProcessMessages() override {}
    void PostQuit(int code) override { j.add(QStringLiteral("quit %1").arg(code)); }
    void HideSplash() override { j.add("hide splash"); }
    void ShowError(const QString &text) override
    {
        j.add("error box");
        boxes << text;
    }
    bool AskErrorYesNo(const QString &text) override
    {
        j.add("question box");
        boxes << text;
        return answerYes;
    }
    void ShowConnectionSettings(bool english, const QStringList &) override
    {
        j.add(QStringLiteral("connection settings %1").arg(english ? "ENG" : "BUL"));
    }
    Journal &j;
    QStringList logs, boxes;
    int args = 0;
    int sessionIds = 0;
    QString systemFolder = "/etc";
    QString productName = "Debian GNU/Linux 12";
    QHash<QString, QString> resolve;
    bool answerYes = false;
};

class DataModuleTest : public ::testing::Test {
protected:
    // The journal is declared before the other members because they keep a reference to it.
    DataModuleTest() : remote(j), login(j), shell(j)
    {
        // LocalData and doExit are global, so they are put back to their defaults before each
        // test; a value left by an earlier one would change what the module does.
        LocalData = TLocalData();
        doExit = false;
        // The services are plain pointers into this fixture, so a TDM must be destroyed before it;
        // the tests do that by keeping the module local.
        services = TDMServices{&shell, &settings, &login, &remote};
        settings.client["Server"] = QStringList{"ServerAddress=10.0.0.5", "ServerPort=211"};
    }
    ~DataModuleTest() override { LocalData = TLocalData(); }

    Journal j;
    FakeRemote remote;
    FakeSettings settings;
    FakeLogin login;
    FakeShell shell;
    TDMServices services;
};

// One row of the parameter test. expectedOpen is where the connection really goes, while iniHost
// and iniPort are what LocalData must hold, and these differ when the fallback is used.
struct ConnectCase {
    const char *name;
    QStringList server;     // client ini section Server
    QStringList fallback;   // /etc/CorvanWebService.ini section Connection
    const char *systemFolder;
    const char *expectedOpen;
    const char *iniHost, *iniPort;
    bool logsFallback;
};

TEST_F(DataModuleTest, ConnectionParametersComeFromTheIniFileOrTheFallbackFile)
{
    const ConnectCase cases[] = {
        {"ini names the server",
         {"ServerAddress=10.0.0.5", "ServerPort=211"},
         {"Address=1.1.1.1", "Port=9"},
         "/etc",
         "open 10.0.0.5:211",
         "10.0.0.5",
         "211",
         false},
        {"no port in the ini",
         {"ServerAddress=10.0.0.5"},
         {"Address=10.9.9.9", "Port=2030"},
         "/etc",
         "open 10.9.9.9:2030",
         "10.0.0.5",
         "",
         true},
        {"empty section", {}, {"Address=10.9.9.9", "Port=2030"}, "/etc", "open 10.9.9.9:2030", "", "", true},
        {"no system folder", {"ServerPort=211"}, {"Address=10.9.9.9", "Port=2030"}, "", "open :211", "", "211", false},
        {"a name is resolved",
         {"ServerAddress=corvan-srv", "ServerPort=211"},
         {},
         "/etc",
         "open 192.168.1.20:211",
         "corvan-srv",
         "211",
         false},
        {"a part over 255 is a name",
         {"ServerAddress=10.0.0.256", "ServerPort=211"},
         {},
         "/etc",
         "open 10.0.0.256:211",
         "10.0.0.256",
         "211",
         false},
        {"the fallback's name is resolved too",
         {},
         {"Address=corvan-srv", "Port=2030"},
         "/etc",
         "open 192.168.1.20:2030",
         "",
         "",
         true},
    };
    for (const auto &c : cases) {
        Journal fresh;
        // Events and logs are cleared for each case, because the journal belongs to the fixture
        // and outlives the module of the case before.
        j.events.clear();
        shell.logs.clear();
        settings.client["Server"] = c.server;
        settings.files["/etc/CorvanWebService.ini|Connection"] = c.fallback;
        shell.systemFolder = QString::fromUtf8(c.systemFolder);
        shell.resolve = {{"corvan-srv", "192.168.1.20"}};
        TDM dm(services);
        dm.SetUpRemoteCon();
        EXPECT_NE(j.indexOf(QString::fromUtf8(c.expectedOpen)), -1)
            << c.name << ": " << j.events.join("; ").toStdString();
        EXPECT_EQ(LocalData.Host, QString::fromUtf8(c.iniHost)) << c.name;
        EXPECT_EQ(LocalData.Port, QString::fromUtf8(c.iniPort)) << c.name;
        EXPECT_EQ(remote.connection->Param("ConnectTimeout"), QStringLiteral("12000000")) << c.name;
        // Use of the fallback file leaves its path in the log, and a case that does not use it
        // must leave no such entry.
        const QStringList expectedLogs =
            c.logsFallback ? QStringList{"TDM.SetUpRemoteCon: /etc/CorvanWebService.ini"} : QStringList{};
        EXPECT_EQ(shell.logs.filter("SetUpRemoteCon"), expectedLogs) << c.name;
    }
}

// Fixes the complete order of steps on a first connect and on a reconnect. The proxy must exist
// before a session id can be asked for, and the callback is registered under that id.
TEST_F(DataModuleTest, AfterEveryConnectTheSessionAndCallbackAreRenewedInOrder)
{
    TDM dm(services);
    ASSERT_TRUE(dm.SetUpRemoteCon());
    const QStringList first = j.events;
    // Compared as a whole list, so an additional call or a swapped pair fails as well as a missing
    // one.
    EXPECT_EQ(first,
              (QStringList{"broker disconnect", "open 10.0.0.5:211", "proxy 1", "GetSessionId", "callback manager",
                           "manager id C1", "register S1", "broker attach"}));
    EXPECT_EQ(LocalData.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(LocalData.SessionID, QStringLiteral("S1"));
    const TDMCallbackSettings &s = remote.callbacks->settings;
    EXPECT_EQ(s.ChannelName, QStringLiteral("CorvanSystemChannel"));
    EXPECT_EQ(s.CommunicationProtocol, QStringLiteral("tcp/ip"));
    // The callback channel gets the same host and port as the connection that was just opened.
    EXPECT_EQ(s.HostName + ":" + s.Port, QStringLiteral("10.0.0.5:211"));
    EXPECT_EQ(s.ConnectionTimeout, QStringLiteral("12000000"));
    EXPECT_EQ(s.CommunicationTimeout, QStringLiteral("12000000"));

    // The link drops and comes back: a new proxy, the old session's callback goes, the manager stays.
    j.events.clear();
    // Close fires AfterDisconnect, which drops the proxy; this is why "proxy 2" appears in the
    // list below.
    remote.connection->Close();
    remote.broker->ClearConnection();
    ASSERT_TRUE(dm.SetUpRemoteCon());
    // S1 is unregistered before the new session exists. "callback manager" is absent, which shows
    // that the manager is reused and merely given the new id C2.
    EXPECT_EQ(j.events,
              (QStringList{"close", "broker clear", "broker disconnect", "open 10.0.0.5:211", "unregister S1",
                           "proxy 2", "GetSessionId", "manager id C2", "register S2", "broker attach"}));
    // A single name is left, so no callback of the old session stays registered.
    EXPECT_EQ(remote.callbacks->names, QStringList{"S2"});
}

// The link itself is open, so SetUpRemoteCon reports success although no session was obtained; the
// log is where the failure can be seen.
TEST_F(DataModuleTest, AFailingConnectHandlerIsLoggedAndDoesNotPropagate)
{
    // Set before the connection opens, because the proxy takes the switch over when it is made.
    remote.failSessionId = true;
    TDM dm(services);
    EXPECT_TRUE(dm.SetUpRemoteCon());
    EXPECT_EQ(shell.logs, QStringList{"TDM.dsConnectionAfterConnect: session refused"});
    EXPECT_EQ(j.indexOf("register S1"), -1);
}

struct ReattachCase {
    const char *name;
    bool reconnect;   // the failure comes on a reconnection after a good first connection
};

// The broker must be attached even when the session steps fail, or datasets could not read through
// an otherwise open connection.
TEST_F(DataModuleTest, AFailingConnectHandlerStillReattachesTheBroker)
{
    const ReattachCase cases[] = {{"first connection", false}, {"reconnection", true}};
    for (const auto &c : cases) {
        remote.failSessionId = false;
        shell.logs.clear();
        TDM dm(services);
        // The reconnection case first needs a complete connect and then a drop. The session switch
        // is turned on after that, so the second proxy is the one that fails.
        if (c.reconnect) {
            ASSERT_TRUE(dm.SetUpRemoteCon()) << c.name;
            // The link drops; the broker loses its connection as after a failed call.
            remote.connection->Close();
            remote.broker->ClearConnection();
        }
        remote.failSessionId = true;
        j.events.clear();
        EXPECT_TRUE(dm.SetUpRemoteCon()) << c.name;
        EXPECT_EQ(shell.logs, QStringList{"TDM.dsConnectionAfterConnect: session refused"}) << c.name;
        // No callback may be registered, since there is no session id to register it under.
        for (const QString &e : j.events)
            EXPECT_FALSE(e.startsWith(QLatin1String("register "))) << c.name << ": " << e.toStdString();
        EXPECT_TRUE(remote.broker->HasConnection()) << c.name;
        EXPECT_TRUE(remote.broker->Connected()) << c.name;
        // Attaching comes last, after the failed session step, so it is not skipped by the error.
        EXPECT_EQ(j.events.last(), QStringLiteral("broker attach"))
            << c.name << ": " << j.events.join("; ").toStdString();
    }
}

// Actions address their pictures by index, so the four lists must have the same length and order
// and may differ only in size and greying.
TEST_F(DataModuleTest, TheModuleHoldsTheSharedActionImageLists)
{
    TDM dm(services);
    struct Expected {
        const char *name;
        TImageList *list;
        int size;
        bool greyed;
    } lists[] = {
        {"ilSmallIcons", dm.ilSmallIcons(), 16, false},
        {"ilLargeIcons", dm.ilLargeIcons(), 32, false},
        {"ilDisableSmallIcons", dm.ilDisableSmallIcons(), 16, true},
        {"ilDisableLargeIcons", dm.ilDisableLargeIcons(), 32, true},
    };
    for (const auto &e : lists) {
        ASSERT_NE(e.list, nullptr) << e.name;
        // Each list must be reachable as a component of the module under its exact name, and must
        // be the same object the accessor returns.
        EXPECT_EQ(dm.FindComponent(QString::fromLatin1(e.name)), e.list) << e.name;
        EXPECT_EQ(e.list->Width(), e.size) << e.name;
        EXPECT_EQ(e.list->Height(), e.size) << e.name;
        EXPECT_EQ(e.list->Grayed(), e.greyed) << e.name;
        // aiCount is the end marker of the image indexes, so an index without a picture changes
        // the count.
        EXPECT_EQ(e.list->Count(), int(aiCount)) << e.name;
        // One table fills all four: an index shows the same picture in each.
        EXPECT_EQ(e.list->IconNames(), dm.ilSmallIcons()->IconNames()) << e.name;
    }
    EXPECT_EQ(dm.ilSmallIcons()->IconName(aiSave), QStringLiteral("document-save"));
}

// Creating the module connects LookSettings to LocalData. The four values are all different, so a
// mixed-up field would be noticed.
TEST_F(DataModuleTest, WindowLookFollowsTheSessionRecord)
{
    TDM dm(services);
    const TLocalData saved = LocalData;
    LocalData.FontSize = 2;
    LocalData.DPI = 1;
    LocalData.Tablet = true;
    LocalData.Skin = 7;
    const TLookSettings look = LookSettings();
    // Restored before the checks; look already holds its own copy of the values.
    LocalData = saved;
    EXPECT_EQ(look.FontSize, 2);
    EXPECT_EQ(look.DPI, 1);
    EXPECT_TRUE(look.Tablet);
    EXPECT_EQ(look.Skin, 7);
}

// A proxy lives as long as its connection: repeated calls return the same one, and after a drop
// the next call reconnects and makes another.
TEST_F(DataModuleTest, TheProxyIsMadeOnceAndFreedWhenTheConnectionDrops)
{
    TDM dm(services);
    TrdmCorvanClient *p = dm.GetServerMethods();   // opens the closed connection
    EXPECT_TRUE(remote.connection->Connected());
    EXPECT_EQ(dm.GetServerMethods(), p);
    EXPECT_EQ(remote.servers, 1);
    EXPECT_TRUE(remote.server->owner);   // made with the module's instance-owner flag

    // Closing fires the module's disconnect handler, so the following call has to open the
    // connection and create proxy 2.
    remote.connection->Close();
    dm.GetServerMethods();
    EXPECT_EQ(remote.servers, 2);

    doExit = true;   // the login was cancelled: a disconnect keeps the proxy
    remote.connection->Close();
    // The flag is set directly and not through Open, so the connect handler does not run. A third
    // proxy would then be a sign that the disconnect had freed the second.
    remote.connection->connected = true;
    dm.GetServerMethods();
    EXPECT_EQ(remote.servers, 2);
}

// A failure to open must reach the caller as an exception, because the method has no proxy to
// return.
TEST_F(DataModuleTest, GetServerMethodsRaisesWhenTheServerCannotBeReached)
{
    TDM dm(services);
    remote.connection->failWith = "refused";
    EXPECT_THROW(dm.GetServerMethods(), std::runtime_error);
}

// One row of the failed-connection test. expectedTail lists everything that follows the attempt to
// open, and a null expectedText means that no box may appear.
struct FailureCase {
    const char *name;
    QStringList user;   // client ini section User
    bool reconnecting;
    bool yes;
    QStringList expectedTail;   // events after the failed open
    const char *expectedText;
};

// Covers the choice of language, the question and its answer. The broker is detached in every
// case, also while reconnecting, when the user is asked nothing.
TEST_F(DataModuleTest, AFailedConnectionOffersTheConnectionSettings)
{
    // Just the English texts are supplied, so the Bulgarian ones expected below must come from the
    // program itself.
    const QStringList eng{"err_ServerConnection_ENG=Cannot connect.", "que_CorrectConSettings_ENG=Edit settings?"};
    const FailureCase cases[] = {
        {"Bulgarian, No",
         {},
         false,
         false,
         {"broker clear", "hide splash", "question box"},
         "Грешка при свързване със сървъра.\nrefused\n\nЖелаете ли да редактирате настройките за връзка?"},
        {"Bulgarian user, Yes",
         {"Language=BUL", "User=ivan"},
         false,
         true,
         {"broker clear", "hide splash", "question box", "connection settings BUL"},
         "Грешка при свързване със сървъра.\nrefused\n\nЖелаете ли да редактирате настройките за връзка?"},
        {"English, Yes",
         {"Language=ENG"},
         false,
         true,
         {"broker clear", "hide splash", "question box", "connection settings ENG"},
         "Cannot connect.\nrefused\n\nEdit settings?"},
        {"while reconnecting nothing is shown", {}, true, true, {"broker clear"}, nullptr},
        // After a login the section starts with the user code: the saved language decides, not the first value.
        {"saved Bulgarian login",
         {"User=DEMO", "Object=1", "Company=1", "Language=BUL", "LogInWidth=372"},
         false,
         false,
         {"broker clear", "hide splash", "question box"},
         "Грешка при свързване със сървъра.\nrefused\n\nЖелаете ли да редактирате настройките за връзка?"},
        {"saved English login of a user whose code holds BUL",
         {"User=BULATOV", "Object=1", "Company=1", "Language=ENG", "LogInWidth=372"},
         false,
         false,
         {"broker clear", "hide splash", "question box"},
         "Cannot connect.\nrefused\n\nEdit settings?"},
    };
    for (const auto &c : cases) {
        j.events.clear();
        shell.boxes.clear();
        settings.client["User"] = c.user;
        shell.answerYes = c.yes;
        TDM dm(services);
        // Set by hand because DataModuleCreate, which reads the texts from the resource file, is
        // not called here.
        dm.plbslLogCont = eng;
        // Must come before SetUpRemoteCon, which decides by this flag whether the question is
        // shown.
        dm.SetReconnecting(c.reconnecting);
        remote.connection->failWith = "refused";
        EXPECT_FALSE(dm.SetUpRemoteCon()) << c.name;
        const int open = j.indexOf("open 10.0.0.5:211");
        // Stops the test if the attempt was not recorded, since the tail below is cut right after
        // it.
        ASSERT_NE(open, -1) << c.name;
        EXPECT_EQ(j.events.mid(open + 1), c.expectedTail) << c.name;
        // The whole text is compared: the message, the reason on the next line, an empty line and
        // the question.
        EXPECT_EQ(shell.boxes, c.expectedText ? QStringList{QString::fromUtf8(c.expectedText)} : QStringList{})
            << c.name;
        EXPECT_FALSE(remote.broker->attached) << c.name;
    }
}

// A complete start with working fakes. It checks the order of the visible steps and the values
// that the start leaves in the module and in LocalData.
TEST_F(DataModuleTest, StartUpConnectsLogsInAndReadsTheDeviceSettings)
{
    settings.client["Devices"] = QStringList{"MesureBarcode=28", "prn=/dev/lp0", "BarckodeStart=#x"};
    // The texts are looked up in CorvanLang.res beside the program, which the fake shell places in
    // /opt/corvan.
    settings.files["/opt/corvan/CorvanLang.res|LogInConst"] = QStringList{"err_ServerConnection_ENG=No server"};
    TDM dm(services);
    dm.DataModuleCreate(&dm);
    EXPECT_TRUE(settings.inited);
    EXPECT_EQ(dm.plbslLogCont, QStringList{"err_ServerConnection_ENG=No server"});
    EXPECT_LT(j.indexOf("hourglass"), j.indexOf("open 10.0.0.5:211"));
    EXPECT_LT(j.indexOf("open 10.0.0.5:211"), j.indexOf("cursor back"));
    // The normal cursor is back before the login appears, so the user does not meet the dialog
    // under an hourglass.
    EXPECT_LT(j.indexOf("cursor back"), j.indexOf("manual login"));
    EXPECT_EQ(j.indexOf("quit -1"), -1);
    // Of the value "#x" only the first character is kept, because the start symbol is a single
    // character.
    EXPECT_EQ(dm.gl_BarcodeStartSymbol, QLatin1Char('#'));
    EXPECT_EQ(dm.gl_BarcodeMeasureSymbol, QStringLiteral("28"));
    EXPECT_EQ(LocalData.TxtPrintPath, QStringLiteral("/dev/lp0"));
    // 5 is what the fake settings return from AppSkin, so the skin is taken from there.
    EXPECT_EQ(LocalData.Skin, 5);
    EXPECT_EQ(dm.gl_Color, 0xF0F0F0);
    ASSERT_TRUE(dm.Gl_FormData);
    // The form data list exists after the start but is empty; screens fill it later.
    EXPECT_EQ(dm.Gl_FormData->Count(), 0);
}

// One row of the start-up test. The events are looked for in their order, with others allowed in
// between.
struct StartCase {
    const char *name;
    int args;
    bool loginAccepted;
    const char *product;
    QStringList devices;
    QStringList expectedEvents;   // in this order among the journal
    int color;
    char barcodeStart;
};

// Checks the choice of login, the quit after a refusal, the screen colour and the default barcode
// symbol. A refused login disconnects in two ways: the dialog's closes the connection, the
// automatic one's goes through the broker.
TEST_F(DataModuleTest, StartUpChoosesTheLoginAndEndsTheProgramWhenItIsRefused)
{
    const StartCase cases[] = {
        {"no arguments: the dialog", 0, true, "Debian", {}, {"manual login"}, 0xF0F0F0, '^'},
        {"arguments: the automatic login", 2, true, "Debian", {}, {"auto login"}, 0xF0F0F0, '^'},
        {"dialog refused", 0, false, "Debian", {}, {"manual login", "close", "quit -1"}, 0xF0F0F0, '^'},
        {"automatic login refused",
         1,
         false,
         "Debian",
         {},
         {"auto login", "broker disconnect", "quit -1"},
         0xF0F0F0,
         '^'},
        {"old Windows keeps screen colours", 0, true, "Microsoft Windows XP", {}, {"manual login"}, 0, '^'},
        {"old server Windows too", 0, true, "Microsoft Windows 2003", {"BarckodeStart="}, {"manual login"}, 0, '^'},
    };
    for (const auto &c : cases) {
        j.events.clear();
        shell.args = c.args;
        login.accept = c.loginAccepted;
        shell.productName = QString::fromUtf8(c.product);
        settings.client["Devices"] = c.devices;
        TDM dm(services);
        dm.DataModuleCreate(&dm);
        // The search starts at the end of the hourglass, which keeps events of the connect phase,
        // such as its own "broker disconnect", from being taken for the login's.
        int at = j.indexOf("cursor back");
        for (const QString &e : c.expectedEvents) {
            // Looking past the previous match is what checks the order and not just the presence.
            const int next = j.events.indexOf(e, at + 1);
            EXPECT_GT(next, at) << c.name << ": " << e.toStdString();
            at = next;
        }
        // Counted and not merely found, so a quit requested twice would fail too.
        EXPECT_EQ(j.events.count("quit -1"), c.loginAccepted ? 0 : 1) << c.name;
        EXPECT_EQ(dm.gl_Color, c.color) << c.name;
        EXPECT_EQ(dm.gl_BarcodeStartSymbol, QLatin1Char(c.barcodeStart)) << c.name;
        EXPECT_TRUE(dm.Gl_FormData) << c.name;   // start-up goes on after a refused login
    }
}

// Without a connection the start stops before the login. The tail shows two quit requests, one
// before and one after the final error box.
TEST_F(DataModuleTest, NoConnectionAtStartUpShowsBothMessagesAndQuits)
{
    settings.client["User"] = QStringList{"Language=ENG"};
    TDM dm(services);
    remote.connection->failWith = "refused";
    dm.DataModuleCreate(&dm);
    // answerYes is false by default, so no settings window stands between the question and the
    // rest.
    const QStringList tail = j.events.mid(j.indexOf("question box"));
    EXPECT_EQ(tail, (QStringList{"question box", "cursor back", "quit -1", "error box", "quit -1"}));
    EXPECT_EQ(j.indexOf("manual login"), -1);
    // The list is made in the later part of the start, which is not reached here, in contrast to a
    // refused login.
    EXPECT_FALSE(dm.Gl_FormData);
}

// CreateCDS works in a fixed order: a provider, a dataset named "cds" plus the provider's name,
// the data request and the opening. Each of the three parts below stops at a different point of
// it.
TEST_F(DataModuleTest, CreateCDSBindsANewProviderAndRequestsItsData)
{
    TDM dm(services);
    const Variant filter = VarArrayOf({VarArrayOf({"Closed", "=", 0, ""})});
    const Variant params = VarArrayOf({VarArrayOf({"Comp_Id", "1"})});
    TIncClientDataSet *ds = dm.CreateCDS(103, filter, params, true, 2);
    EXPECT_NE(ds, nullptr);
    const QStringList tail = j.events.mid(j.indexOf("CreateDynamicProvider 1"));
    // Form 103 and index 2 are passed on unchanged, and the final 0 says that no field description
    // is wanted.
    EXPECT_EQ(tail,
              (QStringList{"CreateDynamicProvider 1", "dataset cdsProv7 Prov7",
                           "RequestData 103 2 Prov7 [Closed] '' [Comp_Id] 0", "open dataset"}));

    j.events.clear();
    // With form id 0 there is nothing to request, so the caller gets an unopened dataset bound to
    // its provider.
    EXPECT_NE(dm.CreateCDS(0, Variant::Null(), Variant::Null(), true, 0), nullptr);
    EXPECT_EQ(j.events, (QStringList{"CreateDynamicProvider 1", "dataset cdsProv7 Prov7"}));

    // Set on the existing proxy, because the switch in FakeRemote would not act before the next
    // one is made.
    remote.server->failProvider = true;
    // An exception inside CreateCDS is logged and turned into a null result, so callers have to
    // test for null.
    EXPECT_EQ(dm.CreateCDS(103, filter, params, true, 0), nullptr);
    EXPECT_EQ(shell.logs, QStringList{"TDM.CreateCDS: no provider"});
}

// The ids are quoted and joined with commas, with inner quotes doubled: 12 and 7'3 become
// '12','7''3'. The settings texts travel beside them in the same order.
TEST_F(DataModuleTest, ShutDownPushesChangedUserSettingsWithQuotedIds)
{
    remote.userSettings.changed = true;
    remote.userSettings.records = {{Variant(12), "<a/>"}, {Variant("7'3"), "<b/>"}};
    {
        TDM dm(services);
        dm.SetUpRemoteCon();
        auto entry = std::make_shared<int>(5);
        std::weak_ptr<int> watch = entry;
        dm.Gl_FormData = std::make_unique<TFormDataList>();
        // The pointer is moved in, so the list is the sole owner and the weak pointer shows
        // exactly when the list lets go.
        dm.Gl_FormData->AddObject("103", std::move(entry));
        j.events.clear();
        dm.DataModuleDestroy(&dm);
        EXPECT_TRUE(watch.expired());
        EXPECT_FALSE(dm.Gl_FormData);
    }
    // The block's end destroys the module a second time after the explicit call. The journal still
    // holds one update and one close, so the shut-down does its work once.
    EXPECT_EQ(j.events, (QStringList{"UpdateUserSettings [<a/>|<b/>] '12','7''3'", "close"}));
    EXPECT_TRUE(shell.logs.isEmpty());
}

// A refused update must not keep the connection open. The shut-down is started here by the
// destructor alone, so the log entry also shows that the destructor runs it.
TEST_F(DataModuleTest, ShutDownLogsARefusedSettingsUpdateAndStillCloses)
{
    remote.userSettings.changed = true;
    remote.userSettings.records = {{Variant(1), "<a/>"}};
    // Copied into the proxy when it is made, hence set before SetUpRemoteCon.
    remote.updateResult = -1;
    {
        TDM dm(services);
        dm.SetUpRemoteCon();
        j.events.clear();
    }
    EXPECT_EQ(shell.logs, QStringList{"TDM.DataModuleDestroy: Error applying user settings"});
    EXPECT_EQ(j.events.last(), QStringLiteral("close"));
}

// The changed flag is left false, so closing the connection is all that may happen.
TEST_F(DataModuleTest, ShutDownWithoutChangesSendsNothing)
{
    {
        TDM dm(services);
        dm.SetUpRemoteCon();
        j.events.clear();
    }
    EXPECT_EQ(j.events, QStringList{"close"});
}

// ---- the module of the product over loopback -------------------------------------------------------------------

TEST(DMTimeoutSeconds, MillisecondTextsBecomeBoundedSeconds)
{
    // The arguments below are a default of 7 and a cap of 30 seconds. "250" gives 0.25, "12000000"
    // is 12000 seconds and is cut to 30, and empty, unreadable, zero or negative texts give 7.
    struct Case {
        const char *text;
        double expected;
    };
    const Case cases[] = {
        {"5000", 5}, {"250", 0.25}, {"12000000", 30}, {"", 7}, {"abc", 7}, {"0", 7}, {"-3000", 7}, {" 9000 ", 9},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(DMTimeoutSeconds(QString::fromUtf8(c.text), 7, 30), c.expected) << c.text;
}

// Fills the places of parameters for which a scripted answer returns no value.
const QCborValue kUndefined{QCborSimpleType::Undefined};

// Serves fixed rows from memory. The caller can keep the returned pointer and ask later how many
// times the provider was opened.
std::shared_ptr<TMemoryDataProvider> rowsProvider(const QList<TPacketField> &fields, const QList<QList<Variant>> &rows)
{
    TDataPacket p;
    p.Fields = fields;
    p.Rows = rows;
    return std::make_shared<TMemoryDataProvider>(p);
}

// A settings folder of its own, the scripted server and UI service, the error log's messages collected.
class DataModuleLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tmp = MakeTestFolder(QStringLiteral("dmwire"));
        ASSERT_TRUE(tmp->isValid());
        root = tmp->path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("docs/Corvan"));
        QDir().mkpath(root + QStringLiteral("bin"));
        // Kept so that TearDown can put the system folder back; the other overrides are simply
        // cleared.
        previousSystemDir = IP_GetWinSysDir();
        // These overrides point each settings path into the temporary folder, so the tests neither
        // read nor change the settings of the user running them.
        SetMyDocumentsDirOverride(root + QStringLiteral("docs"));
        SetExecutablePath(root + QStringLiteral("bin/CorvanClient"));
        SetSystemDirectory(root + QStringLiteral("etc"));
        c_CorvanMyDocumentsDir = QStringLiteral("Corvan");
        // The base package named the ini after the test executable when it loaded.
        CorvanClientINIFileName = QStringLiteral("CorvanClient.ini");
        // Collected messages let a test state that nothing was logged, since handlers log their
        // failures and do not raise them.
        SetWriteToLogHook([this](const QString &m) { logged << m; });
        previousUI = SetUIService(&ui);
        // Makes a scripted service's failure, such as a dialog that was not expected, fail the
        // test that caused it.
        ui.OnFailure = [](const QString &m) { ADD_FAILURE() << m.toStdString(); };
        LocalData = TLocalData();
        doExit = false;
    }
    void TearDown() override
    {
        // The previous service goes back first, because ui is a member of this fixture and is
        // destroyed after TearDown.
        SetUIService(previousUI);
        SetWriteToLogHook(nullptr);
        SetSystemDirectory(previousSystemDir);
        SetExecutablePath(QString());
        SetMyDocumentsDirOverride(QString());
        LocalData = TLocalData();
    }
    // Replaces the whole file, so a test can point the next SetUpRemoteCon to another port by
    // calling this again. It holds an ASSERT and therefore has to return void.
    void writeClientIni(const QString &address, const QString &port)
    {
        QFile f(root + QStringLiteral("docs/Corvan/CorvanClient.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Server]\nServerAddress=%1\nServerPort=%2\n").arg(address, port).toUtf8());
    }
    // Takes the method's definition from the catalogue by name, so the scripted server offers it
    // with the product's own parameters.
    void publish(const char *name) { server.Publish(ServerMethod(ServerMethodIndex(name))); }

    std::unique_ptr<QTemporaryDir> tmp;
    QString root, previousSystemDir;
    QStringList logged;
    TScriptedUIService ui;
    TUIService *previousUI = nullptr;
    TScriptedServer server;
};

// One long run through the life of the module over a real socket. The parts build on each other:
// the provider, dataset and session of one part are used by the next, so their order matters.
TEST_F(DataModuleLoopbackTest, ConnectsOpensDatasetsThroughTheBrokerReconnectsAndPushesSettingsAtTheEnd)
{
    writeClientIni(QStringLiteral("localhost"), QString::number(server.Port()));
    for (const char *m : {"GetSessionId", "CreateDynamicProvider", "RequestData", "UpdateUserSettings"}) publish(m);
    // Guards the list and the counter that the server's handler changes while it serves the call.
    std::mutex mu;
    QStringList seenAtSessionId;   // connections and live registrations when the server handed out a session
    int sessions = 0;
    server.On(QStringLiteral("GetSessionId"), [&](const TScriptedServer::TCall &) {
        std::lock_guard lock(mu);
        // Records the server's state at the moment the session is handed out, which later proves
        // that the callback connection is opened after it and not before.
        seenAtSessionId << QStringLiteral("%1 connections, %2 registrations")
                               .arg(server.Connections())
                               .arg(server.Registrations().size());
        return TScriptedServer::Answer({}, QStringLiteral("S%1").arg(++sessions));
    });
    server.On(QStringLiteral("CreateDynamicProvider"), [](const TScriptedServer::TCall &) {
        // The answer lists the parameters by position, here the returned provider name and an
        // untouched input, followed by the method's result 0.
        return TScriptedServer::Answer({QStringLiteral("dsp1"), kUndefined}, 0);
    });
    server.On(QStringLiteral("RequestData"), [](const TScriptedServer::TCall &) {
        QCborArray p;
        // RequestData has eight parameters, and index 6 is the field description, the one returned
        // value; it comes back as null.
        for (int i = 0; i < 8; ++i) p.append(i == 6 ? QCborValue(nullptr) : kUndefined);
        return TScriptedServer::Answer(p, 0);
    });
    server.On(QStringLiteral("UpdateUserSettings"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({kUndefined, kUndefined}, 0);
    });
    auto items = rowsProvider({TPacketField{QStringLiteral("ID"), TFieldType::ftInteger},
                               TPacketField{QStringLiteral("Name"), TFieldType::ftWideString, 40}},
                              {{Variant(1), Variant(QStringLiteral("Гуми"))},
                               {Variant(2), Variant(QStringLiteral("Масло"))},
                               {Variant(3), Variant(QStringLiteral("Филтър"))}});
    server.AddProvider(QStringLiteral("dsp1"), items);
    // A second provider for the settings dataset. Its two rows let the shut-down part tell a
    // changed record from an unchanged one.
    server.AddProvider(
        QStringLiteral("dspUS"),
        rowsProvider({TPacketField{QStringLiteral("ID"), TFieldType::ftInteger},
                      TPacketField{QStringLiteral("Settings"), TFieldType::ftWideString, 200}},
                     {{Variant(1), Variant(QStringLiteral("<a/>"))}, {Variant(2), Variant(QStringLiteral("<b/>"))}}));

    // Made without services, so the module runs with the product's own connection, broker and
    // shell.
    auto dm = std::make_unique<TDM>();
    ASSERT_TRUE(dm->SetUpRemoteCon());

    // The ini file's values, the name resolved for the connection, the time-outs bounded.
    EXPECT_EQ(LocalData.Host, QStringLiteral("localhost"));
    EXPECT_EQ(LocalData.Port, QString::number(server.Port()));
    EXPECT_EQ(dm->dsConnection().Param(QStringLiteral("HostName")), QStringLiteral("127.0.0.1"));
    TSQLConnection &sql = dynamic_cast<TDMSQLConnection &>(dm->dsConnection()).SQLConnection();
    // The configured 12000000 milliseconds are 12000 seconds, so both time-outs are expected at
    // their caps.
    EXPECT_DOUBLE_EQ(sql.ConnectTimeout, kDMConnectTimeoutCap);
    EXPECT_DOUBLE_EQ(sql.CommunicationTimeout, kDMCommunicationTimeoutCap);

    // After the connect: the session id asked on the call connection, then the callback registered under the
    // new client id and that session on a second connection.
    const QString client1 = LocalData.ClientID;
    EXPECT_FALSE(client1.isEmpty());
    EXPECT_EQ(LocalData.SessionID, QStringLiteral("S1"));
    // One connection and no registration: the session was asked for before the callback channel
    // was opened.
    EXPECT_EQ(seenAtSessionId, QStringList{QStringLiteral("1 connections, 0 registrations")});
    EXPECT_EQ(server.Registrations(), QStringList{client1 + QStringLiteral("/S1")});
    // One connection carries the calls and the other the callbacks.
    EXPECT_EQ(server.Connections(), 2);
    EXPECT_TRUE(dm->ConBroker().HasConnection());
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();

    // A dataset on a new provider, its data requested and read through the broker.
    const Variant filter = VarArrayOf({VarArrayOf({"Closed", "=", 0, ""})});
    const Variant params = VarArrayOf({VarArrayOf({"Comp_Id", "1"})});
    TIncClientDataSet *ds = dm->CreateCDS(103, filter, params, true, 2);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Owner(), dm.get());
    EXPECT_EQ(ds->Name(), QStringLiteral("cdsdsp1"));
    EXPECT_EQ(ds->ProviderName(), QStringLiteral("dsp1"));
    ASSERT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Гуми"));
    const auto requests = server.Calls(QStringLiteral("RequestData"));
    // A single request is expected, and its parameters are then checked by their position in the
    // call.
    ASSERT_EQ(requests.size(), 1);
    const QCborArray &rp = requests[0].Params;
    EXPECT_EQ(rp.at(0).toInteger(), 103);
    EXPECT_EQ(rp.at(1).toInteger(), 2);
    EXPECT_EQ(rp.at(2).toString(), QStringLiteral("dsp1"));
    EXPECT_EQ(VarToStr(CborToVariant(rp.at(3))[0][0]), QStringLiteral("Closed"));
    EXPECT_EQ(rp.at(4).toString(), QString());
    EXPECT_EQ(VarToStr(CborToVariant(rp.at(5))[0][1]), QStringLiteral("1"));
    // The last parameter asks for no field description, in line with the null the scripted server
    // returns for it.
    EXPECT_EQ(rp.at(7).toInteger(), 0);

    // The server hands out a provider name the module already uses: the new dataset gets a free name.
    TIncClientDataSet *again = dm->CreateCDS(0, Variant::Null(), Variant::Null(), true, 0);
    ASSERT_NE(again, nullptr);
    // The first dataset is still alive under cdsdsp1, and component names within one owner have to
    // differ, so the suffix _2 is added.
    EXPECT_EQ(again->Name(), QStringLiteral("cdsdsp1_2"));
    EXPECT_FALSE(again->Active());   // no SQL_ID: nothing requested, nothing opened
    delete again;                    // the caller frees it

    // The link is closed: the proxy goes; the next call reconnects with a new proxy, session and callback,
    // and the open dataset reads again through the same broker.
    dm->dsConnection().Close();
    dm->GetServerMethods();
    EXPECT_EQ(LocalData.SessionID, QStringLiteral("S2"));
    EXPECT_NE(LocalData.ClientID, client1);
    EXPECT_EQ(server.Registrations(), QStringList{LocalData.ClientID + QStringLiteral("/S2")});
    // Two preparations of the same method show that the new proxy prepared it again and did not
    // reuse a command of the closed connection.
    EXPECT_EQ(server.Count(QStringLiteral("prepare"), QStringLiteral("GetSessionId")), 2);
    // The dataset was not told about the reconnect. Its reading again proves that the broker leads
    // to the new connection.
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 3);
    // One opening by CreateCDS and one by the reopening, so the rows came from the server and not
    // from memory.
    EXPECT_EQ(items->OpenCount(), 2);

    // Shut-down: the changed user settings go to the server, then the datasets go with the module.
    TIncClientDataSet *us = dm->cdsUserSettings();
    ASSERT_NE(us, nullptr);
    // The module makes this dataset without data, so the test binds it to a provider of its own
    // before opening it.
    us->SetProviderName(QStringLiteral("dspUS"));
    us->Open();
    // The second row is edited on purpose, so that the first stays unchanged in the comparison
    // below.
    us->Last();
    us->Edit();
    us->FieldByName(QStringLiteral("Settings"))->SetAsString(QStringLiteral("<b2/>"));
    us->Post();
    TWeak<TIncClientDataSet> watch(ds);
    // Destroying the module sends the settings first; the weak reference then shows that the
    // datasets it owns went with it.
    dm.reset();
    EXPECT_FALSE(watch);
    const auto updates = server.Calls(QStringLiteral("UpdateUserSettings"));
    ASSERT_EQ(updates.size(), 1);
    // Both records are sent, also the unchanged first one, and the ids '1','2' follow the same
    // order.
    EXPECT_EQ(VarToStr(CborToVariant(updates[0].Params.at(0))[0]), QStringLiteral("<a/>"));
    EXPECT_EQ(VarToStr(CborToVariant(updates[0].Params.at(0))[1]), QStringLiteral("<b2/>"));
    EXPECT_EQ(updates[0].Params.at(1).toString(), QStringLiteral("'1','2'"));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
}

// Covers two ways back from a lost link: setting up the connection anew, and a plain Open on a
// connection that still looks open to the module.
TEST_F(DataModuleLoopbackTest, ALostLinkIsOpenedAfreshWithANewSessionAndCallback)
{
    writeClientIni(QStringLiteral("127.0.0.1"), QString::number(server.Port()));
    publish("GetSessionId");
    publish("CheckConnection");
    // Raised in the server's handler, so S1, S2 and S3 count the sessions handed out.
    std::atomic<int> sessions{0};
    server.On(QStringLiteral("GetSessionId"), [&](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({}, QStringLiteral("S%1").arg(++sessions));
    });
    server.On(QStringLiteral("CheckConnection"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, true); });
    TDM dm;
    ASSERT_TRUE(dm.SetUpRemoteCon());
    ASSERT_TRUE(dm.GetServerMethods()->CheckConnection());

    // Reconnecting as the reconnect code does: the settings read again and the connection opened anew.
    server.DropConnections();
    // The first call after the drop raises; it does not reconnect quietly, so reconnecting is left
    // to the caller.
    EXPECT_THROW(dm.GetServerMethods()->CheckConnection(), ENetError);
    ASSERT_TRUE(dm.SetUpRemoteCon());
    EXPECT_EQ(LocalData.SessionID, QStringLiteral("S2"));
    EXPECT_TRUE(dm.dsCallbackManager()->HasCallback(QStringLiteral("S2")));
    // The callback of the lost session must be gone, not merely joined by the new one.
    EXPECT_FALSE(dm.dsCallbackManager()->HasCallback(QStringLiteral("S1")));
    EXPECT_TRUE(server.Registrations().contains(LocalData.ClientID + QStringLiteral("/S2")));
    EXPECT_TRUE(dm.GetServerMethods()->CheckConnection());

    // Opening a connection whose link was lost opens it again rather than keeping the dead one.
    server.DropConnections();
    EXPECT_THROW(dm.GetServerMethods()->CheckConnection(), ENetError);
    dm.dsConnection().Open();
    // A third session id shows that the connect handler ran again, which it would not have done if
    // Open had taken the connection for open.
    EXPECT_EQ(LocalData.SessionID, QStringLiteral("S3"));
    EXPECT_TRUE(dm.GetServerMethods()->CheckConnection());
    EXPECT_TRUE(dm.dsCallbackManager()->HasCallback(QStringLiteral("S3")));
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
}

// A reconnect after a failed attempt (which took the broker off the connection) whose session steps fail: the
// broker is on the connection again, so an open screen's dataset still reads from the server.
TEST_F(DataModuleLoopbackTest, AReconnectWhoseSessionFailsStillServesTheScreensDatasets)
{
    writeClientIni(QStringLiteral("127.0.0.1"), QString::number(server.Port()));
    for (const char *m : {"GetSessionId", "CreateDynamicProvider", "RequestData"}) publish(m);
    std::atomic<int> sessions{0};
    server.On(QStringLiteral("GetSessionId"), [&](const TScriptedServer::TCall &) {
        // The counter is raised before the comparison, so the first request succeeds and each
        // later one is refused.
        if (++sessions > 1) return TScriptedServer::Error(QStringLiteral("No free session"));
        return TScriptedServer::Answer({}, QStringLiteral("S1"));
    });
    server.On(QStringLiteral("CreateDynamicProvider"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({QStringLiteral("dsp1"), kUndefined}, 0);
    });
    server.On(QStringLiteral("RequestData"), [](const TScriptedServer::TCall &) {
        QCborArray p;
        for (int i = 0; i < 8; ++i) p.append(i == 6 ? QCborValue(nullptr) : kUndefined);
        return TScriptedServer::Answer(p, 0);
    });
    TPacketField id;
    id.Name = QStringLiteral("ID");
    id.DataType = TFieldType::ftInteger;
    auto items = rowsProvider({id}, {{Variant(1)}, {Variant(2)}});
    server.AddProvider(QStringLiteral("dsp1"), items);

    TDM dm;
    ASSERT_TRUE(dm.SetUpRemoteCon());
    // Opened while all is well; this dataset plays the open screen that has to survive the failed
    // reconnect.
    TIncClientDataSet *ds = dm.CreateCDS(103, Variant::Null(), Variant::Null(), true, 0);
    ASSERT_NE(ds, nullptr);
    ASSERT_TRUE(ds->Active());

    // The first attempt finds no server: the broker is taken off the connection.
    dm.SetReconnecting(true);
    const quint16 freePort = TScriptedServer::FreePort();
    ASSERT_NE(freePort, 0);
    // The port is free, so the attempt fails before any session is asked for.
    writeClientIni(QStringLiteral("127.0.0.1"), QString::number(freePort));
    EXPECT_FALSE(dm.SetUpRemoteCon());
    EXPECT_FALSE(dm.ConBroker().HasConnection());

    // The second reaches it, but the server hands out no session.
    writeClientIni(QStringLiteral("127.0.0.1"), QString::number(server.Port()));
    EXPECT_TRUE(dm.SetUpRemoteCon());
    dm.SetReconnecting(false);
    // Two requests: the first login and this attempt. The one against the free port did not reach
    // the server.
    EXPECT_EQ(sessions.load(), 2);
    EXPECT_TRUE(logged.join(QLatin1Char('\n')).contains(QStringLiteral("No free session")))
        << logged.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(dm.ConBroker().HasConnection());
    EXPECT_TRUE(dm.ConBroker().Connected());
    ds->Close();
    // The dataset reads through the reattached broker although the module has no new session.
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(items->OpenCount(), 2);
}

// The shell goes on after the module's start only while the broker is connected: a refused login (dialog or
// automatic, whichever the command line chooses) leaves it disconnected, with the quit request posted.
TEST_F(DataModuleLoopbackTest, AfterTheStartTheBrokerIsConnectedOnlyWhenTheLoginWasAccepted)
{
    writeClientIni(QStringLiteral("127.0.0.1"), QString::number(server.Port()));
    publish("GetSessionId");
    server.On(QStringLiteral("GetSessionId"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S1")); });
    // The second round starts with a new module, so nothing of the accepted login carries over.
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "login accepted" : "login refused");
        TDM dm;
        int logins = 0;
        QList<int> quits;
        // Both hooks count into one variable, because which login is chosen depends on the command
        // line of the test program.
        dm.Production()->Login.OnManualLogin = [&] {
            ++logins;
            return accepted;
        };
        dm.Production()->Login.OnAutoLogin = [&] {
            ++logins;
            return accepted;
        };
        dm.Production()->Shell.OnQuitRequest = [&](int code) { quits << code; };
        dm.DataModuleCreate(&dm);
        EXPECT_EQ(logins, 1);
        EXPECT_EQ(dm.ConBroker().Connected(), accepted);
        EXPECT_EQ(dm.dsConnection().Connected(), accepted);
        // A refused login leads to exactly one quit request, in contrast to a failed connection,
        // which leads to two.
        EXPECT_EQ(quits, accepted ? QList<int>{} : QList<int>{-1});
        // A refusal shows no message box: the user made that choice and the module adds nothing to
        // it.
        EXPECT_TRUE(ui.ShownOf(TShownKind::MessageBox).isEmpty());
    }
}

// A form that also offers the splash interface, by which the shell tells it from an ordinary
// window. It records each option it is sent.
class TSplashForm : public TForm, public ISplashIntf {
public:
    using TForm::TForm;
    void NotifySplash(int inOption) override { options << inOption; }
    QList<int> options;
};

// Uses the product's shell without a data module. The windows are brought to the front one after
// the other, because HideSplash looks at the active form.
TEST_F(DataModuleLoopbackTest, TheShellTellsTheSplashAndPostsTheQuitToTheApplication)
{
    TDMPlatformShell shell;
    EXPECT_EQ(shell.ExeFolder(), root + QStringLiteral("bin"));
    EXPECT_EQ(shell.SystemFolder(), root + QStringLiteral("etc"));
    // An unset system folder must stay empty and not become a default, since the module skips the
    // fallback file in that case.
    SetSystemDirectory(QString());
    EXPECT_EQ(shell.SystemFolder(), QString());

    shell.HideSplash();   // no active form: nothing to tell
    auto *plain = new TForm(nullptr);
    plain->SetVisible(true);
    plain->BringToFront();
    shell.HideSplash();   // a form that is no splash window is left alone
    auto *splash = new TSplashForm(nullptr);
    splash->SetVisible(true);
    splash->BringToFront();
    shell.HideSplash();
    // Option 0 arrived once, so the calls made before this window was in front did not reach it.
    EXPECT_EQ(splash->options, QList<int>{0});
    delete splash;
    delete plain;

    ASSERT_FALSE(Application()->Terminated());
    shell.PostQuit(-1);
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(Application()->ExitCode(), -1);
    // The application object is shared by the tests of this program, so its end state and exit
    // code are reset here.
    Application()->ClearTerminated();
    Application()->SetExitCode(0);
    // The quit posted to Qt's loop is taken back, so it cannot end the event loop of a later test of this program.
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

// One row of the failed start. An empty reason checks just the common first line, for a failure
// whose wording depends on the system.
struct StartFailureCase {
    const char *name;
    const char *port;     // "free": a port nobody listens on
    const char *reason;   // part of the failure's message shown in the question
    TModalResult answer;
    int settingsDialogs;
};

// Both failures take the same path through two boxes, first the question and then the warning. The
// settings window opens after a Yes and not after a No.
TEST_F(DataModuleLoopbackTest, WithoutAServerTheStartAsksAboutTheSettingsWarnsAndRequestsTheQuit)
{
    const quint16 freePort = TScriptedServer::FreePort();
    ASSERT_NE(freePort, 0);
    const StartFailureCase cases[] = {
        {"a port that is no number", "20x30", "Invalid server port \"20x30\"", mrNo, 0},
        {"nobody listens, the settings are opened", "free", "", mrYes, 1},
    };
    for (const auto &c : cases) {
        // The UI service is shared by the cases, so boxes and expectations of the case before are
        // removed.
        ui.Clear();
        const QString port =
            QString::fromUtf8(c.port) == QLatin1String("free") ? QString::number(freePort) : QString::fromUtf8(c.port);
        writeClientIni(QStringLiteral("127.0.0.1"), port);
        TDM dm;
        QList<int> quits;
        int dialogs = 0;
        // The hooks stand in for the real quit and the real settings window, so the start can go
        // through to its end inside the test.
        dm.Production()->Shell.OnQuitRequest = [&](int code) { quits << code; };
        dm.Production()->Shell.OnConnectionSettings = [&](bool english, const QStringList &) {
            EXPECT_FALSE(english) << c.name;
            ++dialogs;
        };
        // Expected in this order: the question gets the answer of the case, the warning after it
        // can only be confirmed.
        ui.ExpectMessage(c.answer, QStringLiteral("Желаете ли да редактирате настройките за връзка?"));
        ui.ExpectMessage(mrOk, QStringLiteral("Грешка при свързване със сървъра."));
        dm.DataModuleCreate(&dm);

        // Nothing may be left over, or one of the two boxes was not shown.
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.name;
        const QList<TShownItem> boxes = ui.ShownOf(TShownKind::MessageBox);
        ASSERT_EQ(boxes.size(), 2) << c.name;
        EXPECT_EQ(boxes[0].Box.DlgType, mtError) << c.name;
        EXPECT_EQ(boxes[0].Box.Buttons, mbYesNo) << c.name;
        EXPECT_TRUE(boxes[0].Box.Text.startsWith(QStringLiteral("Грешка при свързване със сървъра.\n") +
                                                 QString::fromUtf8(c.reason)))
            << c.name << ": " << boxes[0].Box.Text.toStdString();
        EXPECT_EQ(boxes[1].Box.Text, QStringLiteral("Грешка при свързване със сървъра.")) << c.name;
        EXPECT_EQ(boxes[1].Box.Buttons, mbOKOnly) << c.name;
        EXPECT_EQ(dialogs, c.settingsDialogs) << c.name;
        // One request follows the failed connection and one the warning, whatever the user
        // answered to the question.
        EXPECT_EQ(quits, (QList<int>{-1, -1})) << c.name;
        EXPECT_EQ(Screen()->Cursor(), crDefault) << c.name;
        // The hourglass was shown during the attempt, and the check above makes sure it did not
        // stay after the failure.
        EXPECT_TRUE(ui.CursorHistory().contains(crHourGlass)) << c.name;
        EXPECT_FALSE(dm.ConBroker().HasConnection()) << c.name;
        EXPECT_FALSE(dm.ConBroker().Connected()) << c.name;
    }
}

}   // namespace
}
