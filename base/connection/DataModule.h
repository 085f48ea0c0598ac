// The data module TDM (global DM): the connection to the application server, the connection broker every
// client dataset goes through, the single server-method proxy, the callback channel and the session's start
// and end. Exactly one instance lives from start-up to the end of the program.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Classes.h"
#include "base/connection/DataModuleServices.h"
#include "base/connection/LocalData.h"
#include "platform/report/RvSystem.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

class QDomDocument;
class TDMProductionServices;
class TImageList;
class TTimer;
class TfReconnect;
class TRvSystem;
struct TDMSessionState;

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

// The answer for one document line of GetItemPriceAndDiscount.
struct STEMWERK_API TItemParams {
    double Price = 0;
    double Discount = 0;       // percent
    double MaxDiscount = 0;    // percent
    qint8 AllowDiscount = 0;   // 1: the line may get a discount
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
    // connection cannot be opened. A session that had logged in is never replaced here: once its link is lost
    // (or its connection closed) this raises ENetError until SetUpRemoteCon opens the connection again, so the
    // reconnection logs in before anything else reaches the server. The proxy may be freed by any call that
    // (re)opens the connection: callers ask for it again for every call instead of keeping it.
    TrdmCorvanClient *GetServerMethods();
    // True when a session that had logged in lost its link or was closed and no new connection was set up since.
    bool SessionLost() const;
    // A new incremental client dataset bound to a new server provider, or none; the caller frees it.
    TIncClientDataSet *CreateCDS(int SQL_ID, const Variant &FilterString, const Variant &Paramas, bool DoRequestData,
                                 int dsIndex);

    void dsConnectionAfterConnect(void *Sender);
    void dsConnectionAfterDisconnect(void *Sender);
    // The link is lost: the main window goes offline, the loss is logged and the reconnection starts; no event
    // of the module is bound to it (the shell's watchdog does the same).
    void SocketConAfterDisconnect(void *Sender);
    // The reconnection dialog (connection/uReconnect.h), modal; while it is open it is brought to the front and
    // starts its attempts over.
    void TryReconnect();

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
    QStringList plbslLogCont;         // the pre-login texts, one name=value line each
    TComponent *PaintMIX = nullptr;   // device objects made by the shell's device factories
    TComponent *BarcodeForm = nullptr;
    TComponent *eDocumentProvider = nullptr;
    // The report system every print run of the program goes through; the data module owns it (name "RvSystem").
    TRvSystem *RvSystem = nullptr;
    TfReconnect *pblReconnectFrm = nullptr;   // the open reconnect dialog, or none
    bool pblSilentServer = false;

    // The server-method proxy of the current connection for the module's own calls; none before first use.
    IDMServer *ServerCalls();
    bool Reconnecting() const { return lcReconnecting; }
    void SetReconnecting(bool on) { lcReconnecting = on; }
    // When set, TryReconnect runs it instead of the dialog.
    std::function<void()> OnTryReconnect;

    // ---- the session (SessionRecord.cpp, uLogin.cpp, SessionTexts.cpp, UserSettings.cpp, uMessageForm.cpp) ----
    // The session record after a LogIn answer, the company's options, the activity timer.
    void LoadLocalData(const QString &uName, const QString &uPass, const QString &oName, const QString &cName,
                       const QString &langId, const QString &uId, const QString &oId, const QString &cID);
    void LoadCompanySettings();
    void StartTimer(const Variant &AParams);
    void tmrRegisterActivityTimer(TObject *Sender);
    TTimer *tmrRegisterActivity();
    // The logins: the dialog, the command line, the transfer mode.
    bool ManualServerLogin();
    bool AutoServerLogin();
    int ProccessAplicationParams();
    int DoXmlTransfer(const QString &FileName);
    static QString GetMD5String(const QString &Str);
    // Pushed messages: queued from the listener thread, shown on the UI thread.
    void QueueMessage(const QString &Msg, int Arg);
    void ReciveMessage(const QString &Msg, int Arg);
    // Texts of the message and caption tables (loaded by LoadLogInData).
    QString GetMessageText(const QString &ConstId, const QString &DefText = QString());
    QString GetCaptionText(const QString &ClassName, const QString &ComponentName);
    // The user's settings documents, the menu tree, log-off.
    int UserLogOff();
    QString GetUserDataForUpdate();
    void LoadLogInData();
    QDomDocument *xmlSettings();   // none before the first login
    QDomDocument *xmlUserData();
    TIncClientDataSet *cdsTreeView();
    TIncClientDataSet *cdsConstants();
    TIncClientDataSet *cdsCaptions();
    // The session's own state (texts, documents, timer); made on first use.
    TDMSessionState &Session();

