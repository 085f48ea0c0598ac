// The catalogue of the application server's methods: one row per method of the server's method module
// TrdmCorvan, with its parameters in wire order (name, kind, direction) and its result kind. The proxy
// TrdmCorvanClient (uServerMethods.h) is checked against this table at compile time, and the application
// server answers "prepare" from it, so both sides speak the same signatures.
//
// Header-only constant data (no code), so the server can include it without linking the client.
#pragma once

#include "net/Protocol.h"

namespace ServerMethodsCatalogue {
using K = TParamKind;
// The three builders fix the direction, so that a row of the table spells out only name and kind
// for each parameter. They are constexpr because the table is a compile-time constant. An In value
// travels with the call and has nothing to bring back: in an answer's positional values its place
// is still there but undefined, so the positions after it keep their numbers.
constexpr TParamInfo In(const char *name, K kind) { return {name, kind, TParamDir::In}; }
// The direction is called Var in TParamDir: the caller supplies a value and the answer carries one
// for the same position. CreateDynamicProvider uses it for ProviderName, which goes out with the
// call and may come back changed. Choosing between this and Out is part of the signature, so it
// has to agree with the proxy's declaration even where the parameter's own name starts with "out",
// as outCreatedDocs does in PostPurchase.
constexpr TParamInfo InOut(const char *name, K kind) { return {name, kind, TParamDir::Var}; }
// For a value that only the answer carries, such as outNewNo in GetNextSerieNo. The parameter
// still takes a place in the positional list: there it is the third of three, after Serie_Id and
// BG_ID, and leaving it out or moving it would shift the meaning of its neighbours.
constexpr TParamInfo Out(const char *name, K kind) { return {name, kind, TParamDir::Out}; }

// Each row gives the method name without its class prefix, the result kind and the parameters in
// order. RequestValue, for example, returns an Int32 and takes six parameters, the fifth of them
// InOut; K::None means no result and {} no parameters. Names are matched character by character,
// so unusual spellings such as GetServereDate or RelocataAttachedFiles are part of the protocol
// and must stay as they are. PostServicOrderTarvessa and PostServiceOrderTarvessa are two separate
// methods with different signatures. A change to a row has to be made in the proxy as well, and
// reaches the wire only when client and server are both rebuilt.
inline constexpr TMethodInfo kMethods[] = {
    // Data access
    {"RequestValue", K::Int32, {In("ID", K::Int32), In("TableName", K::Text), In("RequestFields", K::Text), In("FilterString", K::Variant), InOut("ResultValues", K::Variant), In("blnReturnAll", K::Bool)}},
    {"RequestData", K::Int32, {In("FormID", K::Int32), In("DSIndex", K::Int32), In("ProviderName", K::Text), In("FilterString", K::Variant), In("OrderCls", K::Text), In("varParams", K::Variant), Out("FieldDescr", K::Variant), In("ReturnFldDescr", K::Int32)}},
    {"CreateDynamicProvider", K::Int32, {InOut("ProviderName", K::Text), In("isRemoteCDS", K::Bool)}},
    {"DeleteDynamicProvider", K::Int32, {In("ProviderName", K::Text)}},
    {"UpdateClientData", K::Int32, {In("ClientData", K::Variant), In("OwnerData", K::Variant)}},
    {"DisableFlowFields", K::Int32, {In("ProviderNames", K::Text)}},
    {"EnableFlowFields", K::Int32, {In("ProviderNames", K::Text)}},
    {"ExecuteSQLScript", K::Int32, {In("strSQL", K::Text)}},
    {"ExecuteStoredProcedure", K::Int32, {In("ProcedureName", K::Text), In("ProcParams", K::Variant)}},
    {"BeginTransaction", K::Int32, {Out("ErrorMsg", K::Variant)}},
    {"CommitTransaction", K::Int32, {Out("ErrorMsg", K::Variant)}},
    {"RollbackTransaction", K::Int32, {Out("ErrorMsg", K::Variant)}},
    {"GetServereDate", K::DateTime, {}},
    {"InitDSBuf", K::Int32, {In("SQL_ID", K::Int32), In("DataBufName", K::Text), In("FilterString", K::Variant), In("OrderCls", K::Text), In("varParams", K::Variant)}},
    {"GetNextRecordNo", K::Int32, {}},
    // Session, administration, metadata and user settings
    {"LogIn", K::Int32, {In("inUserName", K::Text), In("inPassword", K::Text), In("inBGroup", K::Text), In("inCompany", K::Text), In("inLanguage", K::Text), Out("outUserRights", K::Text), InOut("inExtraParams", K::Variant), Out("OutConfSettings", K::Variant)}},
    {"RegisterClient", K::Int32, {Out("SessionId", K::Text), In("ClientId", K::Text), In("inCLIENT_VER", K::Text), Out("outERR_MESSAGE", K::Text)}},
    {"UpdateClientInterface", K::Int32, {In("inCLIENT_INTF", K::Variant), In("inCLIENT_VER", K::Text), Out("outERR_MESSAGE", K::Text)}},
    {"CheckConnection", K::Bool, {}},
    {"GetSessionId", K::Text, {}},
    {"SetDBCustomConnection", K::Int32, {In("ConnStr", K::Text), In("IsCustom", K::Int8)}},
    {"TestClientDBConnection", K::Int32, {In("ConStr", K::Text), In("isCustom", K::Int8)}},
    {"TestDbConnection", K::Bool, {In("ConString", K::Text), Out("ErrMsg", K::Text)}},
    {"GetConnectionString", K::Text, {}},
    {"Get_ServerName", K::Text, {}},
    {"GetLogFileName", K::Text, {}},
    {"GetCompaniesList", K::Int32, {Out("List", K::Variant)}},
    {"GetBGroupsList", K::Int32, {In("CompanyID", K::Text), Out("List", K::Variant)}},
    {"GetUsersList", K::Int32, {In("GroupID", K::Text), In("CompID", K::Text), Out("List", K::Variant)}},
    {"GetLanguagesList", K::Int32, {Out("List", K::Variant)}},
    {"ChangePassword", K::Int32, {In("NewPass", K::Text), In("UserID", K::Text)}},
    {"ChangeEShopPassword", K::Int32, {In("ID", K::Text), In("OldPassword", K::Text), In("NewPassword", K::Text)}},
    {"Set_LastRegisteredActivity", K::None, {In("Value", K::Double)}},
    {"Get_LastRegisteredActivity", K::Double, {}},
    {"GetEShopOrders", K::Int32, {InOut("Orders", K::Variant)}},
    {"GetSecondeShopOrders", K::Int32, {InOut("Orders", K::Variant)}},
    {"GetComp_ID", K::Text, {}},
    {"GetBGroup_ID", K::Text, {}},
    {"DeleteCompany", K::Int32, {In("inComp_Id", K::Text)}},
    {"CopyCompany", K::Int32, {InOut("Params", K::Variant)}},
    {"CopyTables", K::Int32, {In("TargetCompany", K::Text), In("TableList", K::Variant)}},
    {"SaveEMailHistory", K::Int32, {In("lcMailTo", K::Text), In("lcMailFrom", K::Text), In("lcSubject", K::Text), In("lcMessage", K::Text), In("lcAtachedFileList", K::Text)}},
    {"GetConfigOptions", K::Int32, {Out("Config", K::Variant), In("SectionName", K::Text)}},
    {"SetConfigOptions", K::Int32, {In("Config", K::Variant), In("SectionName", K::Text)}},
    {"RemoveClient", K::None, {}},
    {"GetConnectedClientsDetails", K::None, {Out("Clients", K::Variant)}},
    {"SendMessageToSomeClient", K::Bool, {In("SessionId", K::Text), In("ClientId", K::Text), In("Msg", K::Text), In("Arg", K::Int32)}},
    {"SendCommandToClient", K::Bool, {In("SessionId", K::Text), In("Command", K::Text), In("Params", K::Variant)}},
    {"WebRequest", K::JSONObject, {In("s", K::Text)}},
    {"dsGetFieldsBeforeOpen", K::None, {In("DataSet", K::DataSet)}},
    {"ProviderOnGetTableName", K::None, {In("Sender", K::Object), In("DataSet", K::DataSet), InOut("TableName", K::Text)}},
    {"ProviderAfterGetRecords", K::None, {In("Sender", K::Object), InOut("OwnerData", K::Variant)}},
    {"ProviderBeforeGetRecords", K::None, {In("Sender", K::Object), InOut("OwnerData", K::Variant)}},
    {"DSServerModuleDestroy", K::None, {In("Sender", K::Object)}},
    {"DSServerModuleCreate", K::None, {In("Sender", K::Object)}},
    {"GetConstants", K::Int32, {In("ProviderName", K::Text), In("ConstType", K::Int32)}},
    {"GetFormsDescription", K::Int32, {In("Form_id", K::Text), In("dsIndex", K::Int32), Out("FormDescr", K::Variant)}},
    {"GetFieldsDescription", K::Int32, {In("FormId", K::Int32), In("dsIndex", K::Int32), Out("FieldsDesr", K::Variant)}},
    {"GetQueryID", K::Int32, {In("FormID", K::Int32), In("Index", K::Int32)}},
    {"UpdateUserSettings", K::Int32, {In("Data", K::Variant), In("Users", K::Text)}},
    {"AddNodeToFavoritesTree", K::Int32, {In("Text", K::Text), In("Data", K::Int32), In("SubIndex", K::Int32), In("UserId", K::Text), In("TreeId", K::Int32)}},
    {"DeleteNodeFromFavoritesTree", K::Int32, {In("Text", K::Text), In("Data", K::Int32), In("UserId", K::Text)}},
    {"UpdateFavoritesTreeView", K::Int32, {In("InVar", K::Variant), In("UserId", K::Text)}},
    {"GetPostingInfo", K::Int32, {In("id", K::Int32), InOut("sourceSql_Id", K::Int32), InOut("targetSql_Id", K::Int32), InOut("sourceFields", K::Text), InOut("targetFields", K::Text)}},
    {"GetPostingDataValues", K::Variant, {}},
    {"GetMakeGL", K::Int32, {}},
    // Document locks, numbering, conversion and counts
    {"CheckOutDocument", K::Int32, {In("DocId", K::Text), In("OverrideDoc", K::Int32), Out("outUserId", K::Text)}},
    {"CheckInDocument", K::Int32, {In("DocId", K::Text)}},
    {"GetNextSerieNo", K::Int32, {In("Serie_Id", K::Text), In("BG_ID", K::Text), Out("outNewNo", K::Text)}},
    {"GetAbsoluteNoSerie_Id", K::Text, {}},
    {"ConvertSaleOffer", K::Int32, {In("DocType", K::Int32), In("ID", K::Text), Out("SerNo", K::Text), In("SubDocumentType", K::Text)}},
    {"ConvertPurchOffer", K::Int32, {In("DocType", K::Int32), In("Id", K::Text), Out("SerNo", K::Text)}},
    {"GetCountOfDocs", K::Int32, {In("DocId", K::Text), In("SaleOrPurch", K::Int32), In("DocType", K::Int32), In("Contragent_Id", K::Text), Out("Values", K::Variant)}},
    {"GetCountOfDocsSalesHystory", K::Int32, {In("DocId", K::Text), In("SaleOrPurch", K::Int32), In("DocType", K::Int32), Out("Values", K::Variant)}},
    {"CheckSaleDocumentMaxDate", K::Int32, {In("DocumentDate", K::Text), In("PostingSeries_Id", K::Text)}},
    {"RelocataAttachedFiles", K::Int32, {In("OldDocId", K::Text), In("NewDocId", K::Text), In("OldType", K::Int32), In("NewType", K::Int32)}},
    // Posting and annulment of sale and purchase documents
    {"PostSale", K::Int32, {In("Doc_Id", K::Text), Out("outCreatedDocs", K::Variant), In("inPaymentDistrib", K::Variant)}},
    {"PostSaleOrder", K::Int32, {In("Doc_Id", K::Text), InOut("outCreatedDocs", K::Variant), In("SelectOpt", K::Int8), In("inPaymentDistrib", K::Variant)}},
    {"PostSaleCrMemo", K::Int32, {In("Doc_Id", K::Text), Out("outCreatedDocs", K::Variant), In("ApplOption", K::Bool)}},
    {"PostGlobalDoc", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int8), Out("outCreatedDocs", K::Variant)}},
    {"ReplaceDocsFromGlobal", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int8)}},
    {"DeleteGlobalDoc", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int8)}},
    {"AnnulDocument", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int8), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime), In("DefParam", K::Variant), Out("JournalValueLCY", K::Variant)}},
    {"AnnulGlobalDoc", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int8), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime)}},
    {"PostPurchase", K::Int32, {In("DocId", K::Text), InOut("outCreatedDocs", K::Variant)}},
    {"PostPurchaseTarvessa", K::Int32, {In("DocId", K::Text), InOut("outCreatedDocs", K::Variant)}},
    {"PostPurchOrder", K::Int32, {In("Doc_Id", K::Text), InOut("outCreatedDocs", K::Variant), In("SelectOpt", K::Int8)}},
    {"PostPurchCrMemo", K::Int32, {In("Doc_Id", K::Text), Out("outCreatedDocs", K::Variant), In("ApplDoc", K::Bool)}},
    {"PostPurchProtocol", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int32), Out("outCreatedDocuments", K::Variant)}},
    {"AnnulPurchProtocol", K::Int32, {In("Doc_Id", K::Text), In("DocType", K::Int8), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime)}},
    {"PostItemCharge", K::Int32, {In("Doc_Id", K::Text), In("SalePurch", K::Bool), InOut("DefVal", K::Variant), In("IsCrMemo", K::Bool), InOut("DetailIdRelation", K::Variant), In("dItemChargeAmount", K::Double)}},
    {"PostSaleOrderShip", K::Int32, {In("Doc_Id", K::Text), InOut("ShptNo", K::Text), InOut("Shpt_Id", K::Text), InOut("outErrMsg", K::Text), In("DeleteBuf", K::Bool)}},
    {"PostSaleOrderReturn", K::Int32, {In("Doc_Id", K::Text), InOut("ReturnDocNo", K::Text), InOut("Return_Id", K::Text), InOut("outErrMsg", K::Text), In("DeleteBuf", K::Bool)}},
    {"PostSaleOrderRejection", K::Int32, {In("Doc_Id", K::Text), InOut("RejectDocNo", K::Text), InOut("PostOrderNo", K::Text), InOut("outErrMsg", K::Text)}},
    {"MovePostSaleOrder", K::Int32, {In("Doc_Id", K::Text), InOut("PostOrderNo", K::Text), InOut("outErrMsg", K::Text)}},
    {"PostPurchOrderReceipt", K::Int32, {In("Doc_Id", K::Text), InOut("RcptNo", K::Text), InOut("Rcpt_Id", K::Text), InOut("outErrMsg", K::Text), In("DeleteBuf", K::Bool)}},
    {"PostPurchOrderReturn", K::Int32, {In("Doc_Id", K::Text), InOut("ReturnDocNo", K::Text), InOut("Return_Id", K::Text), InOut("outErrMsg", K::Text)}},
    {"PostPurchOrderRejection", K::Int32, {In("Doc_Id", K::Text), InOut("RejectDocNo", K::Text), InOut("PostOrderNo", K::Text), InOut("outErrMsg", K::Text)}},
    {"PostPurchOrderInvoice", K::Int32, {In("Doc_Id", K::Text), InOut("InvNo", K::Text), InOut("Inv_Id", K::Text), InOut("PostOrderNo", K::Text), InOut("outErrMsg", K::Text)}},
    {"PostPurchOrderReceiptAndInvoice", K::Int32, {In("DocId", K::Text), InOut("Receipt_Id", K::Text), InOut("Invoice_Id", K::Text), InOut("PostOrderNo", K::Text)}},
    {"MovePostPurchOrder", K::Int32, {In("Doc_Id", K::Text), InOut("PostOrderNo", K::Text), InOut("outErrMsg", K::Text)}},
    // Posting and annulment of other documents
    {"PostTransfer", K::Int32, {In("Doc_Id", K::Text), Out("outCreatedDoc", K::Variant), In("TransOption", K::Int32)}},
    {"PostItemJournal", K::Int32, {In("ProvName", K::Text), In("JournalType", K::Int8), Out("outCreatedDocs", K::Variant)}},
    {"PostCondemnProtocol", K::Int32, {In("Doc_Id", K::Text), Out("outParams", K::Variant)}},
    {"PostRevisionCheck", K::Int32, {In("DocumentId", K::Text), In("BusinessGroup_Id", K::Text), In("RevType", K::Int8), In("PostAfterGen", K::Int8)}},
    {"MakeTransfer", K::Int32, {In("ItemList", K::Variant), In("BGList", K::Variant), In("PostTransOption", K::Int32), Out("outCreatedDocuments", K::Variant), In("inComment", K::Text)}},
    {"PostItemJournalByFilter", K::Int32, {In("Filter", K::Text)}},
    {"PostItemJrnl_SL", K::Variant, {In("inParams", K::Variant), In("BusinessGroup_Id", K::Text)}},
    {"PostDiffProtocolZUV", K::Int32, {In("Doc_Id", K::Text), Out("outParams", K::Variant), In("ProtocolType", K::Int8)}},
    {"PostServiceOrder", K::Int32, {In("Doc_Id", K::Text), In("SelectOpt", K::Int32), Out("outCreatedDocs", K::Variant), In("inPaymentDistrib", K::Variant)}},
    {"PostServiceOrderTarvessa", K::Int32, {In("Doc_Id", K::Text), In("SelectOpt", K::Int32), Out("outCreatedDocs", K::Variant), In("inPaymentDistrib", K::Variant)}},
    {"PostServiceOrderBrenvik", K::Int32, {In("Doc_Id", K::Text), In("SelectOpt", K::Int32), Out("outCreatedDocs", K::Variant)}},
    {"PostServicOrderTarvessa", K::Int32, {In("Doc_Id", K::Text), In("SelectOpt", K::Bool), InOut("outCreatedDocs", K::Variant), In("QuessaOrVorlanta", K::Int8)}},
    {"PostServiceOrderTarvessaStandard", K::Int32, {In("Doc_Id", K::Text), In("SelectOpt", K::Bool), Out("outCreatedDocs", K::Variant)}},
    {"AnnulServiceOrder", K::Int32, {In("Doc_Id", K::Text), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime)}},
    {"PostResourceJnl", K::Int32, {In("ProvName", K::Text)}},
    {"PostPayJournal", K::Int32, {In("ProvName", K::Text), Out("outCreatedDocs", K::Variant)}},
    {"PostPayJournalByFilter", K::Int32, {In("Filter", K::Text)}},
    {"AnnulJournal", K::Int32, {In("PostRecord_Id", K::Text), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime)}},
    {"PostProtocol", K::Int32, {In("Doc_Id", K::Text), Out("outCreatedDocuments", K::Variant)}},
    {"AnnulProtocol", K::Int32, {In("Doc_Id", K::Text), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime)}},
    {"PostFundsTransfer", K::Int32, {In("Doc_Id", K::Text), In("TransOption", K::Int16), In("BankAccount_Id", K::Text), In("TotalValue", K::Double)}},
    {"ApplyCntrEntries", K::Int32, {InOut("CntrRecords", K::Variant)}},
    {"PostFAJournal", K::Int32, {In("ProvName", K::Text), In("GLIntegr", K::Bool), Out("outResult", K::Variant)}},
    {"AnnulFAJournal", K::Int32, {In("Doc_Id", K::Text), In("AnnulDescr", K::Text), In("AnnulDate", K::DateTime)}},
    {"PostJobJournal", K::Int32, {In("Doc_Id", K::Text)}},
    {"PostLeasing", K::Int32, {In("Doc_Id", K::Text), In("InParams", K::Variant), Out("OutParams", K::Variant)}},
    {"PostLeasingInterStandart", K::Int32, {In("Doc_Id", K::Text), In("InParams", K::Variant), Out("OutParams", K::Variant)}},
    {"PostLeasingBGStandart", K::Int32, {In("Doc_Id", K::Text), In("InParams", K::Variant), Out("OutParams", K::Variant)}},
    {"PostLeasingLoan", K::Int32, {In("Doc_Id", K::Text), In("inParams", K::Variant), Out("outParams", K::Variant)}},
    {"PostProduction", K::Int32, {In("Doc_Id", K::Text), Out("outCreatedDocs", K::Variant)}},
    // Prices, dues, item and partner data and fiscal receipts
    {"GetCurrencyRate", K::Int32, {In("inCurrency_Id", K::Text), In("inDocumentDate", K::DateTime), In("inRateInd", K::Int32), Out("outCurrRate", K::Double)}},
    {"GetSaleLinePrice", K::Int32, {In("inParams", K::Variant), Out("outPrice", K::Double), Out("outAllowDiscount", K::Int32)}},
    {"GetSaleLineDiscount", K::Int32, {In("inParams", K::Variant), Out("outDiscount", K::Double), Out("outUnitCost", K::Double), Out("outMaxDiscount", K::Double)}},
    {"GetPurchLinePrice", K::Int32, {In("inParams", K::Variant), InOut("outPrice", K::Double)}},
    {"GetPurchLineDiscount", K::Int32, {In("InVar", K::Variant), Out("outDiscount", K::Double)}},
    {"GetItemParams", K::Int32, {In("inVar", K::Variant), Out("outVar", K::Variant)}},
    {"GetContragentParams", K::Int32, {In("inData", K::Variant), Out("outData", K::Variant)}},
    {"GetContragentDue", K::Int32, {In("inContragent_Id", K::Text), In("inCheckOption", K::Int8), In("inDate", K::Text), Out("outVar", K::Variant)}},
    {"GetContragentPurchDue", K::Int32, {In("inContragent_Id", K::Text), In("inCheckOption", K::Int8), In("inDate", K::Text), Out("outVar", K::Variant)}},
    {"GetFreeQtyByBG", K::Int32, {In("Item_id", K::Text), In("comp_Id", K::Text), In("BGList", K::Text), Out("OutVar", K::Variant)}},
    {"CheckItemUnitCost", K::Int32, {In("Doc_Id", K::Text), In("CheckOption", K::Int8)}},
    {"ItemCostCorrection", K::Int32, {In("inDate", K::DateTime)}},
    {"SetReusableGroup_Id", K::Int32, {In("inArticleData", K::Variant), In("inGroup_Id", K::Text), In("inCurrentItem_Id", K::Text)}},
    {"SetLinkedContragentsGroup", K::Int32, {In("inContragentData", K::Variant), In("inGroup_Id", K::Text)}},
    {"RequestFiscalPrinterData", K::Int32, {In("inMaster_Id", K::Text), In("inTotalVat", K::Double), Out("outVar", K::Variant)}},
    {"RequestFiscalPrinterDataNotInvoiced", K::Int32, {In("inMaster_Id", K::Text), In("inTotalVat", K::Double), Out("outVar", K::Variant)}},
    {"FiscalCheckPrinted", K::Int32, {In("Doc_Id", K::Text)}},
    {"InvoiceFiscalCheckPrinted", K::Int32, {In("Doc_Id", K::Text)}},
    {"CalcAvrPrice", K::Int32, {In("ItemEntry_Id", K::Text), InOut("AvrPrice", K::Double)}},
    {"CheckSaleContragentParams", K::Int32, {In("Contr_Id", K::Text), In("inTotalVat", K::Double), In("CheckAction", K::Int8)}},
    {"GetTourRoomPrice", K::Int32, {In("inParams", K::Variant), Out("outParams", K::Variant)}},
};
} // namespace ServerMethodsCatalogue

