/*
 * Turns calls on TrdmCorvanClient into calls of the server methods with the same names. Each proxy
 * method passes its own name and arguments through PROXY_CALL to Run, which finds the method's
 * catalogue row while compiling, refuses to build if the C++ signature disagrees with it, and then
 * hands Invoke the row, the addresses of the arguments and room for the result. The row number is
 * also the index into FCommands, so each server method has one command slot, which CommandOf and
 * ReasonOf look up by name afterwards. Answers come back as the return value and through the
 * non-const reference parameters. A new method needs a catalogue row, a declaration and a one-line
 * body here.
 */
#include "base/connection/uServerMethods.h"

#include "platform/net/DBXCommand.h"
#include "platform/net/ServerMethodsCatalogue.h"

#include <utility>

namespace {

// What a C++ parameter type of a proxy method says about its server parameter.
template <class T> struct ArgKind;
// The primary template is only declared, so a parameter type without a specialisation stops the
// build instead of being sent as some default kind. The reference is part of the type matched: int
// and int & are two entries.
#define ARG_KIND(T, k, byRef)                                                                                          \
    template <> struct ArgKind<T> {                                                                                    \
        static constexpr TParamKind kind = TParamKind::k;                                                              \
        static constexpr bool ref = byRef;                                                                             \
    };
// Plain values and const references are inputs; a non-const reference marks a parameter the server
// may write. qint16 and qint8 are listed by value alone, so a proxy method with a qint8 &
// parameter would need a new entry first.
ARG_KIND(int, Int32, false)
ARG_KIND(int &, Int32, true)
ARG_KIND(qint16, Int16, false)
ARG_KIND(qint8, Int8, false)
ARG_KIND(bool, Bool, false)
ARG_KIND(bool &, Bool, true)
ARG_KIND(double, Double, false)
ARG_KIND(double &, Double, true)
ARG_KIND(TDateTime, DateTime, false)
ARG_KIND(TDateTime &, DateTime, true)
ARG_KIND(const QString &, Text, false)
ARG_KIND(QString &, Text, true)
ARG_KIND(const Variant &, Variant, false)
ARG_KIND(Variant &, Variant, true)
ARG_KIND(TObject *, Object, false)
ARG_KIND(TDataSet *, DataSet, false)
#undef ARG_KIND

template <class R> struct ResultKind;
// A method without a result must have None as the result kind in its row. Listing void here lets
// SignatureAgrees treat procedures and functions alike.
template <> struct ResultKind<void> {
    static constexpr TParamKind kind = TParamKind::None;
};
// Results have a table of their own, shorter than that of the parameters: a method returning
// qint8, for example, does not compile until a specialisation is added.
template <> struct ResultKind<int> {
    static constexpr TParamKind kind = TParamKind::Int32;
};
template <> struct ResultKind<bool> {
    static constexpr TParamKind kind = TParamKind::Bool;
};
template <> struct ResultKind<double> {
    static constexpr TParamKind kind = TParamKind::Double;
};
template <> struct ResultKind<TDateTime> {
    static constexpr TParamKind kind = TParamKind::DateTime;
};
template <> struct ResultKind<QString> {
    static constexpr TParamKind kind = TParamKind::Text;
};
template <> struct ResultKind<Variant> {
    static constexpr TParamKind kind = TParamKind::Variant;
};
// A JSON object can be returned but not passed: ArgKind has no entry for QJsonObject.
template <> struct ResultKind<QJsonObject> {
    static constexpr TParamKind kind = TParamKind::JSONObject;
};

// True when the C++ signature R(P...) is exactly catalogue row M: same count, kinds, and in-versus-var/out.
template <int M, class R, class... P> constexpr bool SignatureAgrees()
{
    // A constexpr reference can bind only to an object with static storage, so ServerMethod has to
    // give back the catalogue entry itself and not a copy.
    constexpr const TMethodInfo &m = ServerMethod(M);
    // The count is compared first because the loop below indexes kinds and refs by the row's
    // parameter count; with unequal counts it could run past their ends.
    if (m.ParamCount() != int(sizeof...(P)) || m.Result != ResultKind<R>::kind) return false;
    // The extra last element keeps the arrays from having length zero when P is empty. For
    // GetPostingInfo the kinds are Int32, Int32, Int32, Text, Text and then None.
    constexpr TParamKind kinds[] = {ArgKind<P>::kind..., TParamKind::None};
    // Runs parallel to kinds. For GetPostingInfo it holds false, true, true, true, true and the
    // closing false.
    constexpr bool refs[] = {ArgKind<P>::ref..., false};
    // Stops at the row's count, so the closing element is never compared. Any direction other than
    // In has to be a non-const reference in C++; whether the row says var or out makes no
    // difference to this check.
    for (int i = 0; i < m.ParamCount(); ++i)
        if (m.Params[i].Kind != kinds[i] || (m.Params[i].Dir != TParamDir::In) != refs[i]) return false;
    return true;
}

// Takes const and non-const arguments alike and drops the const, because one pointer type has to
// serve both. What may be written through the address is then told only by the direction in the
// catalogue row. For a TObject * or TDataSet * argument this is the address of the pointer
// variable, not of the object.
template <class T> void *AddressOf(T &v)
{
    return const_cast<void *>(static_cast<const void *>(&v));
}

}   // namespace

// R and P are deduced from the member pointer alone, which is never called and so has no name.
// type_identity_t keeps args out of the deduction; otherwise a QString lvalue would suggest
// QString where the method declares const QString &, and the two would conflict. Reference
// parameters stay references to the caller's variables, while values are copied into Run.
template <int M, class R, class... P>
R TrdmCorvanClient::Run(R (TrdmCorvanClient::*)(P...), std::type_identity_t<P>... args)
{
    // ServerMethodIndex gives a negative number for a name it does not find, so a misspelt or
    // unlisted method is reported while compiling and never becomes an index into FCommands.
    static_assert(M >= 0, "the method is not in the server-method catalogue");
    // Invoke receives bare addresses and the row, with no C++ types. This check is what makes the
    // row's kinds a true description of what lies behind those addresses.
    static_assert(SignatureAgrees<M, R, P...>(), "the proxy method's signature differs from its catalogue row");
    // The addresses stand in declaration order, the same order as the row's parameters. The empty
    // last element gives a method without parameters an array of length one. The addresses of
    // by-value arguments point into this call and are good only until Run returns.
    TProxyArg a[sizeof...(P) + 1] = {TProxyArg{AddressOf(args)}..., TProxyArg{}};
    // A variable of type void cannot be declared, so procedures take a branch of their own and
    // pass a null result address.
    if constexpr (std::is_void_v<R>) {
        Invoke(FCommands[size_t(M)], ServerMethod(M), a, nullptr);
    } else {
        // Value-initialised, so if Invoke returns without writing a result the caller gets 0,
        // false or an empty value and not an undefined one.
        R result{};
        Invoke(FCommands[size_t(M)], ServerMethod(M), a, &result);
        return result;
    }
}

