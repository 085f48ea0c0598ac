// The data module TDM (global DM): the connection to the application server, the connection broker every
// client dataset goes through, the single server-method proxy, the callback channel and the session's start
// and end. Exactly one instance lives from start-up to the end of the program.
#pragma once

#include "utils/StemwerkExport.h"
#include "rtl/Classes.h"
#include "connection/DataModuleServices.h"
#include "connection/LocalData.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

class TDMProductionServices;
class TImageList;
class TfReconnect;

// The screen catalogue: names with owned entries, freed with the list.
class STEMWERK_API TFormDataList {
public:
    void AddObject(const QString &name, std::shared_ptr<void> entry);
    int Count() const { return int(m_names.size()); }
    int IndexOf(const QString &name) const;
    const QString &Strings(int i) const { return m_names.at(i); }
    void *Objects(int i) const { return m_entries.at(i).get(); }
    void Clear();

private:
    QStringList m_names;
    std::vector<std::shared_ptr<void>> m_entries;
};

// The module is a component: it owns its client datasets (cdsUserSettings, those made by CreateCDS), which go
// with it, before its connection and broker.
class STEMWERK_API TDM : public TComponent {
public:
    // The module of the product, on the real connection, broker, proxy, callback channel, ini files, error log
    // and UI service (DataModuleAdapters.h; Production() gives their hooks).
    explicit TDM(TComponent *AOwner = nullptr);
    // The module on the given services (tests).
    explicit TDM(const TDMServices &services, TComponent *AOwner = nullptr);
    ~TDM() override;   // runs DataModuleDestroy

    void DataModuleCreate(void *Sender);
    void DataModuleDestroy(void *Sender);

    bool SetUpRemoteCon();
    // The session's proxy; opens the connection when closed and makes the proxy on first use. Raises when the
    // connection cannot be opened.
    TrdmCorvanClient *GetServerMethods();
    // A new incremental client dataset bound to a new server provider, or none; the caller frees it.
    TIncClientDataSet *CreateCDS(int SQL_ID, const Variant &FilterString, const Variant &Paramas, bool DoRequestData,
                                 int dsIndex);

    void dsConnectionAfterConnect(void *Sender);
    void dsConnectionAfterDisconnect(void *Sender);
    // Starts reconnection; no event of the module is bound to it.
    void SocketConAfterDisconnect(void *Sender);

    // Components.
    IDMConnection &dsConnection() { return *m_connection; }
    IDMBroker &ConBroker() { return *m_broker; }
    // The user-settings dataset (broker ConBroker), or none when the services made none.
    TIncClientDataSet *cdsUserSettings() const;
    // The shared action image lists (utils/uCorvanActionImages.h): 16 and 32 pixels, and their greyed twins;
    // owned by the module, made with it.
    TImageList *ilSmallIcons() const { return m_ilSmallIcons; }
    TImageList *ilLargeIcons() const { return m_ilLargeIcons; }
    TImageList *ilDisableSmallIcons() const { return m_ilDisableSmallIcons; }
    TImageList *ilDisableLargeIcons() const { return m_ilDisableLargeIcons; }
    // The product's services, or none for a module made on given services.
    TDMProductionServices *Production() const { return m_production.get(); }

    // Public fields.
    IDMCallbackManager *dsCallbackManager() const { return m_callbackManager.get(); }
    std::unique_ptr<TFormDataList> Gl_FormData;
    bool Gl_ImportData = false;
    int gl_Color = 0;
    QChar gl_BarcodeStartSymbol = QLatin1Char('^');
    QString gl_BarcodeMeasureSymbol;
    QStringList plbslLogCont;          // the pre-login texts, one name=value line each
    TComponent *PaintMIX = nullptr;            // device objects made by the shell's device factories
    TComponent *BarcodeForm = nullptr;
    TComponent *eDocumentProvider = nullptr;
    TfReconnect *pblReconnectFrm = nullptr;    // the open reconnect dialog, or none
    bool pblSilentServer = false;

    // The server-method proxy of the current connection for the module's own calls; none before first use.
    IDMServer *ServerCalls();
    bool Reconnecting() const { return lcReconnecting; }
    void SetReconnecting(bool on) { lcReconnecting = on; }
    // Reconnection entry point; set by the reconnection code.
    std::function<void()> OnTryReconnect;

private:
    void init(const TDMServices &services);
    bool useBulgarianTexts();
    QString loginText(const char *bulgarian, const QString &engKey);
    bool startUp();
    void freeProxy();
    void pushUserSettings();

    std::unique_ptr<TDMProductionServices> m_production;   // outlives everything below
    TDMServices m_services;
    std::unique_ptr<IDMConnection> m_connection;
    std::unique_ptr<IDMBroker> m_broker;
    std::unique_ptr<IDMServer> m_server;               // FServerMethods
    std::unique_ptr<IDMCallbackManager> m_callbackManager;
    TImageList *m_ilSmallIcons = nullptr;
    TImageList *m_ilLargeIcons = nullptr;
    TImageList *m_ilDisableSmallIcons = nullptr;
    TImageList *m_ilDisableLargeIcons = nullptr;
    bool lcReconnecting = false;
    bool FInstanceOwner = false;
    bool m_destroyed = false;
};

extern STEMWERK_API TDM *DM;
// True once the user has cancelled the login dialog; a disconnect then keeps the proxy.
extern STEMWERK_API bool doExit;

