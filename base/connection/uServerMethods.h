// TrdmCorvanClient: the typed proxy of the application server's method module TrdmCorvan.
//
// One method per server method, with the server method's name and parameters in the same order (the
// catalogue in net/ServerMethodsCatalogue.h lists kinds and directions). In parameters are values or const
// references, var and out parameters are references; out texts and variants are emptied when the call
// begins. Each method's command is prepared at its first call and reused afterwards. Errors (no connection,
// a lost connection, a method the server does not publish, an error raised inside the server method) are
// not caught: they reach the caller. Calls are made from the UI thread, one at a time; the proxy holds no lock.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/net/DSAdminClient.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <memory>
#include <type_traits>
#include <vector>

// Forward declarations are enough here because the class only holds or passes pointers to these
// types. The price is that any code that destroys a TDBXCommand, the destructor included, must see
// its full definition.
class TDBXCommand;
class TDataSet;
class TObject;

// The signatures are the contract: Run reads result and parameter types from the method pointer,
// so a changed type or order here also changes what travels. Method names stay unique on purpose
// of that pointer, because an overload would make &TrdmCorvanClient::Name ambiguous. Odd spellings
// belong to the server's names, and correcting one here alone would break the match.
class STEMWERK_API TrdmCorvanClient : public TDSAdminClient {
public:
    // explicit keeps a bare connection pointer from turning silently into a proxy when it is
    // passed to a function that expects one.
    explicit TrdmCorvanClient(TDBXConnection *ADBXConnection);
    TrdmCorvanClient(TDBXConnection *ADBXConnection, bool AInstanceOwner);
    // Defined out of line because FCommands holds unique_ptr to a type that is incomplete here,
    // and an inline destructor would not compile. The unique_ptr members also rule out copying,
    // and declaring the destructor suppresses the implicit move, so pass a proxy by reference or
    // pointer.
    ~TrdmCorvanClient() override;

    // The command of a method, or null while the method has not been called (for diagnostics and tests).
    TDBXCommand *CommandOf(const QString &methodName) const;
    // The reason the server gave beside the last answer of a method for the user (why UpdateClientData saved
    // nothing: the field or the rule); empty when it gave none or the method was not called.
    QString ReasonOf(const QString &methodName) const;