// One token supplies both the catalogue name and the member pointer, so the two cannot drift
// apart. It also means that renaming a proxy method changes the server method looked up: odd
// spellings have to stay as long as the catalogue has them. __VA_OPT__ leaves out the comma when
// there are no arguments, so PROXY_CALL(GetMakeGL) becomes
// Run<ServerMethodIndex("GetMakeGL")>(&TrdmCorvanClient::GetMakeGL).
#define PROXY_CALL(name, ...) Run<ServerMethodIndex(#name)>(&TrdmCorvanClient::name __VA_OPT__(, ) __VA_ARGS__)

TrdmCorvanClient::TrdmCorvanClient(TDBXConnection *ADBXConnection) : TDSAdminClient(ADBXConnection)
{
    // One slot for each catalogue row, made once and before any call, because Run indexes
    // FCommands by row number without checking its size.
    FCommands.resize(size_t(kServerMethodCount));
}

TrdmCorvanClient::TrdmCorvanClient(TDBXConnection *ADBXConnection, bool AInstanceOwner)
    : TDSAdminClient(ADBXConnection, AInstanceOwner)
{
    // Both constructors have to do this; one that left it out would let the first call index an
    // empty container.
    FCommands.resize(size_t(kServerMethodCount));
}

// Defined here and not inline because TDBXCommand is a complete type in this file, which
// destroying the commands held by FCommands requires.
TrdmCorvanClient::~TrdmCorvanClient() = default;

// Looks the name up at run time through the same ServerMethodIndex that Run uses while compiling.
// Null means an unknown name or a slot that holds no command. The pointer is borrowed: the slot
// keeps ownership, so callers must not delete it.
TDBXCommand *TrdmCorvanClient::CommandOf(const QString &methodName) const
{
    // The temporary Latin-1 bytes live until the end of this statement, long enough for the lookup
    // but not for keeping the pointer.
    const int i = ServerMethodIndex(methodName.toLatin1().constData());
    return i < 0 ? nullptr : FCommands[size_t(i)].get();
}

// An empty string also stands for an unknown name and for an empty slot, so it does not prove that
// a call was made and went well.
QString TrdmCorvanClient::ReasonOf(const QString &methodName) const
{
    const TDBXCommand *c = CommandOf(methodName);
    return c ? c->Reason() : QString();
}

// The arguments are handed on in the order of the declaration, as in the methods below. The
// signature check compares kinds, not names: TableName and RequestFields are both Text, so
// exchanging them here would still compile.
int TrdmCorvanClient::RequestValue(int ID, const QString &TableName, const QString &RequestFields,
                                   const Variant &FilterString, Variant &ResultValues, bool blnReturnAll)
{
    return PROXY_CALL(RequestValue, ID, TableName, RequestFields, FilterString, ResultValues, blnReturnAll);
}

// FieldDescr is the one parameter that can come back changed; the filter, the order and the
// parameters are inputs. The int result is separate from it.
int TrdmCorvanClient::RequestData(int FormID, int DSIndex, const QString &ProviderName, const Variant &FilterString,
                                  const QString &OrderCls, const Variant &varParams, Variant &FieldDescr,
                                  int ReturnFldDescr)
{
    return PROXY_CALL(RequestData, FormID, DSIndex, ProviderName, FilterString, OrderCls, varParams, FieldDescr,
                      ReturnFldDescr);
}

// ProviderName is a non-const reference, so the server can replace it. Later calls should use the
// variable as it stands after the call, DeleteDynamicProvider among them.
int TrdmCorvanClient::CreateDynamicProvider(QString &ProviderName, bool isRemoteCDS)
{
    return PROXY_CALL(CreateDynamicProvider, ProviderName, isRemoteCDS);
}

int TrdmCorvanClient::DeleteDynamicProvider(const QString &ProviderName)
{
    return PROXY_CALL(DeleteDynamicProvider, ProviderName);
}

int TrdmCorvanClient::UpdateClientData(const Variant &ClientData, const Variant &OwnerData)
{
    return PROXY_CALL(UpdateClientData, ClientData, OwnerData);
}

int TrdmCorvanClient::DisableFlowFields(const QString &ProviderNames)
{
    return PROXY_CALL(DisableFlowFields, ProviderNames);
}

int TrdmCorvanClient::EnableFlowFields(const QString &ProviderNames)
{
    return PROXY_CALL(EnableFlowFields, ProviderNames);
}

int TrdmCorvanClient::ExecuteSQLScript(const QString &strSQL)
{
    return PROXY_CALL(ExecuteSQLScript, strSQL);
}

int TrdmCorvanClient::ExecuteStoredProcedure(const QString &ProcedureName, const Variant &ProcParams)
{
    return PROXY_CALL(ExecuteStoredProcedure, ProcedureName, ProcParams);
}

// The three transaction calls are independent requests, and no state is kept here between them.
// Nothing ends an open transaction when the caller leaves early, so each path after a begin has to
// reach a commit or a rollback of its own.
int TrdmCorvanClient::BeginTransaction(Variant &ErrorMsg)
{
    return PROXY_CALL(BeginTransaction, ErrorMsg);
}

int TrdmCorvanClient::CommitTransaction(Variant &ErrorMsg)
{
    return PROXY_CALL(CommitTransaction, ErrorMsg);
}

int TrdmCorvanClient::RollbackTransaction(Variant &ErrorMsg)
{
    return PROXY_CALL(RollbackTransaction, ErrorMsg);
}