    // ---- the report hooks (DataModuleReports.cpp): the preview and status windows of the report systems ----
    // Called by a report system in its four phases (create, show, wait, free); the window is kept in OverrideForm.
    void RvSystemOverridePreview(TRvSystem *ReportSystem, TOverrideMode OverrideMode, TObject *&OverrideForm);
    void RvSystemOverrideStatus(TRvSystem *ReportSystem, TOverrideMode OverrideMode, TObject *&OverrideForm);
    // Binds both hooks to the module's report system and makes its preview the program's default preview.
    void BindReportHooks();

    // ---- prices, currency rates and printed copies (DataModulePrices.cpp); failures are logged, not shown ----
    // The price and discount of a document line, asked of the server from the line's 17 values (element 0: 0 both,
    // 1 price, 2 discount; element 1: 0 purchase, 1 sale); 0 when handled (also when nothing was found), -1 on a
    // failure.
    int GetItemPriceAndDiscount(const Variant &inVar, TItemParams &ItemParams);
    // The rate of a currency on a date (0: today), or 0.
    double GetCurrencyRate(const QString &Currency_Id, TDateTime DocDate, int RateInd);
    // Adds one to a document's counter of printed copies (a table and a field named by plain identifiers only, the
    // document of the session's company); true when the server ran the statement.
    bool SetDocCopiesPrinted(const QString &TableName, const QString &Doc_ID, const QString &FieldName);

    // Report printing (DataModulePrint.cpp): the report project the screens print with, on RvSystem, with the data
    // connections of print forms (dscMaster, dscDetail, dscDetail2, dscDetailSub, and those made by name for a
    // form), all owned by the module and made with the project on first use.
    class TRvProject *RvProject();

private:
    void init(const TDMServices &services);
    bool useBulgarianTexts();
    QString loginText(const char *bulgarian, const QString &engKey);
    bool startUp();
    void freeProxy();
    // The start of a login: a lost session's connection is closed, so the login's first call opens a new one,
    // which the login then logs in.
    void beginLogin();
    void pushUserSettings();

    std::unique_ptr<TDMProductionServices> m_production;   // outlives everything below
    TDMServices m_services;
    std::unique_ptr<IDMConnection> m_connection;
    std::unique_ptr<IDMBroker> m_broker;
    std::unique_ptr<IDMServer> m_server;   // FServerMethods
    std::unique_ptr<IDMCallbackManager> m_callbackManager;
    TImageList *m_ilSmallIcons = nullptr;
    TImageList *m_ilLargeIcons = nullptr;
    TImageList *m_ilDisableSmallIcons = nullptr;
    TImageList *m_ilDisableLargeIcons = nullptr;
    bool lcReconnecting = false;
    bool FInstanceOwner = false;
    bool m_loggedIn = false;                      // the open connection's session has logged in
    bool m_sessionLost = false;                   // a logged-in session went; only SetUpRemoteCon opens anew
    std::shared_ptr<TDMSessionState> m_session;   // shared: its type is complete only in the session's files
    bool m_destroyed = false;
};

extern STEMWERK_API TDM *DM;
// The session language's text of the message key, or Default while there is no data module.
STEMWERK_API QString MessageTextOr(const QString &Key, const QString &Default);
// True once the user has cancelled the login dialog; a disconnect then keeps the proxy.
extern STEMWERK_API bool doExit;