    // Data access
    int RequestValue(int ID, const QString &TableName, const QString &RequestFields, const Variant &FilterString,
                     Variant &ResultValues, bool blnReturnAll);
    // FieldDescr is the one parameter here that the call may write. FilterString and varParams are
    // const, so the caller's variants stay as they were.
    int RequestData(int FormID, int DSIndex, const QString &ProviderName, const Variant &FilterString,
                    const QString &OrderCls, const Variant &varParams, Variant &FieldDescr, int ReturnFldDescr);
    // ProviderName is a non-const reference, so it needs a real QString variable and may come back
    // changed. Use the value it holds after the call, not the one put in, when a later method asks
    // for the provider name.
    int CreateDynamicProvider(QString &ProviderName, bool isRemoteCDS);
    int DeleteDynamicProvider(const QString &ProviderName);
    // Ask ReasonOf for the explanation directly after this call: it reports on the last answer of
    // a method, so another UpdateClientData replaces it.
    int UpdateClientData(const Variant &ClientData, const Variant &OwnerData);
    int DisableFlowFields(const QString &ProviderNames);
    int EnableFlowFields(const QString &ProviderNames);
    int ExecuteSQLScript(const QString &strSQL);
    int ExecuteStoredProcedure(const QString &ProcedureName, const Variant &ProcParams);
    // The calls made between BeginTransaction and CommitTransaction can throw, since errors are
    // not caught in the proxy. A caller therefore needs an exception path that reaches
    // RollbackTransaction, besides testing the returned int and ErrorMsg.
    int BeginTransaction(Variant &ErrorMsg);
    int CommitTransaction(Variant &ErrorMsg);
    int RollbackTransaction(Variant &ErrorMsg);
    TDateTime GetServereDate();
    int InitDSBuf(int SQL_ID, const QString &DataBufName, const Variant &FilterString, const QString &OrderCls,
                  const Variant &varParams);
    int GetNextRecordNo();
    // Session, administration, metadata and user settings
    int LogIn(const QString &inUserName, const QString &inPassword, const QString &inBGroup, const QString &inCompany,
              const QString &inLanguage, QString &outUserRights, Variant &inExtraParams, Variant &OutConfSettings);
    int RegisterClient(QString &SessionId, const QString &ClientId, const QString &inCLIENT_VER,
                       QString &outERR_MESSAGE);
    int UpdateClientInterface(const Variant &inCLIENT_INTF, const QString &inCLIENT_VER, QString &outERR_MESSAGE);
    // A false result is an answer from the server. A lost connection arrives as an exception
    // instead, so a caller that tests only the bool misses that case.
    bool CheckConnection();
    QString GetSessionId();
    // The flag is 8 bits wide and a wider integer is narrowed silently on the way in: 256 arrives
    // as 0. The same holds for the other qint8 parameters of this class.
    int SetDBCustomConnection(const QString &ConnStr, qint8 IsCustom);
    int TestClientDBConnection(const QString &ConStr, qint8 isCustom);
    bool TestDbConnection(const QString &ConString, QString &ErrMsg);
    QString GetConnectionString();
    QString Get_ServerName();
    QString GetLogFileName();
    int GetCompaniesList(Variant &List);
    int GetBGroupsList(const QString &CompanyID, Variant &List);
    int GetUsersList(const QString &GroupID, const QString &CompID, Variant &List);
    int GetLanguagesList(Variant &List);
    // The order is new password, user, old password, whereas ChangeEShopPassword takes id, old,
    // new. All of them are QString, so a mix-up compiles without a warning.
    int ChangePassword(const QString &NewPass, const QString &UserID, const QString &OldPass);
    int ChangeEShopPassword(const QString &ID, const QString &OldPassword, const QString &NewPassword);
    // This and Get_LastRegisteredActivity look like plain accessors, but each is a server method:
    // every use is a remote call and can throw.
    void Set_LastRegisteredActivity(double Value);
    double Get_LastRegisteredActivity();
    int GetEShopOrders(Variant &Orders);
    int GetSecondeShopOrders(Variant &Orders);
    QString GetComp_ID();
    QString GetBGroup_ID();
    int DeleteCompany(const QString &inComp_Id);
    int CopyCompany(Variant &Params);
    int CopyTables(const QString &TargetCompany, const Variant &TableList);
    int SaveEMailHistory(const QString &lcMailTo, const QString &lcMailFrom, const QString &lcSubject,
                         const QString &lcMessage, const QString &lcAtachedFileList);
    int GetConfigOptions(Variant &Config, const QString &SectionName);
    int SetConfigOptions(const Variant &Config, const QString &SectionName);
    void RemoveClient();
    void GetConnectedClientsDetails(Variant &Clients);
    bool SendMessageToSomeClient(const QString &SessionId, const QString &ClientId, const QString &Msg, int Arg);
    bool SendCommandToClient(const QString &SessionId, const QString &Command, const Variant &Params);
    QJsonObject WebRequest(const QString &s);
    // From here to DSServerModuleCreate the methods have the shape of event handlers and take
    // object pointers instead of values. Nothing in the signatures hands over ownership, so the
    // caller still has to look after the objects it passes.
    void dsGetFieldsBeforeOpen(TDataSet *DataSet);
    void ProviderOnGetTableName(TObject *Sender, TDataSet *DataSet, QString &TableName);
    void ProviderAfterGetRecords(TObject *Sender, Variant &OwnerData);
    void ProviderBeforeGetRecords(TObject *Sender, Variant &OwnerData);
    void DSServerModuleDestroy(TObject *Sender);
    void DSServerModuleCreate(TObject *Sender);
    int GetConstants(const QString &ProviderName, int ConstType);
    // The form is given as text here but as an int in GetFieldsDescription, GetQueryID and
    // RequestData, so the two kinds of id are not interchangeable without a conversion.
    int GetFormsDescription(const QString &Form_id, int dsIndex, Variant &FormDescr);
    int GetFieldsDescription(int FormId, int dsIndex, Variant &FieldsDesr);
    int GetQueryID(int FormID, int Index);
    int UpdateUserSettings(const Variant &Data, const QString &Users);
    int AddNodeToFavoritesTree(const QString &Text, int Data, int SubIndex, const QString &UserId, int TreeId);
    // Fewer arguments than AddNodeToFavoritesTree: SubIndex and TreeId are not passed, so a caller
    // cannot use them to say which of two nodes with the same text, data and user is meant.
    int DeleteNodeFromFavoritesTree(const QString &Text, int Data, const QString &UserId);
    int UpdateFavoritesTreeView(const Variant &InVar, const QString &UserId);
    // The rule that out values are emptied first speaks of texts and variants, not numbers. Give
    // sourceSql_Id and targetSql_Id a start value, so that they are defined even when the call
    // throws.
    int GetPostingInfo(int id, int &sourceSql_Id, int &targetSql_Id, QString &sourceFields, QString &targetFields);
    Variant GetPostingDataValues();
    int GetMakeGL();
    // Document locks, numbering, conversion and counts
    int CheckOutDocument(const QString &DocId, int OverrideDoc, QString &outUserId);
    int CheckInDocument(const QString &DocId);
    int GetNextSerieNo(const QString &Serie_Id, const QString &BG_ID, QString &outNewNo);
    QString GetAbsoluteNoSerie_Id();
    int ConvertSaleOffer(int DocType, const QString &ID, QString &SerNo, const QString &SubDocumentType);
    int ConvertPurchOffer(int DocType, const QString &Id, QString &SerNo);
    int GetCountOfDocs(const QString &DocId, int SaleOrPurch, int DocType, const QString &Contragent_Id,
                       Variant &Values);
    int GetCountOfDocsSalesHystory(const QString &DocId, int SaleOrPurch, int DocType, Variant &Values);
    // The date travels as text here, as it does in GetContragentDue and GetContragentPurchDue,
    // while the annulment methods take a TDateTime. The compiler cannot check the format of a text
    // date; the caller must supply the one the server reads.
    int CheckSaleDocumentMaxDate(const QString &DocumentDate, const QString &PostingSeries_Id);
    int RelocataAttachedFiles(const QString &OldDocId, const QString &NewDocId, int OldType, int NewType);
    // Posting and annulment of sale and purchase documents
    int PostSale(const QString &Doc_Id, Variant &outCreatedDocs, const Variant &inPaymentDistrib);
    int PostSaleOrder(const QString &Doc_Id, Variant &outCreatedDocs, qint8 SelectOpt, const Variant &inPaymentDistrib);
    int PostSaleCrMemo(const QString &Doc_Id, Variant &outCreatedDocs, bool ApplOption);
    int PostGlobalDoc(const QString &Doc_Id, qint8 DocType, Variant &outCreatedDocs);
    int ReplaceDocsFromGlobal(const QString &Doc_Id, qint8 DocType);
    int DeleteGlobalDoc(const QString &Doc_Id, qint8 DocType);
    int AnnulDocument(const QString &Doc_Id, qint8 DocType, const QString &AnnulDescr, TDateTime AnnulDate,
                      const Variant &DefParam, Variant &JournalValueLCY);
    int AnnulGlobalDoc(const QString &Doc_Id, qint8 DocType, const QString &AnnulDescr, TDateTime AnnulDate);
    int PostPurchase(const QString &DocId, Variant &outCreatedDocs);
    // Same parameters as PostPurchase, so only the name chooses the server method and the compiler
    // will not notice the wrong one. The leasing methods and the two RequestFiscalPrinterData
    // methods are alike in this way too.
    int PostPurchaseTarvessa(const QString &DocId, Variant &outCreatedDocs);
    int PostPurchOrder(const QString &Doc_Id, Variant &outCreatedDocs, qint8 SelectOpt);
    int PostPurchCrMemo(const QString &Doc_Id, Variant &outCreatedDocs, bool ApplDoc);
    int PostPurchProtocol(const QString &Doc_Id, int DocType, Variant &outCreatedDocuments);
    // DocType is qint8 here but int in PostPurchProtocol. A value of 200 reaches the posting
    // method unchanged and this one as -56, so types used with both must stay within -128 to 127.
    int AnnulPurchProtocol(const QString &Doc_Id, qint8 DocType, const QString &AnnulDescr, TDateTime AnnulDate);
    int PostItemCharge(const QString &Doc_Id, bool SalePurch, Variant &DefVal, bool IsCrMemo, Variant &DetailIdRelation,
                       double dItemChargeAmount);
    // The document number comes before its id, and both are QString references, so swapped
    // variables compile. PostSaleOrderReturn and the purchase receipt and return keep the same
    // order.
    int PostSaleOrderShip(const QString &Doc_Id, QString &ShptNo, QString &Shpt_Id, QString &outErrMsg, bool DeleteBuf);
    int PostSaleOrderReturn(const QString &Doc_Id, QString &ReturnDocNo, QString &Return_Id, QString &outErrMsg,
                            bool DeleteBuf);
    int PostSaleOrderRejection(const QString &Doc_Id, QString &RejectDocNo, QString &PostOrderNo, QString &outErrMsg);
    int MovePostSaleOrder(const QString &Doc_Id, QString &PostOrderNo, QString &outErrMsg);
    int PostPurchOrderReceipt(const QString &Doc_Id, QString &RcptNo, QString &Rcpt_Id, QString &outErrMsg,
                              bool DeleteBuf);
    // Unlike PostSaleOrderReturn, this one has no DeleteBuf argument, so the sale and purchase
    // calls cannot be exchanged by name alone.
    int PostPurchOrderReturn(const QString &Doc_Id, QString &ReturnDocNo, QString &Return_Id, QString &outErrMsg);
    int PostPurchOrderRejection(const QString &Doc_Id, QString &RejectDocNo, QString &PostOrderNo, QString &outErrMsg);
    int PostPurchOrderInvoice(const QString &Doc_Id, QString &InvNo, QString &Inv_Id, QString &PostOrderNo,
                              QString &outErrMsg);
    // No outErrMsg, in contrast to the neighbouring purchase order methods: a failure shows only
    // in the returned int, in an exception or through ReasonOf. The two documents come back as
    // ids, without their numbers.
    int PostPurchOrderReceiptAndInvoice(const QString &DocId, QString &Receipt_Id, QString &Invoice_Id,
                                        QString &PostOrderNo);
    int MovePostPurchOrder(const QString &Doc_Id, QString &PostOrderNo, QString &outErrMsg);
    // Posting and annulment of other documents
    int PostTransfer(const QString &Doc_Id, Variant &outCreatedDoc, int TransOption);
    int PostItemJournal(const QString &ProvName, qint8 JournalType, Variant &outCreatedDocs);
    int PostCondemnProtocol(const QString &Doc_Id, Variant &outParams);
    int PostRevisionCheck(const QString &DocumentId, const QString &BusinessGroup_Id, qint8 RevType,
                          qint8 PostAfterGen);
    int MakeTransfer(const Variant &ItemList, const Variant &BGList, int PostTransOption, Variant &outCreatedDocuments,
                     const QString &inComment);
    int PostItemJournalByFilter(const QString &Filter);
    // The answer is the returned Variant itself; there is no int code beside it as in
    // PostItemJournal.
    Variant PostItemJrnl_SL(const Variant &inParams, const QString &BusinessGroup_Id);
    int PostDiffProtocolZUV(const QString &Doc_Id, Variant &outParams, qint8 ProtocolType);
    int PostServiceOrder(const QString &Doc_Id, int SelectOpt, Variant &outCreatedDocs,
                         const Variant &inPaymentDistrib);
    int PostServiceOrderTarvessa(const QString &Doc_Id, int SelectOpt, Variant &outCreatedDocs,
                                 const Variant &inPaymentDistrib);
    int PostServiceOrderBrenvik(const QString &Doc_Id, int SelectOpt, Variant &outCreatedDocs);
    // The name differs from PostServiceOrderTarvessa by one letter, and SelectOpt is a bool here
    // but an int there. An option of 2 reaches the other method as 2 and this one as true, the
    // same as an option of 1.
    int PostServicOrderTarvessa(const QString &Doc_Id, bool SelectOpt, Variant &outCreatedDocs, qint8 QuessaOrVorlanta);
    int PostServiceOrderTarvessaStandard(const QString &Doc_Id, bool SelectOpt, Variant &outCreatedDocs);
    int AnnulServiceOrder(const QString &Doc_Id, const QString &AnnulDescr, TDateTime AnnulDate);
    int PostResourceJnl(const QString &ProvName);
    int PostPayJournal(const QString &ProvName, Variant &outCreatedDocs);
    int PostPayJournalByFilter(const QString &Filter);
    int AnnulJournal(const QString &PostRecord_Id, const QString &AnnulDescr, TDateTime AnnulDate);
    int PostProtocol(const QString &Doc_Id, Variant &outCreatedDocuments);
    int AnnulProtocol(const QString &Doc_Id, const QString &AnnulDescr, TDateTime AnnulDate);
    // TransOption is 16 bits wide, so only -32768 to 32767 pass unchanged; 40000 would arrive as
    // -25536.
    int PostFundsTransfer(const QString &Doc_Id, qint16 TransOption, const QString &BankAccount_Id, double TotalValue);
    // CntrRecords is the only parameter, so it carries the records in and may come back changed.
    // Keep a copy if the original is still needed.
    int ApplyCntrEntries(Variant &CntrRecords);
    int PostFAJournal(const QString &ProvName, bool GLIntegr, Variant &outResult);
    int AnnulFAJournal(const QString &Doc_Id, const QString &AnnulDescr, TDateTime AnnulDate);
    int PostJobJournal(const QString &Doc_Id);
    int PostLeasing(const QString &Doc_Id, const Variant &InParams, Variant &OutParams);
    int PostLeasingInterStandart(const QString &Doc_Id, const Variant &InParams, Variant &OutParams);
    int PostLeasingBGStandart(const QString &Doc_Id, const Variant &InParams, Variant &OutParams);
    int PostLeasingLoan(const QString &Doc_Id, const Variant &inParams, Variant &outParams);
    int PostProduction(const QString &Doc_Id, Variant &outCreatedDocs);
    // Prices, dues, item and partner data and fiscal receipts
    int GetCurrencyRate(const QString &inCurrency_Id, TDateTime inDocumentDate, int inRateInd, double &outCurrRate);
    // outPrice and outAllowDiscount are numbers, so initialise them before the call. That goes for
    // the double results of the discount, rate and average price methods as well.
    int GetSaleLinePrice(const Variant &inParams, double &outPrice, int &outAllowDiscount);
    int GetSaleLineDiscount(const Variant &inParams, double &outDiscount, double &outUnitCost, double &outMaxDiscount);
    int GetPurchLinePrice(const Variant &inParams, double &outPrice);
    int GetPurchLineDiscount(const Variant &InVar, double &outDiscount);
    int GetItemParams(const Variant &inVar, Variant &outVar);
    int GetContragentParams(const Variant &inData, Variant &outData);
    int GetContragentDue(const QString &inContragent_Id, qint8 inCheckOption, const QString &inDate, Variant &outVar);
    int GetContragentPurchDue(const QString &inContragent_Id, qint8 inCheckOption, const QString &inDate,
                              Variant &outVar);
    int GetFreeQtyByBG(const QString &Item_id, const QString &comp_Id, const QString &BGList, Variant &OutVar);
    int CheckItemUnitCost(const QString &Doc_Id, qint8 CheckOption);
    int ItemCostCorrection(TDateTime inDate);
    int SetReusableGroup_Id(const Variant &inArticleData, const QString &inGroup_Id, const QString &inCurrentItem_Id);
    int SetLinkedContragentsGroup(const Variant &inContragentData, const QString &inGroup_Id);
    int RequestFiscalPrinterData(const QString &inMaster_Id, double inTotalVat, Variant &outVar);
    int RequestFiscalPrinterDataNotInvoiced(const QString &inMaster_Id, double inTotalVat, Variant &outVar);
    int FiscalCheckPrinted(const QString &Doc_Id);
    int InvoiceFiscalCheckPrinted(const QString &Doc_Id);
    int CalcAvrPrice(const QString &ItemEntry_Id, double &AvrPrice);
    int CheckSaleContragentParams(const QString &Contr_Id, double inTotalVat, qint8 CheckAction);
    int GetTourRoomPrice(const Variant &inParams, Variant &outParams);

private:
    // M cannot be deduced and must be written at the call, while R and P come from the method
    // pointer: for GetComp_ID, R is QString and P is empty. type_identity_t keeps args out of
    // deduction; otherwise a QString variable passed for a const QString & would give two
    // conflicting types for P. Reference parameters stay references, which lets out values reach
    // the caller's variables. R can also be void, so the body has to cope with having no result.
    template <int M, class R, class... P> R Run(R (TrdmCorvanClient::*)(P...), std::type_identity_t<P>... args);

    // The vector owns the commands, so a pointer obtained from CommandOf is borrowed: do not
    // delete it or keep it beyond the life of the proxy. Slots go by catalogue row, which ties
    // this vector to the order of the catalogue.
    std::vector<std::unique_ptr<TDBXCommand>> FCommands;   // one slot per catalogue row, empty until first use
};