// With no arguments, Run passes an array holding just the empty closing element, and the row must
// list zero parameters and a DateTime result.
TDateTime TrdmCorvanClient::GetServereDate()
{
    return PROXY_CALL(GetServereDate);
}

// Every parameter is an input, so the int is all that comes back, unlike RequestData, which also
// fills FieldDescr.
int TrdmCorvanClient::InitDSBuf(int SQL_ID, const QString &DataBufName, const Variant &FilterString,
                                const QString &OrderCls, const Variant &varParams)
{
    return PROXY_CALL(InitDSBuf, SQL_ID, DataBufName, FilterString, OrderCls, varParams);
}

int TrdmCorvanClient::GetNextRecordNo()
{
    return PROXY_CALL(GetNextRecordNo);
}

// Despite its prefix, inExtraParams is a non-const reference and may be changed by the call, like
// outUserRights and OutConfSettings. A caller that wants to log in again with the same values has
// to keep a copy. The five strings before them share one kind, so their order is not checked by
// the compiler.
int TrdmCorvanClient::LogIn(const QString &inUserName, const QString &inPassword, const QString &inBGroup,
                            const QString &inCompany, const QString &inLanguage, QString &outUserRights,
                            Variant &inExtraParams, Variant &OutConfSettings)
{
    return PROXY_CALL(LogIn, inUserName, inPassword, inBGroup, inCompany, inLanguage, outUserRights, inExtraParams,
                      OutConfSettings);
}

// SessionId can be written by the server while ClientId is input only, so SessionId must be a
// variable whose value after the call is the one that counts.
int TrdmCorvanClient::RegisterClient(QString &SessionId, const QString &ClientId, const QString &inCLIENT_VER,
                                     QString &outERR_MESSAGE)
{
    return PROXY_CALL(RegisterClient, SessionId, ClientId, inCLIENT_VER, outERR_MESSAGE);
}

int TrdmCorvanClient::UpdateClientInterface(const Variant &inCLIENT_INTF, const QString &inCLIENT_VER,
                                            QString &outERR_MESSAGE)
{
    return PROXY_CALL(UpdateClientInterface, inCLIENT_INTF, inCLIENT_VER, outERR_MESSAGE);
}

// Sends a request each time and keeps no flag here. The result starts as false, so true can only
// come from Invoke.
bool TrdmCorvanClient::CheckConnection()
{
    return PROXY_CALL(CheckConnection);
}

QString TrdmCorvanClient::GetSessionId()
{
    return PROXY_CALL(GetSessionId);
}

// IsCustom is a qint8 and travels as Int8. Changing it to bool would fail the signature check
// unless the catalogue row changed as well.
int TrdmCorvanClient::SetDBCustomConnection(const QString &ConnStr, qint8 IsCustom)
{
    return PROXY_CALL(SetDBCustomConnection, ConnStr, IsCustom);
}

int TrdmCorvanClient::TestClientDBConnection(const QString &ConStr, qint8 isCustom)
{
    return PROXY_CALL(TestClientDBConnection, ConStr, isCustom);
}

// Answers with a bool and a text, where TestClientDBConnection answers with an int alone. The two
// results should not be tested in the same way.
bool TrdmCorvanClient::TestDbConnection(const QString &ConString, QString &ErrMsg)
{
    return PROXY_CALL(TestDbConnection, ConString, ErrMsg);
}

QString TrdmCorvanClient::GetConnectionString()
{
    return PROXY_CALL(GetConnectionString);
}

QString TrdmCorvanClient::Get_ServerName()
{
    return PROXY_CALL(Get_ServerName);
}

QString TrdmCorvanClient::GetLogFileName()
{
    return PROXY_CALL(GetLogFileName);
}

// The list comes back through the Variant, and the int is a separate result. The other list
// getters below follow the same pattern.
int TrdmCorvanClient::GetCompaniesList(Variant &List)
{
    return PROXY_CALL(GetCompaniesList, List);
}

int TrdmCorvanClient::GetBGroupsList(const QString &CompanyID, Variant &List)
{
    return PROXY_CALL(GetBGroupsList, CompanyID, List);
}

// The group comes before the company. Both are Text, so a call with the two exchanged compiles.
int TrdmCorvanClient::GetUsersList(const QString &GroupID, const QString &CompID, Variant &List)
{
    return PROXY_CALL(GetUsersList, GroupID, CompID, List);
}

int TrdmCorvanClient::GetLanguagesList(Variant &List)
{
    return PROXY_CALL(GetLanguagesList, List);
}

// The new password comes first and the old one last, the reverse of ChangeEShopPassword below. All
// parameters are strings, so the compiler cannot tell a mixed-up call.
int TrdmCorvanClient::ChangePassword(const QString &NewPass, const QString &UserID, const QString &OldPass)
{
    return PROXY_CALL(ChangePassword, NewPass, UserID, OldPass);
}

// Here the old password comes before the new one.
int TrdmCorvanClient::ChangeEShopPassword(const QString &ID, const QString &OldPassword, const QString &NewPassword)
{
    return PROXY_CALL(ChangeEShopPassword, ID, OldPassword, NewPassword);
}

// There is no return because R is void: Run takes the branch without a result. The value is a
// plain double; passing it as TDateTime would be another kind and need another row.
void TrdmCorvanClient::Set_LastRegisteredActivity(double Value)
{
    PROXY_CALL(Set_LastRegisteredActivity, Value);
}

double TrdmCorvanClient::Get_LastRegisteredActivity()
{
    return PROXY_CALL(Get_LastRegisteredActivity);
}

int TrdmCorvanClient::GetEShopOrders(Variant &Orders)
{
    return PROXY_CALL(GetEShopOrders, Orders);
}

int TrdmCorvanClient::GetSecondeShopOrders(Variant &Orders)
{
    return PROXY_CALL(GetSecondeShopOrders, Orders);
}

QString TrdmCorvanClient::GetComp_ID()
{
    return PROXY_CALL(GetComp_ID);
}

QString TrdmCorvanClient::GetBGroup_ID()
{
    return PROXY_CALL(GetBGroup_ID);
}

int TrdmCorvanClient::DeleteCompany(const QString &inComp_Id)
{
    return PROXY_CALL(DeleteCompany, inComp_Id);
}

// Params is a non-const reference and may be different after the call, whereas CopyTables below
// takes its list as input only.
int TrdmCorvanClient::CopyCompany(Variant &Params)
{
    return PROXY_CALL(CopyCompany, Params);
}