// Dividing the size of the whole array by the size of one row gives the number of rows, so a table
// of 600 bytes with rows of 200 would count 3. The count follows the table by itself when a row is
// added or removed. Every row has the same size whatever its number of parameters, because all are
// TMethodInfo objects. The cast to int lets the count be compared with the signed index that
// ServerMethodIndex returns, which needs room for -1.
inline constexpr int kServerMethodCount = int(sizeof(ServerMethodsCatalogue::kMethods) / sizeof(TMethodInfo));

// Index of a method in the catalogue, -1 when it is not there.
constexpr int ServerMethodIndex(const char *name)
{
    // A plain scan from the first row, with a hand-written comparison, so that the lookup also
    // works in a constant expression; strcmp is not constexpr in standard C++. The first match
    // wins, so a second row with the same name would never be found: names must be unique, and an
    // overload would need a name of its own. The index is just the position in the table,
    // RequestValue being 0, RequestData 1 and LogIn 15. Inserting a row shifts all later ones, so
    // look an index up by name rather than storing or sending it.
    for (int i = 0; i < kServerMethodCount; ++i) {
        const char *a = ServerMethodsCatalogue::kMethods[i].Name;
        // The comparison advances a copy, because name itself has to start from its first
        // character again for the next row. It must point to a null-terminated string; a null
        // pointer would be dereferenced in the loop condition below.
        const char *b = name;
        // Walks both strings while they agree and stops at the first difference or at the end of
        // the row's name. Testing *a for the terminator is enough: if name ends first, *b is 0
        // while *a is not, so the equality fails and neither pointer runs past its end. Case
        // counts: "Login" against "LogIn" stops at the fourth character, i against I.
        while (*a && *a == *b) {
            ++a;
            ++b;
        }
        // After the loop the characters are equal only when both strings ended together, which
        // rules out prefixes in either direction. Looking up "PostSaleOrder" against the row
        // PostSale stops with *a at the terminator and *b at O, so the scan goes on to the next
        // row, which matches. Looking up "PostSal" stops with *a at e and *b at the terminator,
        // again no match. Dropping this test, or checking only *a, would let a shorter method name
        // answer for a longer one.
        if (*a == *b)
            return i;
    }
    // Reached for an unknown name, for an empty one, since no row has an empty name, and for one
    // that still carries the class prefix: "TrdmCorvan.LogIn" already differs from every row
    // before the dot, while "LogIn" is found. Callers must test for -1 before passing the result
    // to ServerMethod. In a static_assert the same test turns a misspelt method name into a
    // compile error.
    return -1;
}

// The index is not checked: it must lie between 0 and kServerMethodCount - 1, so the -1 of a
// failed lookup must not get here. In a constant expression an index outside the table fails to
// compile; at run time it is undefined behaviour. The reference points into the constant table
// itself, so it stays valid for the whole run and nobody has to free or copy it.
// ServerMethod(ServerMethodIndex("GetSessionId")), for instance, yields the row with a Text result
// and no parameters.
constexpr const TMethodInfo &ServerMethod(int index) { return ServerMethodsCatalogue::kMethods[index]; }
