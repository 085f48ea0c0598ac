// A data module for screen tests on scripted services (header only; the tests that include it link the base
// package): always connected, its broker an in-memory remote
// server, its proxy answering CreateDynamicProvider and RequestData from tables the test sets per FormID.
#pragma once

#include "base/connection/DataModule.h"
#include "base/connection/DataModuleServices.h"
#include "platform/data/RemoteServer.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <memory>

// Scripted tables travel from TScreenDataModule through the remote factory into the server, which
// looks them up by FormID. CreateDynamicProvider hands out a name, and a successful RequestData
// registers that form's rows in the broker under the name it is given. The broker has to be
// created before the server, because the server keeps a reference to it.
struct TScreenTable {
    TDataPacket Data;       // every row of the screen's query
    Variant Descriptions;   // the field description rows RequestData returns
    int Result = 0;         // RequestData's answer
};

// One object plays both roles, so a provider registered by RequestData is found on the same broker
// the data module was given. Disconnect changes nothing: Connected stays true.
class TScreenBroker : public IDMBroker, public TMemoryRemoteServer {
public:
    void AttachProviderConnection() override {}
    void ClearConnection() override {}
    bool HasConnection() const override { return true; }
    bool Connected() const override { return true; }
    void Disconnect() override {}
};

class TScreenServer : public IDMServer {
public:
    explicit TScreenServer(TScreenBroker &broker) : broker(broker) {}
    TrdmCorvanClient *Proxy() override { return nullptr; }
    QString GetSessionId() override { return QStringLiteral("S1"); }
    int CreateDynamicProvider(QString &ProviderName, bool) override
    {
        // The counter rises before use, so the first name is P1 and the next P2; no two calls on
        // one server share a provider.
        ProviderName = QStringLiteral("P%1").arg(++providers);
        calls << "CreateDynamicProvider " + ProviderName;
        return 0;
    }
    int RequestData(int FormID, int DSIndex, const QString &ProviderName, const Variant &Filter, const QString &Order,
                    const Variant &, Variant &FieldDescr, int) override
    {
        // Recorded before the lookup, so failed requests show too. Form 7, index 0, P1 and no
        // order give "RequestData 7 0 P1 ''". Indexes in filters differ from those in calls, which
        // also holds the CreateDynamicProvider lines.
        calls << QStringLiteral("RequestData %1 %2 %3 '%4'").arg(FormID).arg(DSIndex).arg(ProviderName, Order);
        filters << Filter;
        // Tested first because operator[] on this non-const hash would insert an empty table with
        // Result 0, and an unknown form would then succeed.
        if (!tables.contains(FormID)) return -1;
        const TScreenTable &t = tables[FormID];
        // A scripted failure leaves before anything is registered, with FieldDescr untouched.
        if (t.Result != 0) return t.Result;
        broker.Register(ProviderName, std::make_shared<TMemoryDataProvider>(t.Data));
        FieldDescr = t.Descriptions;
        return 0;
    }
    int UpdateUserSettings(const Variant &, const QString &) override { return 0; }

    TScreenBroker &broker;
    QHash<int, TScreenTable> tables;
    QStringList calls;
    QList<Variant> filters;
    int providers = 0;
};

class TScreenConnection : public IDMConnection {
public:
    void SetParam(const QString &name, const QString &value) override { params[name] = value; }
    QString Param(const QString &name) const override { return params.value(name); }
    void Open() override {}
    void Close() override {}
    bool Connected() const override { return true; }
    QHash<QString, QString> params;
};

// Ownership of what it creates goes to the caller; the raw pointers kept here are valid only while
// the caller keeps those objects.
class TScreenRemote : public IDMRemoteFactory {
public:
    std::unique_ptr<IDMConnection> CreateConnection() override { return std::make_unique<TScreenConnection>(); }
    std::unique_ptr<IDMBroker> CreateBroker(IDMConnection &) override
    {
        auto b = std::make_unique<TScreenBroker>();
        broker = b.get();
        return b;
    }
    std::unique_ptr<IDMServer> CreateServer(IDMConnection &, bool) override
    {
        auto s = std::make_unique<TScreenServer>(*broker);
        // A copy: later changes to the factory's tables do not reach this server, so a test
        // changes server().tables instead.
        s->tables = tables;
        server = s.get();
        return s;
    }
    std::unique_ptr<IDMCallbackManager> CreateCallbackManager(const TDMCallbackSettings &) override { return nullptr; }
    IDMUserSettings *UserSettings() override { return nullptr; }
    TIncClientDataSet *CreateClientDataSet(const QString &, const QString &) override { return nullptr; }
    void OpenClientDataSet(TIncClientDataSet *) override {}

    TScreenBroker *broker = nullptr;
    TScreenServer *server = nullptr;
    QHash<int, TScreenTable> tables;   // handed to the server when it is made
};

class TScreenShell : public IDMShell {
public:
    void LogError(const QString &proc, const QString &msg) override { logs << proc + ": " + msg; }
    void FixDecimalSeparator() override {}
    int CommandLineArgCount() override { return 0; }
    QString ExeFolder() override { return QString(); }
    QString SystemFolder() override { return QString(); }
    QString WindowsProductName() override { return QString(); }
    int ButtonFaceColor() override { return 0xF0F0F0; }
    QString NewSessionId() override { return QStringLiteral("C1"); }
    QString ResolveHost(const QString &host) override { return host; }
    void SetHourglass(bool) override {}
    void ProcessMessages() override {}
    void PostQuit(int) override {}
    void HideSplash() override {}
    void ShowError(const QString &) override {}
    bool AskErrorYesNo(const QString &) override { return false; }
    void ShowConnectionSettings(bool, const QStringList &) override {}
    QStringList logs;
};

// The module itself: DM while it lives.
class TScreenDataModule {
public:
    explicit TScreenDataModule(const QHash<int, TScreenTable> &tables)
    {
        // Set before the TDM exists, so that any server it creates gets the tables.
        remote.tables = tables;
        TDMServices s;
        s.Shell = &shell;
        s.Remote = &remote;
        dm = std::make_unique<TDM>(s);
        DM = dm.get();
        dm->Gl_FormData = std::make_unique<TFormDataList>();
    }
    ~TScreenDataModule()
    {
        // Freed while DM still points to it, so code run by its destructor can still use DM.
        dm.reset();
        DM = nullptr;
    }
    TScreenServer &server()
    {
        // remote.server is null until CreateServer has run, so this call comes before the
        // dereference.
        dm->ServerCalls();
        return *remote.server;
    }

    // The shell and remote are declared before dm, which holds pointers to them, so they outlive
    // it.
    TScreenShell shell;
    TScreenRemote remote;
    std::unique_ptr<TDM> dm;
};