int TrdmCorvanClient::CopyTables(const QString &TargetCompany, const Variant &TableList)
{
    return PROXY_CALL(CopyTables, TargetCompany, TableList);
}

// Five strings of one kind in a row: the order sender, recipient and so on is held by position
// alone, with the recipient first.
int TrdmCorvanClient::SaveEMailHistory(const QString &lcMailTo, const QString &lcMailFrom, const QString &lcSubject,
                                       const QString &lcMessage, const QString &lcAtachedFileList)
{
    return PROXY_CALL(SaveEMailHistory, lcMailTo, lcMailFrom, lcSubject, lcMessage, lcAtachedFileList);
}

// Config is written here and only read in SetConfigOptions. That reference is the sole difference
// between the two signatures, and the check holds each to the direction in its row.
int TrdmCorvanClient::GetConfigOptions(Variant &Config, const QString &SectionName)
{
    return PROXY_CALL(GetConfigOptions, Config, SectionName);
}

int TrdmCorvanClient::SetConfigOptions(const Variant &Config, const QString &SectionName)
{
    return PROXY_CALL(SetConfigOptions, Config, SectionName);
}

// Returns nothing and takes nothing, so the caller gets no status from the call itself.
void TrdmCorvanClient::RemoveClient()
{
    PROXY_CALL(RemoveClient);
}

void TrdmCorvanClient::GetConnectedClientsDetails(Variant &Clients)
{
    PROXY_CALL(GetConnectedClientsDetails, Clients);
}

bool TrdmCorvanClient::SendMessageToSomeClient(const QString &SessionId, const QString &ClientId, const QString &Msg,
                                               int Arg)
{
    return PROXY_CALL(SendMessageToSomeClient, SessionId, ClientId, Msg, Arg);
}

bool TrdmCorvanClient::SendCommandToClient(const QString &SessionId, const QString &Command, const Variant &Params)
{
    return PROXY_CALL(SendCommandToClient, SessionId, Command, Params);
}

// The only proxy method with a JSON result, and the reason for the QJsonObject entry in
// ResultKind. The result starts as an empty object.
QJsonObject TrdmCorvanClient::WebRequest(const QString &s)
{
    return PROXY_CALL(WebRequest, s);
}

// This and the next five methods have the shape of event handlers and are the only ones that pass
// object or data set pointers. The pointers go by value, as kinds DataSet and Object, so the
// caller's pointer is not declared as something the call may replace.
void TrdmCorvanClient::dsGetFieldsBeforeOpen(TDataSet *DataSet)
{
    PROXY_CALL(dsGetFieldsBeforeOpen, DataSet);
}

// The base and the derived pointer are separate kinds: Sender is Object, DataSet is DataSet. Only
// TableName can come back changed.
void TrdmCorvanClient::ProviderOnGetTableName(TObject *Sender, TDataSet *DataSet, QString &TableName)
{
    PROXY_CALL(ProviderOnGetTableName, Sender, DataSet, TableName);
}

void TrdmCorvanClient::ProviderAfterGetRecords(TObject *Sender, Variant &OwnerData)
{
    PROXY_CALL(ProviderAfterGetRecords, Sender, OwnerData);
}

void TrdmCorvanClient::ProviderBeforeGetRecords(TObject *Sender, Variant &OwnerData)
{
    PROXY_CALL(ProviderBeforeGetRecords, Sender, OwnerData);
}

// Forwards a call like any other. It does not destroy this client or release its commands; that is
// left to the destructor.
void TrdmCorvanClient::DSServerModuleDestroy(TObject *Sender)
{
    PROXY_CALL(DSServerModuleDestroy, Sender);
}

void TrdmCorvanClient::DSServerModuleCreate(TObject *Sender)
{
    PROXY_CALL(DSServerModuleCreate, Sender);
}

int TrdmCorvanClient::GetConstants(const QString &ProviderName, int ConstType)
{
    return PROXY_CALL(GetConstants, ProviderName, ConstType);
}

// Form_id is a string here but an int in GetFieldsDescription below, so the two travel as Text and
// Int32 and cannot be unified without changing a row.
int TrdmCorvanClient::GetFormsDescription(const QString &Form_id, int dsIndex, Variant &FormDescr)
{
    return PROXY_CALL(GetFormsDescription, Form_id, dsIndex, FormDescr);
}

int TrdmCorvanClient::GetFieldsDescription(int FormId, int dsIndex, Variant &FieldsDesr)
{
    return PROXY_CALL(GetFieldsDescription, FormId, dsIndex, FieldsDesr);
}

int TrdmCorvanClient::GetQueryID(int FormID, int Index)
{
    return PROXY_CALL(GetQueryID, FormID, Index);
}

int TrdmCorvanClient::UpdateUserSettings(const Variant &Data, const QString &Users)
{
    return PROXY_CALL(UpdateUserSettings, Data, Users);
}

int TrdmCorvanClient::AddNodeToFavoritesTree(const QString &Text, int Data, int SubIndex, const QString &UserId,
                                             int TreeId)
{
    return PROXY_CALL(AddNodeToFavoritesTree, Text, Data, SubIndex, UserId, TreeId);
}

// Carries neither SubIndex nor TreeId, which AddNodeToFavoritesTree sends, so the node is
// described by text, data and user alone.
int TrdmCorvanClient::DeleteNodeFromFavoritesTree(const QString &Text, int Data, const QString &UserId)
{
    return PROXY_CALL(DeleteNodeFromFavoritesTree, Text, Data, UserId);
}

int TrdmCorvanClient::UpdateFavoritesTreeView(const Variant &InVar, const QString &UserId)
{
    return PROXY_CALL(UpdateFavoritesTreeView, InVar, UserId);
}

// The four parameters after id are written by the server. Their variables must be exactly int and
// QString, since a non-const reference does not bind to a converted value.
int TrdmCorvanClient::GetPostingInfo(int id, int &sourceSql_Id, int &targetSql_Id, QString &sourceFields,
                                     QString &targetFields)
{
    return PROXY_CALL(GetPostingInfo, id, sourceSql_Id, targetSql_Id, sourceFields, targetFields);
}

// The Variant is the whole answer: there is no int beside it to test.
Variant TrdmCorvanClient::GetPostingDataValues()
{
    return PROXY_CALL(GetPostingDataValues);
}

int TrdmCorvanClient::GetMakeGL()
{
    return PROXY_CALL(GetMakeGL);
}

// OverrideDoc is an int, not a bool. outUserId is written separately from the int result, and
// CheckInDocument takes the document id alone.
int TrdmCorvanClient::CheckOutDocument(const QString &DocId, int OverrideDoc, QString &outUserId)
{
    return PROXY_CALL(CheckOutDocument, DocId, OverrideDoc, outUserId);
}

int TrdmCorvanClient::CheckInDocument(const QString &DocId)
{
    return PROXY_CALL(CheckInDocument, DocId);
}

// Every call is a new request, and no number is kept here for reuse. The number arrives in
// outNewNo, not in the int result.
int TrdmCorvanClient::GetNextSerieNo(const QString &Serie_Id, const QString &BG_ID, QString &outNewNo)
{
    return PROXY_CALL(GetNextSerieNo, Serie_Id, BG_ID, outNewNo);
}

QString TrdmCorvanClient::GetAbsoluteNoSerie_Id()
{
    return PROXY_CALL(GetAbsoluteNoSerie_Id);
}

int TrdmCorvanClient::ConvertSaleOffer(int DocType, const QString &ID, QString &SerNo, const QString &SubDocumentType)
{
    return PROXY_CALL(ConvertSaleOffer, DocType, ID, SerNo, SubDocumentType);
}

int TrdmCorvanClient::ConvertPurchOffer(int DocType, const QString &Id, QString &SerNo)
{
    return PROXY_CALL(ConvertPurchOffer, DocType, Id, SerNo);
}

int TrdmCorvanClient::GetCountOfDocs(const QString &DocId, int SaleOrPurch, int DocType, const QString &Contragent_Id,
                                     Variant &Values)
{
    return PROXY_CALL(GetCountOfDocs, DocId, SaleOrPurch, DocType, Contragent_Id, Values);
}

// Unlike GetCountOfDocs, this one has no Contragent_Id to send.
int TrdmCorvanClient::GetCountOfDocsSalesHystory(const QString &DocId, int SaleOrPurch, int DocType, Variant &Values)
{
    return PROXY_CALL(GetCountOfDocsSalesHystory, DocId, SaleOrPurch, DocType, Values);
}

// The date travels as text, so its format is the caller's duty; nothing here converts or checks
// it. The annul methods below pass a TDateTime instead.
int TrdmCorvanClient::CheckSaleDocumentMaxDate(const QString &DocumentDate, const QString &PostingSeries_Id)
{
    return PROXY_CALL(CheckSaleDocumentMaxDate, DocumentDate, PostingSeries_Id);
}

// Old and new alternate within two pairs of equal kind, ids first and types after, so exchanging
// old and new in either pair compiles.
int TrdmCorvanClient::RelocataAttachedFiles(const QString &OldDocId, const QString &NewDocId, int OldType, int NewType)
{
    return PROXY_CALL(RelocataAttachedFiles, OldDocId, NewDocId, OldType, NewType);
}

int TrdmCorvanClient::PostSale(const QString &Doc_Id, Variant &outCreatedDocs, const Variant &inPaymentDistrib)
{
    return PROXY_CALL(PostSale, Doc_Id, outCreatedDocs, inPaymentDistrib);
}

// SelectOpt stands after outCreatedDocs and is a qint8; in PostServiceOrder it stands before it
// and is an int.
int TrdmCorvanClient::PostSaleOrder(const QString &Doc_Id, Variant &outCreatedDocs, qint8 SelectOpt,
                                    const Variant &inPaymentDistrib)
{
    return PROXY_CALL(PostSaleOrder, Doc_Id, outCreatedDocs, SelectOpt, inPaymentDistrib);
}

int TrdmCorvanClient::PostSaleCrMemo(const QString &Doc_Id, Variant &outCreatedDocs, bool ApplOption)
{
    return PROXY_CALL(PostSaleCrMemo, Doc_Id, outCreatedDocs, ApplOption);
}

// DocType is Int8 in the global document calls but Int32 in PostPurchProtocol. A value outside
// -128 to 127 does not fit here, though the caller's int may hold it.
int TrdmCorvanClient::PostGlobalDoc(const QString &Doc_Id, qint8 DocType, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostGlobalDoc, Doc_Id, DocType, outCreatedDocs);
}

int TrdmCorvanClient::ReplaceDocsFromGlobal(const QString &Doc_Id, qint8 DocType)
{
    return PROXY_CALL(ReplaceDocsFromGlobal, Doc_Id, DocType);
}

int TrdmCorvanClient::DeleteGlobalDoc(const QString &Doc_Id, qint8 DocType)
{
    return PROXY_CALL(DeleteGlobalDoc, Doc_Id, DocType);
}

// DefParam is input and JournalValueLCY is written by the call, although both are Variants.
// AnnulGlobalDoc below has neither.
int TrdmCorvanClient::AnnulDocument(const QString &Doc_Id, qint8 DocType, const QString &AnnulDescr,
                                    TDateTime AnnulDate, const Variant &DefParam, Variant &JournalValueLCY)
{
    return PROXY_CALL(AnnulDocument, Doc_Id, DocType, AnnulDescr, AnnulDate, DefParam, JournalValueLCY);
}

int TrdmCorvanClient::AnnulGlobalDoc(const QString &Doc_Id, qint8 DocType, const QString &AnnulDescr,
                                     TDateTime AnnulDate)
{
    return PROXY_CALL(AnnulGlobalDoc, Doc_Id, DocType, AnnulDescr, AnnulDate);
}

int TrdmCorvanClient::PostPurchase(const QString &DocId, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostPurchase, DocId, outCreatedDocs);
}

int TrdmCorvanClient::PostPurchaseTarvessa(const QString &DocId, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostPurchaseTarvessa, DocId, outCreatedDocs);
}

int TrdmCorvanClient::PostPurchOrder(const QString &Doc_Id, Variant &outCreatedDocs, qint8 SelectOpt)
{
    return PROXY_CALL(PostPurchOrder, Doc_Id, outCreatedDocs, SelectOpt);
}

int TrdmCorvanClient::PostPurchCrMemo(const QString &Doc_Id, Variant &outCreatedDocs, bool ApplDoc)
{
    return PROXY_CALL(PostPurchCrMemo, Doc_Id, outCreatedDocs, ApplDoc);
}

// DocType is an int here and a qint8 in AnnulPurchProtocol, so the matching pair of calls does not
// accept the same range.
int TrdmCorvanClient::PostPurchProtocol(const QString &Doc_Id, int DocType, Variant &outCreatedDocuments)
{
    return PROXY_CALL(PostPurchProtocol, Doc_Id, DocType, outCreatedDocuments);
}

int TrdmCorvanClient::AnnulPurchProtocol(const QString &Doc_Id, qint8 DocType, const QString &AnnulDescr,
                                         TDateTime AnnulDate)
{
    return PROXY_CALL(AnnulPurchProtocol, Doc_Id, DocType, AnnulDescr, AnnulDate);
}

// DefVal and DetailIdRelation are non-const references in the midst of the inputs. Both may differ
// after the call and must be passed as variables.
int TrdmCorvanClient::PostItemCharge(const QString &Doc_Id, bool SalePurch, Variant &DefVal, bool IsCrMemo,
                                     Variant &DetailIdRelation, double dItemChargeAmount)
{
    return PROXY_CALL(PostItemCharge, Doc_Id, SalePurch, DefVal, IsCrMemo, DetailIdRelation, dItemChargeAmount);
}

// ShptNo, Shpt_Id and outErrMsg are all Text written by the server; only their position tells
// number, id and message apart.
int TrdmCorvanClient::PostSaleOrderShip(const QString &Doc_Id, QString &ShptNo, QString &Shpt_Id, QString &outErrMsg,
                                        bool DeleteBuf)
{
    return PROXY_CALL(PostSaleOrderShip, Doc_Id, ShptNo, Shpt_Id, outErrMsg, DeleteBuf);
}

int TrdmCorvanClient::PostSaleOrderReturn(const QString &Doc_Id, QString &ReturnDocNo, QString &Return_Id,
                                          QString &outErrMsg, bool DeleteBuf)
{
    return PROXY_CALL(PostSaleOrderReturn, Doc_Id, ReturnDocNo, Return_Id, outErrMsg, DeleteBuf);
}

int TrdmCorvanClient::PostSaleOrderRejection(const QString &Doc_Id, QString &RejectDocNo, QString &PostOrderNo,
                                             QString &outErrMsg)
{
    return PROXY_CALL(PostSaleOrderRejection, Doc_Id, RejectDocNo, PostOrderNo, outErrMsg);
}

int TrdmCorvanClient::MovePostSaleOrder(const QString &Doc_Id, QString &PostOrderNo, QString &outErrMsg)
{
    return PROXY_CALL(MovePostSaleOrder, Doc_Id, PostOrderNo, outErrMsg);
}

int TrdmCorvanClient::PostPurchOrderReceipt(const QString &Doc_Id, QString &RcptNo, QString &Rcpt_Id,
                                            QString &outErrMsg, bool DeleteBuf)
{
    return PROXY_CALL(PostPurchOrderReceipt, Doc_Id, RcptNo, Rcpt_Id, outErrMsg, DeleteBuf);
}

// Has no DeleteBuf, which the sale-side PostSaleOrderReturn does have.
int TrdmCorvanClient::PostPurchOrderReturn(const QString &Doc_Id, QString &ReturnDocNo, QString &Return_Id,
                                           QString &outErrMsg)
{
    return PROXY_CALL(PostPurchOrderReturn, Doc_Id, ReturnDocNo, Return_Id, outErrMsg);
}

int TrdmCorvanClient::PostPurchOrderRejection(const QString &Doc_Id, QString &RejectDocNo, QString &PostOrderNo,
                                              QString &outErrMsg)
{
    return PROXY_CALL(PostPurchOrderRejection, Doc_Id, RejectDocNo, PostOrderNo, outErrMsg);
}

int TrdmCorvanClient::PostPurchOrderInvoice(const QString &Doc_Id, QString &InvNo, QString &Inv_Id,
                                            QString &PostOrderNo, QString &outErrMsg)
{
    return PROXY_CALL(PostPurchOrderInvoice, Doc_Id, InvNo, Inv_Id, PostOrderNo, outErrMsg);
}

// Fills two ids and the order number but has no outErrMsg, unlike PostPurchOrderReceipt and
// PostPurchOrderInvoice.
int TrdmCorvanClient::PostPurchOrderReceiptAndInvoice(const QString &DocId, QString &Receipt_Id, QString &Invoice_Id,
                                                      QString &PostOrderNo)
{
    return PROXY_CALL(PostPurchOrderReceiptAndInvoice, DocId, Receipt_Id, Invoice_Id, PostOrderNo);
}

int TrdmCorvanClient::MovePostPurchOrder(const QString &Doc_Id, QString &PostOrderNo, QString &outErrMsg)
{
    return PROXY_CALL(MovePostPurchOrder, Doc_Id, PostOrderNo, outErrMsg);
}

int TrdmCorvanClient::PostTransfer(const QString &Doc_Id, Variant &outCreatedDoc, int TransOption)
{
    return PROXY_CALL(PostTransfer, Doc_Id, outCreatedDoc, TransOption);
}

int TrdmCorvanClient::PostItemJournal(const QString &ProvName, qint8 JournalType, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostItemJournal, ProvName, JournalType, outCreatedDocs);
}

int TrdmCorvanClient::PostCondemnProtocol(const QString &Doc_Id, Variant &outParams)
{
    return PROXY_CALL(PostCondemnProtocol, Doc_Id, outParams);
}

// RevType and PostAfterGen are adjacent and both Int8, so exchanging them compiles.
int TrdmCorvanClient::PostRevisionCheck(const QString &DocumentId, const QString &BusinessGroup_Id, qint8 RevType,
                                        qint8 PostAfterGen)
{
    return PROXY_CALL(PostRevisionCheck, DocumentId, BusinessGroup_Id, RevType, PostAfterGen);
}

// The kinds are Variant, Variant, Int32, Variant, Text, and only the fourth, outCreatedDocuments,
// is a reference the server may write.
int TrdmCorvanClient::MakeTransfer(const Variant &ItemList, const Variant &BGList, int PostTransOption,
                                   Variant &outCreatedDocuments, const QString &inComment)
{
    return PROXY_CALL(MakeTransfer, ItemList, BGList, PostTransOption, outCreatedDocuments, inComment);
}

int TrdmCorvanClient::PostItemJournalByFilter(const QString &Filter)
{
    return PROXY_CALL(PostItemJournalByFilter, Filter);
}

// The result is a Variant where PostItemJournal and PostItemJournalByFilter return an int, so it
// cannot be tested like theirs.
Variant TrdmCorvanClient::PostItemJrnl_SL(const Variant &inParams, const QString &BusinessGroup_Id)
{
    return PROXY_CALL(PostItemJrnl_SL, inParams, BusinessGroup_Id);
}

int TrdmCorvanClient::PostDiffProtocolZUV(const QString &Doc_Id, Variant &outParams, qint8 ProtocolType)
{
    return PROXY_CALL(PostDiffProtocolZUV, Doc_Id, outParams, ProtocolType);
}

int TrdmCorvanClient::PostServiceOrder(const QString &Doc_Id, int SelectOpt, Variant &outCreatedDocs,
                                       const Variant &inPaymentDistrib)
{
    return PROXY_CALL(PostServiceOrder, Doc_Id, SelectOpt, outCreatedDocs, inPaymentDistrib);
}

int TrdmCorvanClient::PostServiceOrderTarvessa(const QString &Doc_Id, int SelectOpt, Variant &outCreatedDocs,
                                               const Variant &inPaymentDistrib)
{
    return PROXY_CALL(PostServiceOrderTarvessa, Doc_Id, SelectOpt, outCreatedDocs, inPaymentDistrib);
}

int TrdmCorvanClient::PostServiceOrderBrenvik(const QString &Doc_Id, int SelectOpt, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostServiceOrderBrenvik, Doc_Id, SelectOpt, outCreatedDocs);
}

// One letter apart from another method above, yet a separate catalogue entry: here SelectOpt is a
// bool and the last parameter a qint8, there they are an int and a const Variant. Correcting the
// spelling would collide with that method's name, not rename this one.
int TrdmCorvanClient::PostServicOrderTarvessa(const QString &Doc_Id, bool SelectOpt, Variant &outCreatedDocs,
                                              qint8 QuessaOrVorlanta)
{
    return PROXY_CALL(PostServicOrderTarvessa, Doc_Id, SelectOpt, outCreatedDocs, QuessaOrVorlanta);
}

int TrdmCorvanClient::PostServiceOrderTarvessaStandard(const QString &Doc_Id, bool SelectOpt, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostServiceOrderTarvessaStandard, Doc_Id, SelectOpt, outCreatedDocs);
}

int TrdmCorvanClient::AnnulServiceOrder(const QString &Doc_Id, const QString &AnnulDescr, TDateTime AnnulDate)
{
    return PROXY_CALL(AnnulServiceOrder, Doc_Id, AnnulDescr, AnnulDate);
}

int TrdmCorvanClient::PostResourceJnl(const QString &ProvName)
{
    return PROXY_CALL(PostResourceJnl, ProvName);
}

int TrdmCorvanClient::PostPayJournal(const QString &ProvName, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostPayJournal, ProvName, outCreatedDocs);
}

int TrdmCorvanClient::PostPayJournalByFilter(const QString &Filter)
{
    return PROXY_CALL(PostPayJournalByFilter, Filter);
}

int TrdmCorvanClient::AnnulJournal(const QString &PostRecord_Id, const QString &AnnulDescr, TDateTime AnnulDate)
{
    return PROXY_CALL(AnnulJournal, PostRecord_Id, AnnulDescr, AnnulDate);
}

int TrdmCorvanClient::PostProtocol(const QString &Doc_Id, Variant &outCreatedDocuments)
{
    return PROXY_CALL(PostProtocol, Doc_Id, outCreatedDocuments);
}

int TrdmCorvanClient::AnnulProtocol(const QString &Doc_Id, const QString &AnnulDescr, TDateTime AnnulDate)
{
    return PROXY_CALL(AnnulProtocol, Doc_Id, AnnulDescr, AnnulDate);
}

// The only user of the Int16 kind: TransOption is a qint16 here but an int in PostTransfer.
int TrdmCorvanClient::PostFundsTransfer(const QString &Doc_Id, qint16 TransOption, const QString &BankAccount_Id,
                                        double TotalValue)
{
    return PROXY_CALL(PostFundsTransfer, Doc_Id, TransOption, BankAccount_Id, TotalValue);
}

// CntrRecords goes in by non-const reference and may come back changed, so a caller that needs the
// original records has to copy them first.
int TrdmCorvanClient::ApplyCntrEntries(Variant &CntrRecords)
{
    return PROXY_CALL(ApplyCntrEntries, CntrRecords);
}

int TrdmCorvanClient::PostFAJournal(const QString &ProvName, bool GLIntegr, Variant &outResult)
{
    return PROXY_CALL(PostFAJournal, ProvName, GLIntegr, outResult);
}

int TrdmCorvanClient::AnnulFAJournal(const QString &Doc_Id, const QString &AnnulDescr, TDateTime AnnulDate)
{
    return PROXY_CALL(AnnulFAJournal, Doc_Id, AnnulDescr, AnnulDate);
}

int TrdmCorvanClient::PostJobJournal(const QString &Doc_Id)
{
    return PROXY_CALL(PostJobJournal, Doc_Id);
}

// This and the next three methods have identical signatures, so the name given to PROXY_CALL alone
// picks the server method. The check compares the row with the method named there, not with the
// body it stands in; a wrong name among these four would compile.
int TrdmCorvanClient::PostLeasing(const QString &Doc_Id, const Variant &InParams, Variant &OutParams)
{
    return PROXY_CALL(PostLeasing, Doc_Id, InParams, OutParams);
}

int TrdmCorvanClient::PostLeasingInterStandart(const QString &Doc_Id, const Variant &InParams, Variant &OutParams)
{
    return PROXY_CALL(PostLeasingInterStandart, Doc_Id, InParams, OutParams);
}

int TrdmCorvanClient::PostLeasingBGStandart(const QString &Doc_Id, const Variant &InParams, Variant &OutParams)
{
    return PROXY_CALL(PostLeasingBGStandart, Doc_Id, InParams, OutParams);
}

int TrdmCorvanClient::PostLeasingLoan(const QString &Doc_Id, const Variant &inParams, Variant &outParams)
{
    return PROXY_CALL(PostLeasingLoan, Doc_Id, inParams, outParams);
}

int TrdmCorvanClient::PostProduction(const QString &Doc_Id, Variant &outCreatedDocs)
{
    return PROXY_CALL(PostProduction, Doc_Id, outCreatedDocs);
}

// The rate is delivered in outCurrRate, while the int is the call's own result. The date is a
// TDateTime here, not a string.
int TrdmCorvanClient::GetCurrencyRate(const QString &inCurrency_Id, TDateTime inDocumentDate, int inRateInd,
                                      double &outCurrRate)
{
    return PROXY_CALL(GetCurrencyRate, inCurrency_Id, inDocumentDate, inRateInd, outCurrRate);
}

// outAllowDiscount is an int reference: a bool variable does not bind to it.
int TrdmCorvanClient::GetSaleLinePrice(const Variant &inParams, double &outPrice, int &outAllowDiscount)
{
    return PROXY_CALL(GetSaleLinePrice, inParams, outPrice, outAllowDiscount);
}

// Three doubles are written side by side, in the order discount, unit cost, maximum discount.
// Being of one kind, they are told apart by position only.
int TrdmCorvanClient::GetSaleLineDiscount(const Variant &inParams, double &outDiscount, double &outUnitCost,
                                          double &outMaxDiscount)
{
    return PROXY_CALL(GetSaleLineDiscount, inParams, outDiscount, outUnitCost, outMaxDiscount);
}

int TrdmCorvanClient::GetPurchLinePrice(const Variant &inParams, double &outPrice)
{
    return PROXY_CALL(GetPurchLinePrice, inParams, outPrice);
}

int TrdmCorvanClient::GetPurchLineDiscount(const Variant &InVar, double &outDiscount)
{
    return PROXY_CALL(GetPurchLineDiscount, InVar, outDiscount);
}

int TrdmCorvanClient::GetItemParams(const Variant &inVar, Variant &outVar)
{
    return PROXY_CALL(GetItemParams, inVar, outVar);
}

int TrdmCorvanClient::GetContragentParams(const Variant &inData, Variant &outData)
{
    return PROXY_CALL(GetContragentParams, inData, outData);
}

// inDate is text, as in GetContragentPurchDue, and goes out just as the caller wrote it.
int TrdmCorvanClient::GetContragentDue(const QString &inContragent_Id, qint8 inCheckOption, const QString &inDate,
                                       Variant &outVar)
{
    return PROXY_CALL(GetContragentDue, inContragent_Id, inCheckOption, inDate, outVar);
}

int TrdmCorvanClient::GetContragentPurchDue(const QString &inContragent_Id, qint8 inCheckOption, const QString &inDate,
                                            Variant &outVar)
{
    return PROXY_CALL(GetContragentPurchDue, inContragent_Id, inCheckOption, inDate, outVar);
}

// Item, company and group list are all strings, so their order matters and is not checked; the
// answer arrives in OutVar.
int TrdmCorvanClient::GetFreeQtyByBG(const QString &Item_id, const QString &comp_Id, const QString &BGList,
                                     Variant &OutVar)
{
    return PROXY_CALL(GetFreeQtyByBG, Item_id, comp_Id, BGList, OutVar);
}

int TrdmCorvanClient::CheckItemUnitCost(const QString &Doc_Id, qint8 CheckOption)
{
    return PROXY_CALL(CheckItemUnitCost, Doc_Id, CheckOption);
}

int TrdmCorvanClient::ItemCostCorrection(TDateTime inDate)
{
    return PROXY_CALL(ItemCostCorrection, inDate);
}

int TrdmCorvanClient::SetReusableGroup_Id(const Variant &inArticleData, const QString &inGroup_Id,
                                          const QString &inCurrentItem_Id)
{
    return PROXY_CALL(SetReusableGroup_Id, inArticleData, inGroup_Id, inCurrentItem_Id);
}

int TrdmCorvanClient::SetLinkedContragentsGroup(const Variant &inContragentData, const QString &inGroup_Id)
{
    return PROXY_CALL(SetLinkedContragentsGroup, inContragentData, inGroup_Id);
}

// inTotalVat is an input the caller has to supply, not a total worked out here. The method after
// it has the same signature, so the two differ only in the row their names select.
int TrdmCorvanClient::RequestFiscalPrinterData(const QString &inMaster_Id, double inTotalVat, Variant &outVar)
{
    return PROXY_CALL(RequestFiscalPrinterData, inMaster_Id, inTotalVat, outVar);
}

int TrdmCorvanClient::RequestFiscalPrinterDataNotInvoiced(const QString &inMaster_Id, double inTotalVat,
                                                          Variant &outVar)
{
    return PROXY_CALL(RequestFiscalPrinterDataNotInvoiced, inMaster_Id, inTotalVat, outVar);
}

int TrdmCorvanClient::FiscalCheckPrinted(const QString &Doc_Id)
{
    return PROXY_CALL(FiscalCheckPrinted, Doc_Id);
}

int TrdmCorvanClient::InvoiceFiscalCheckPrinted(const QString &Doc_Id)
{
    return PROXY_CALL(InvoiceFiscalCheckPrinted, Doc_Id);
}

// AvrPrice is a reference the server writes; the int returned is not the price.
int TrdmCorvanClient::CalcAvrPrice(const QString &ItemEntry_Id, double &AvrPrice)
{
    return PROXY_CALL(CalcAvrPrice, ItemEntry_Id, AvrPrice);
}

int TrdmCorvanClient::CheckSaleContragentParams(const QString &Contr_Id, double inTotalVat, qint8 CheckAction)
{
    return PROXY_CALL(CheckSaleContragentParams, Contr_Id, inTotalVat, CheckAction);
}

// Both directions use Variants: the const reference goes in, the other comes back. What they must
// contain is not checked here, since the signature check sees only the kind Variant.
int TrdmCorvanClient::GetTourRoomPrice(const Variant &inParams, Variant &outParams)
{
    return PROXY_CALL(GetTourRoomPrice, inParams, outParams);
}
