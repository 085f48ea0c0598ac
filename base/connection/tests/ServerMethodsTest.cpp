// The server-method proxy against the scripted server: every catalogue method through the frame, and the
// calling frame's rules (kinds, directions, Empty versus Null, errors, prepared-call reuse, reconnects).
#include "base/connection/uServerMethods.h"
#include "platform/net/ServerMethodsCatalogue.h"

#include "platform/net/CborVariant.h"
#include "platform/data/ClientDataSet.h"
#include "platform/net/Packets.h"
#include "platform/net/DBXCommand.h"
#include "platform/net/NetErrors.h"
#include "platform/net/SQLConnection.h"
#include "platform/net/ScriptedServer.h"
#include "platform/rtl/SysUtils.h"
#include "testkit/Variants.h"

#include <gtest/gtest.h>

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <mutex>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ServerMethodsTestUnit {

namespace {

// The value the test sends at position i of kind k, and the one the server answers for a var/out position.
Variant InValue(TParamKind k, int i)
{
    // The value depends on both kind and position, so an argument that lands in a wrong slot of
    // the same kind is usually noticed. Int32 at position 2 gives 1002, Int16 gives -302 and Int8
    // gives -7. Bool can tell only even positions from odd ones: 0 and 2 give true, 1 gives false.
    switch (k) {
    case TParamKind::Int32:
        return Variant(1000 + i);
    case TParamKind::Int16:
        return Variant(-300 - i);
    case TParamKind::Int8:
        return Variant(-5 - i);
    case TParamKind::Bool:
        return Variant(i % 2 == 0);
    case TParamKind::Double:
        return Variant(i + 0.25);
    case TParamKind::DateTime:
        // The half day gives the value a time part besides its date, so a conversion that dropped
        // the time would show up in the comparison.
        return Variant(TDateTime(45000.5 + i));
    case TParamKind::Text:
        // The text is Cyrillic on purpose of the check: a path that handled plain ASCII alone
        // would change it.
        return Variant(QStringLiteral("вход %1").arg(i));
    case TParamKind::Variant:
        // An array that mixes an integer, a text and a Null makes the encoding of nested elements
        // part of the check, not just that of scalars.
        return VarArrayOf({Variant(i), Variant(QStringLiteral("v%1").arg(i)), Variant::Null()});
    default:
        // Object and dataset arguments need no sample here: TSample passes null pointers for them,
        // and EchoHandler checks those positions without asking for a value.
        return Variant::Null();
    }
}

// Gives answers that differ from InValue at the same position, so a var argument left untouched
// can't pass for one that was answered. Position 1 as Int32 goes out as 1001 and comes back as
// -2001; as Bool it goes out false and comes back true. There are no Int8 or Int16 cases, and
// TSample likewise has no by-reference accessor for those kinds.
Variant OutValue(TParamKind k, int i)
{
    switch (k) {
    case TParamKind::Int32:
        return Variant(-2000 - i);
    case TParamKind::Bool:
        return Variant(i % 2 != 0);
    case TParamKind::Double:
        return Variant(-i - 0.5);
    case TParamKind::DateTime:
        return Variant(TDateTime(44000.75 - i));
    case TParamKind::Text:
        return Variant(QStringLiteral("изход %1").arg(i));
    case TParamKind::Variant:
        // An array inside an array with an Empty at its end: the way back has to keep the nesting
        // and the Empty element, where InValue has a Null.
        return VarArrayOf({Variant(QStringLiteral("out")), VarArrayOf({Variant(i), Variant()})});
    default:
        return Variant::Null();
    }
}

// Argument storage of one generic call.
struct TSample {
    // One array per by-reference kind, indexed by parameter position. Two parameters of one call
    // therefore never share a slot, even when they have the same kind, and Stored can find a value
    // from kind and position alone.
    int i32[kMaxMethodParams] = {};
    bool b[kMaxMethodParams] = {};
    double d[kMaxMethodParams] = {};
    TDateTime dt[kMaxMethodParams];
    QString t[kMaxMethodParams];
    Variant v[kMaxMethodParams];
    Variant result;
    // A JSON result has its own field because it is checked by key, while the other results are
    // compared as variants.
    QJsonObject json;
    // Stays false when a kCalls entry does not go through SetResult, which is how the test tells a
    // procedure from a function.
    bool hasResult = false;

    // The by-value accessors convert InValue to the C++ type the proxy declares. EchoHandler
    // computes the same InValue again from kind and position, so no expected values have to be
    // passed between the two sides.
    int I32(int i) { return InValue(TParamKind::Int32, i).ToInt(); }
    // The cast narrows to the declared parameter type without loss at these positions: position 1
    // gives -301, well inside the 16-bit range.
    qint16 I16(int i) { return qint16(InValue(TParamKind::Int16, i).ToInt()); }
    qint8 I8(int i) { return qint8(InValue(TParamKind::Int8, i).ToInt()); }
    bool B(int i) { return InValue(TParamKind::Bool, i).ToBool(); }
    double D(int i) { return InValue(TParamKind::Double, i).ToDouble(); }
    TDateTime DT(int i) { return InValue(TParamKind::DateTime, i).ToDateTime(); }
    QString T(int i) { return InValue(TParamKind::Text, i).ToString(); }
    Variant V(int i) { return InValue(TParamKind::Variant, i); }
    // Object and dataset positions get null in the generic test; real instances, which also raise
    // the question of who frees them, have their own tests at the end. The position is accepted
    // for uniform calls and ignored.
    TObject *Obj(int) { return nullptr; }
    TDataSet *DS(int) { return nullptr; }
    // Var parameters start with the in value, out parameters with something stale.
    int &I32Ref(int i) { return i32[i] = I32(i); }
    // The assignment yields the array slot itself, not a copy, so the proxy writes its answer into
    // storage that Stored reads after the call. The slot lives as long as the TSample, which has
    // to outlast the call.
    bool &BRef(int i) { return b[i] = B(i); }
    double &DRef(int i) { return d[i] = D(i); }
    TDateTime &DTRef(int i) { return dt[i] = DT(i); }
    QString &TRef(int i) { return t[i] = T(i); }
    Variant &VRef(int i) { return v[i] = V(i); }

    // Takes any result type a Variant can be built from. Calling it is also what marks the method
    // as one that returns something.
    template <class R> void SetResult(const R &r)
    {
        result = Variant(r);
        hasResult = true;
    }
    // For a QJsonObject this non-template overload matches as well as the template does and is
    // therefore preferred, so the object goes to json and never through a Variant.
    void SetResult(const QJsonObject &o)
    {
        json = o;
        hasResult = true;
    }

    // Reads back what the proxy left in the slot of a var or out parameter. The kind must be the
    // one whose reference accessor was used in kCalls; another kind would read a slot the call
    // never touched. Kinds without storage give Empty.
    Variant Stored(TParamKind k, int i) const
    {
        switch (k) {
        case TParamKind::Int32:
            return Variant(i32[i]);
        case TParamKind::Bool:
            return Variant(b[i]);
        case TParamKind::Double:
            return Variant(d[i]);
        case TParamKind::DateTime:
            return Variant(dt[i]);
        case TParamKind::Text:
            return Variant(t[i]);
        case TParamKind::Variant:
            return v[i];
        default:
            return Variant();
        }
    }
};

using TCaller = void (*)(TrdmCorvanClient &, TSample &);
// Couples a method name with a call of that method. The lambdas capture nothing, which is what
// lets them convert to the plain function pointer; all they need comes in through the proxy and
// the sample. Tests pair entries with the catalogue by index, so the table must keep the
// catalogue's order as well as its names.
struct TCatalogueCall {
    const char *Name;
    TCaller Call;
};

// One call of every proxy method; the compiler checks each against the proxy's declaration.
const TCatalogueCall kCalls[] = {
    {"RequestValue",
     [](TrdmCorvanClient &c, TSample &s) {
         // The number given to each accessor is the parameter's position and the accessor's name
         // selects its kind, with the Ref forms for parameters the method writes. A new entry must
         // number its arguments from 0 without gaps, or the handler compares them with the values
         // of other positions.
         s.SetResult(c.RequestValue(s.I32(0), s.T(1), s.T(2), s.V(3), s.VRef(4), s.B(5)));
     }},
    {"RequestData",
     [](TrdmCorvanClient &c, TSample &s) {
         // Three integers arrive as 1000, 1001 and 1007, so exchanging two of them inside the
         // proxy is reported even though the compiler would accept it.
         s.SetResult(c.RequestData(s.I32(0), s.I32(1), s.T(2), s.V(3), s.T(4), s.V(5), s.VRef(6), s.I32(7)));
     }},
    {"CreateDynamicProvider",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CreateDynamicProvider(s.TRef(0), s.B(1))); }},
    {"DeleteDynamicProvider", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.DeleteDynamicProvider(s.T(0))); }},
    {"UpdateClientData", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.UpdateClientData(s.V(0), s.V(1))); }},
    {"DisableFlowFields", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.DisableFlowFields(s.T(0))); }},
    {"EnableFlowFields", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.EnableFlowFields(s.T(0))); }},
    {"ExecuteSQLScript", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ExecuteSQLScript(s.T(0))); }},
    {"ExecuteStoredProcedure",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ExecuteStoredProcedure(s.T(0), s.V(1))); }},
    {"BeginTransaction", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.BeginTransaction(s.VRef(0))); }},
    {"CommitTransaction", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CommitTransaction(s.VRef(0))); }},
    {"RollbackTransaction", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.RollbackTransaction(s.VRef(0))); }},
    {"GetServereDate", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetServereDate()); }},
    {"InitDSBuf",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.InitDSBuf(s.I32(0), s.T(1), s.V(2), s.T(3), s.V(4))); }},
    {"GetNextRecordNo", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetNextRecordNo()); }},
    {"LogIn",
     [](TrdmCorvanClient &c, TSample &s) {
         // Five plain texts in a row have the same C++ type, so only their contents, numbered 0 to
         // 4, can reveal a wrong order. The last three arguments are references and are read back
         // from t[5], v[6] and v[7].
         s.SetResult(c.LogIn(s.T(0), s.T(1), s.T(2), s.T(3), s.T(4), s.TRef(5), s.VRef(6), s.VRef(7)));
     }},
    {"RegisterClient",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.RegisterClient(s.TRef(0), s.T(1), s.T(2), s.TRef(3))); }},
    {"UpdateClientInterface",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.UpdateClientInterface(s.V(0), s.T(1), s.TRef(2))); }},
    {"CheckConnection", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CheckConnection()); }},
    {"GetSessionId", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetSessionId()); }},
    {"SetDBCustomConnection",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SetDBCustomConnection(s.T(0), s.I8(1))); }},
    {"TestClientDBConnection",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.TestClientDBConnection(s.T(0), s.I8(1))); }},
    {"TestDbConnection", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.TestDbConnection(s.T(0), s.TRef(1))); }},
    {"GetConnectionString", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetConnectionString()); }},
    {"Get_ServerName", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.Get_ServerName()); }},
    {"GetLogFileName", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetLogFileName()); }},
    {"GetCompaniesList", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetCompaniesList(s.VRef(0))); }},
    {"GetBGroupsList", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetBGroupsList(s.T(0), s.VRef(1))); }},
    {"GetUsersList", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetUsersList(s.T(0), s.T(1), s.VRef(2))); }},
    {"GetLanguagesList", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetLanguagesList(s.VRef(0))); }},
    {"ChangePassword", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ChangePassword(s.T(0), s.T(1), s.T(2))); }},
    {"ChangeEShopPassword",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ChangeEShopPassword(s.T(0), s.T(1), s.T(2))); }},
    {"Set_LastRegisteredActivity", [](TrdmCorvanClient &c, TSample &s) { c.Set_LastRegisteredActivity(s.D(0)); }},
    {"Get_LastRegisteredActivity",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.Get_LastRegisteredActivity()); }},
    {"GetEShopOrders", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetEShopOrders(s.VRef(0))); }},
    {"GetSecondeShopOrders", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetSecondeShopOrders(s.VRef(0))); }},
    {"GetComp_ID", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetComp_ID()); }},
    {"GetBGroup_ID", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetBGroup_ID()); }},
    {"DeleteCompany", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.DeleteCompany(s.T(0))); }},
    {"CopyCompany", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CopyCompany(s.VRef(0))); }},
    {"CopyTables", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CopyTables(s.T(0), s.V(1))); }},
    {"SaveEMailHistory",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SaveEMailHistory(s.T(0), s.T(1), s.T(2), s.T(3), s.T(4))); }},
    {"GetConfigOptions", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetConfigOptions(s.VRef(0), s.T(1))); }},
    {"SetConfigOptions", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SetConfigOptions(s.V(0), s.T(1))); }},
    {"RemoveClient", [](TrdmCorvanClient &c, TSample &s) { c.RemoveClient(); }},
    {"GetConnectedClientsDetails", [](TrdmCorvanClient &c, TSample &s) { c.GetConnectedClientsDetails(s.VRef(0)); }},
    {"SendMessageToSomeClient",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SendMessageToSomeClient(s.T(0), s.T(1), s.T(2), s.I32(3))); }},
    {"SendCommandToClient",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SendCommandToClient(s.T(0), s.T(1), s.V(2))); }},
    {"WebRequest", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.WebRequest(s.T(0))); }},
    {"dsGetFieldsBeforeOpen", [](TrdmCorvanClient &c, TSample &s) { c.dsGetFieldsBeforeOpen(s.DS(0)); }},
    {"ProviderOnGetTableName",
     [](TrdmCorvanClient &c, TSample &s) { c.ProviderOnGetTableName(s.Obj(0), s.DS(1), s.TRef(2)); }},
    {"ProviderAfterGetRecords",
     [](TrdmCorvanClient &c, TSample &s) { c.ProviderAfterGetRecords(s.Obj(0), s.VRef(1)); }},
    {"ProviderBeforeGetRecords",
     [](TrdmCorvanClient &c, TSample &s) { c.ProviderBeforeGetRecords(s.Obj(0), s.VRef(1)); }},
    {"DSServerModuleDestroy", [](TrdmCorvanClient &c, TSample &s) { c.DSServerModuleDestroy(s.Obj(0)); }},
    {"DSServerModuleCreate", [](TrdmCorvanClient &c, TSample &s) { c.DSServerModuleCreate(s.Obj(0)); }},
    {"GetConstants", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetConstants(s.T(0), s.I32(1))); }},
    {"GetFormsDescription",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetFormsDescription(s.T(0), s.I32(1), s.VRef(2))); }},
    {"GetFieldsDescription",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetFieldsDescription(s.I32(0), s.I32(1), s.VRef(2))); }},
    {"GetQueryID", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetQueryID(s.I32(0), s.I32(1))); }},
    {"UpdateUserSettings", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.UpdateUserSettings(s.V(0), s.T(1))); }},
    {"AddNodeToFavoritesTree",
     [](TrdmCorvanClient &c, TSample &s) {
         // Integers at 1, 2 and 4 are sent as 1001, 1002 and 1004, and the texts around them as
         // numbers 0 and 3, so a shifted argument changes at least one value.
         s.SetResult(c.AddNodeToFavoritesTree(s.T(0), s.I32(1), s.I32(2), s.T(3), s.I32(4)));
     }},
    {"DeleteNodeFromFavoritesTree",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.DeleteNodeFromFavoritesTree(s.T(0), s.I32(1), s.T(2))); }},
    {"UpdateFavoritesTreeView",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.UpdateFavoritesTreeView(s.V(0), s.T(1))); }},
    {"GetPostingInfo",
     [](TrdmCorvanClient &c, TSample &s) {
         // Four by-reference results of two kinds: after the call i32[1] and i32[2] should hold
         // -2001 and -2002, and t[3] and t[4] the answered texts with 3 and 4 in them.
         s.SetResult(c.GetPostingInfo(s.I32(0), s.I32Ref(1), s.I32Ref(2), s.TRef(3), s.TRef(4)));
     }},
    {"GetPostingDataValues", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetPostingDataValues()); }},
    {"GetMakeGL", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetMakeGL()); }},
    {"CheckOutDocument",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CheckOutDocument(s.T(0), s.I32(1), s.TRef(2))); }},
    {"CheckInDocument", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CheckInDocument(s.T(0))); }},
    {"GetNextSerieNo",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetNextSerieNo(s.T(0), s.T(1), s.TRef(2))); }},
    {"GetAbsoluteNoSerie_Id", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetAbsoluteNoSerie_Id()); }},
    {"ConvertSaleOffer",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ConvertSaleOffer(s.I32(0), s.T(1), s.TRef(2), s.T(3))); }},
    {"ConvertPurchOffer",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ConvertPurchOffer(s.I32(0), s.T(1), s.TRef(2))); }},
    {"GetCountOfDocs",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.GetCountOfDocs(s.T(0), s.I32(1), s.I32(2), s.T(3), s.VRef(4))); }},
    {"GetCountOfDocsSalesHystory",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.GetCountOfDocsSalesHystory(s.T(0), s.I32(1), s.I32(2), s.VRef(3))); }},
    {"CheckSaleDocumentMaxDate",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CheckSaleDocumentMaxDate(s.T(0), s.T(1))); }},
    {"RelocataAttachedFiles",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.RelocataAttachedFiles(s.T(0), s.T(1), s.I32(2), s.I32(3))); }},
    {"PostSale", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostSale(s.T(0), s.VRef(1), s.V(2))); }},
    {"PostSaleOrder",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostSaleOrder(s.T(0), s.VRef(1), s.I8(2), s.V(3))); }},
    {"PostSaleCrMemo",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostSaleCrMemo(s.T(0), s.VRef(1), s.B(2))); }},
    {"PostGlobalDoc",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostGlobalDoc(s.T(0), s.I8(1), s.VRef(2))); }},
    {"ReplaceDocsFromGlobal",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ReplaceDocsFromGlobal(s.T(0), s.I8(1))); }},
    {"DeleteGlobalDoc", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.DeleteGlobalDoc(s.T(0), s.I8(1))); }},
    {"AnnulDocument",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.AnnulDocument(s.T(0), s.I8(1), s.T(2), s.DT(3), s.V(4), s.VRef(5))); }},
    {"AnnulGlobalDoc",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.AnnulGlobalDoc(s.T(0), s.I8(1), s.T(2), s.DT(3))); }},
    {"PostPurchase", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPurchase(s.T(0), s.VRef(1))); }},
    {"PostPurchaseTarvessa",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPurchaseTarvessa(s.T(0), s.VRef(1))); }},
    {"PostPurchOrder",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPurchOrder(s.T(0), s.VRef(1), s.I8(2))); }},
    {"PostPurchCrMemo",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPurchCrMemo(s.T(0), s.VRef(1), s.B(2))); }},
    {"PostPurchProtocol",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPurchProtocol(s.T(0), s.I32(1), s.VRef(2))); }},
    {"AnnulPurchProtocol",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.AnnulPurchProtocol(s.T(0), s.I8(1), s.T(2), s.DT(3))); }},
    {"PostItemCharge",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostItemCharge(s.T(0), s.B(1), s.VRef(2), s.B(3), s.VRef(4), s.D(5))); }},
    {"PostSaleOrderShip",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostSaleOrderShip(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3), s.B(4))); }},
    {"PostSaleOrderReturn",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostSaleOrderReturn(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3), s.B(4))); }},
    {"PostSaleOrderRejection",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostSaleOrderRejection(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3))); }},
    {"MovePostSaleOrder",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.MovePostSaleOrder(s.T(0), s.TRef(1), s.TRef(2))); }},
    {"PostPurchOrderReceipt",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostPurchOrderReceipt(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3), s.B(4))); }},
    {"PostPurchOrderReturn",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostPurchOrderReturn(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3))); }},
    {"PostPurchOrderRejection",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostPurchOrderRejection(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3))); }},
    {"PostPurchOrderInvoice",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostPurchOrderInvoice(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3), s.TRef(4))); }},
    {"PostPurchOrderReceiptAndInvoice",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostPurchOrderReceiptAndInvoice(s.T(0), s.TRef(1), s.TRef(2), s.TRef(3))); }},
    {"MovePostPurchOrder",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.MovePostPurchOrder(s.T(0), s.TRef(1), s.TRef(2))); }},
    {"PostTransfer", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostTransfer(s.T(0), s.VRef(1), s.I32(2))); }},
    {"PostItemJournal",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostItemJournal(s.T(0), s.I8(1), s.VRef(2))); }},
    {"PostCondemnProtocol",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostCondemnProtocol(s.T(0), s.VRef(1))); }},
    {"PostRevisionCheck",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostRevisionCheck(s.T(0), s.T(1), s.I8(2), s.I8(3))); }},
    {"MakeTransfer",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.MakeTransfer(s.V(0), s.V(1), s.I32(2), s.VRef(3), s.T(4))); }},
    {"PostItemJournalByFilter",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostItemJournalByFilter(s.T(0))); }},
    {"PostItemJrnl_SL", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostItemJrnl_SL(s.V(0), s.T(1))); }},
    {"PostDiffProtocolZUV",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostDiffProtocolZUV(s.T(0), s.VRef(1), s.I8(2))); }},
    {"PostServiceOrder",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostServiceOrder(s.T(0), s.I32(1), s.VRef(2), s.V(3))); }},
    {"PostServiceOrderTarvessa",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostServiceOrderTarvessa(s.T(0), s.I32(1), s.VRef(2), s.V(3))); }},
    {"PostServiceOrderBrenvik",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostServiceOrderBrenvik(s.T(0), s.I32(1), s.VRef(2))); }},
    {"PostServicOrderTarvessa",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostServicOrderTarvessa(s.T(0), s.B(1), s.VRef(2), s.I8(3))); }},
    {"PostServiceOrderTarvessaStandard",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.PostServiceOrderTarvessaStandard(s.T(0), s.B(1), s.VRef(2))); }},
    {"AnnulServiceOrder",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.AnnulServiceOrder(s.T(0), s.T(1), s.DT(2))); }},
    {"PostResourceJnl", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostResourceJnl(s.T(0))); }},
    {"PostPayJournal", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPayJournal(s.T(0), s.VRef(1))); }},
    {"PostPayJournalByFilter", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostPayJournalByFilter(s.T(0))); }},
    {"AnnulJournal", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.AnnulJournal(s.T(0), s.T(1), s.DT(2))); }},
    {"PostProtocol", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostProtocol(s.T(0), s.VRef(1))); }},
    {"AnnulProtocol", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.AnnulProtocol(s.T(0), s.T(1), s.DT(2))); }},
    {"PostFundsTransfer",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostFundsTransfer(s.T(0), s.I16(1), s.T(2), s.D(3))); }},
    {"ApplyCntrEntries", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ApplyCntrEntries(s.VRef(0))); }},
    {"PostFAJournal", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostFAJournal(s.T(0), s.B(1), s.VRef(2))); }},
    {"AnnulFAJournal", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.AnnulFAJournal(s.T(0), s.T(1), s.DT(2))); }},
    {"PostJobJournal", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostJobJournal(s.T(0))); }},
    {"PostLeasing", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostLeasing(s.T(0), s.V(1), s.VRef(2))); }},
    {"PostLeasingInterStandart",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostLeasingInterStandart(s.T(0), s.V(1), s.VRef(2))); }},
    {"PostLeasingBGStandart",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostLeasingBGStandart(s.T(0), s.V(1), s.VRef(2))); }},
    {"PostLeasingLoan",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostLeasingLoan(s.T(0), s.V(1), s.VRef(2))); }},
    {"PostProduction", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.PostProduction(s.T(0), s.VRef(1))); }},
    {"GetCurrencyRate",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetCurrencyRate(s.T(0), s.DT(1), s.I32(2), s.DRef(3))); }},
    {"GetSaleLinePrice",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetSaleLinePrice(s.V(0), s.DRef(1), s.I32Ref(2))); }},
    {"GetSaleLineDiscount",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.GetSaleLineDiscount(s.V(0), s.DRef(1), s.DRef(2), s.DRef(3))); }},
    {"GetPurchLinePrice", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetPurchLinePrice(s.V(0), s.DRef(1))); }},
    {"GetPurchLineDiscount",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetPurchLineDiscount(s.V(0), s.DRef(1))); }},
    {"GetItemParams", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetItemParams(s.V(0), s.VRef(1))); }},
    {"GetContragentParams",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetContragentParams(s.V(0), s.VRef(1))); }},
    {"GetContragentDue",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetContragentDue(s.T(0), s.I8(1), s.T(2), s.VRef(3))); }},
    {"GetContragentPurchDue",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetContragentPurchDue(s.T(0), s.I8(1), s.T(2), s.VRef(3))); }},
    {"GetFreeQtyByBG",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetFreeQtyByBG(s.T(0), s.T(1), s.T(2), s.VRef(3))); }},
    {"CheckItemUnitCost", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CheckItemUnitCost(s.T(0), s.I8(1))); }},
    {"ItemCostCorrection", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.ItemCostCorrection(s.DT(0))); }},
    {"SetReusableGroup_Id",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SetReusableGroup_Id(s.V(0), s.T(1), s.T(2))); }},
    {"SetLinkedContragentsGroup",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.SetLinkedContragentsGroup(s.V(0), s.T(1))); }},
    {"RequestFiscalPrinterData",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.RequestFiscalPrinterData(s.T(0), s.D(1), s.VRef(2))); }},
    {"RequestFiscalPrinterDataNotInvoiced",
     [](TrdmCorvanClient &c,
        TSample &s) { s.SetResult(c.RequestFiscalPrinterDataNotInvoiced(s.T(0), s.D(1), s.VRef(2))); }},
    {"FiscalCheckPrinted", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.FiscalCheckPrinted(s.T(0))); }},
    {"InvoiceFiscalCheckPrinted",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.InvoiceFiscalCheckPrinted(s.T(0))); }},
    {"CalcAvrPrice", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CalcAvrPrice(s.T(0), s.DRef(1))); }},
    {"CheckSaleContragentParams",
     [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.CheckSaleContragentParams(s.T(0), s.D(1), s.I8(2))); }},
    {"GetTourRoomPrice", [](TrdmCorvanClient &c, TSample &s) { s.SetResult(c.GetTourRoomPrice(s.V(0), s.VRef(1))); }},
};

// The server side of the generic test: checks what arrived at every position and answers by position.
TScriptedServer::THandler EchoHandler(const TMethodInfo &m, QStringList *faults, std::mutex *mu)
{
    // The method description is captured by reference and the fault list and mutex by pointer, so
    // all three have to outlive the handler. The caller keeps the list and mutex as locals around
    // all of its calls.
    return [&m, faults, mu](const TScriptedServer::TCall &call) {
        // Faults are collected instead of asserted here, so one run can report many of them, each
        // with its method name. The lock is needed because the test body reads the same list.
        auto fault = [&](const QString &s) {
            std::lock_guard lock(*mu);
            faults->append(QStringLiteral("%1: %2").arg(QLatin1String(m.Name), s));
        };
        // Holds one entry per catalogue parameter, In positions included, because the answer is
        // matched by position.
        QCborArray outs;
        // A wrong count is recorded but does not stop the handler. QCborArray::at gives an
        // undefined value beyond the end, so the loop below can still visit each declared
        // position.
        if (call.Params.size() != m.ParamCount())
            fault(QStringLiteral("%1 parameters arrived").arg(call.Params.size()));
        for (int i = 0; i < m.ParamCount(); ++i) {
            const TParamInfo &p = m.Params[i];
            const QCborValue got = call.Params.at(i);
            if (p.Dir == TParamDir::Out) {
                // An out parameter keeps its place in the list as an undefined value. Whatever the
                // caller's variable held before, here the in value put there by the Ref accessor,
                // must not travel.
                if (!got.isUndefined()) fault(QStringLiteral("out parameter %1 was sent").arg(i));
            } else if (p.Kind == TParamKind::Object || p.Kind == TParamKind::DataSet) {
                // A null pointer is expected as CBOR null, which is distinct from the undefined
                // value used for an out position.
                if (!got.isNull()) fault(QStringLiteral("null object %1 did not travel as null").arg(i));
            } else {
                // A value that does not decode as its catalogue kind raises. Catching that here
                // turns it into a fault with its position and lets the handler still answer, so
                // the remaining positions are checked too.
                try {
                    const Variant v = DecodeTyped(p.Kind, got);
                    // Compares whole variants for the kinds other than the two narrow integers.
                    // Those are compared as numbers in the next check, so the integer type the
                    // decoded variant happens to hold plays no part.
                    if (!SameVariant(v, InValue(p.Kind, i)) &&
                        !(p.Kind == TParamKind::Int16 || p.Kind == TParamKind::Int8))
                        fault(QStringLiteral("parameter %1 arrived as %2").arg(i).arg(VarToStr(v)));
                    // An Int8 at position 1, for example, has to read as -6 here.
                    if ((p.Kind == TParamKind::Int16 || p.Kind == TParamKind::Int8) &&
                        v.ToInt() != InValue(p.Kind, i).ToInt())
                        fault(QStringLiteral("parameter %1 arrived as %2").arg(i).arg(v.ToInt()));
                } catch (const Exception &e) {
                    fault(QStringLiteral("parameter %1: %2").arg(i).arg(e.Message()));
                }
            }
            // In positions are answered with undefined, which means there is nothing to bring
            // back; var and out positions get OutValue for their own kind and index. Leaving out
            // the In entries would shift later answers to wrong parameters.
            outs.append(p.Dir == TParamDir::In ? QCborValue(QCborSimpleType::Undefined)
                                               : EncodeTyped(p.Kind, OutValue(p.Kind, i)));
        }
        // Remains undefined for a method without a result.
        QCborValue result(QCborSimpleType::Undefined);
        // A JSON result is sent as a CBOR map with one known key, which the test then looks up in
        // TSample::json.
        if (m.Result == TParamKind::JSONObject) {
            QCborMap o;
            o.insert(QStringLiteral("answer"), 42);
            result = o;
        } else if (m.Result != TParamKind::None) {
            // The result uses an index one past the last possible parameter, so a number, date or
            // text result differs from each var and out answer of the call. Mistaking one of those
            // for the result would fail the comparison.
            result = EncodeTyped(m.Result, OutValue(m.Result, kMaxMethodParams));
        }
        return TScriptedServer::Answer(outs, result);
    };
}

// Gives each test a server that publishes the whole catalogue, an open connection to it and a
// proxy on that connection. Tests add a handler with On for the methods they call; publishing
// alone supplies the signature a prepare is checked against.
class ServerMethodsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Publishing precedes the connection and the first call, so any catalogue method can be
        // prepared as soon as a test asks for it.
        for (int i = 0; i < kServerMethodCount; ++i) server.Publish(ServerMethod(i));
        conn.Port = server.Port();
        conn.CommunicationTimeout = 5;
        conn.Open();
        // The proxy is given the connection object of the opened TSQLConnection. The true flag
        // makes it the owner of object and dataset arguments, which it frees after sending; the
        // dataset test shows both settings.
        proxy = std::make_unique<TrdmCorvanClient>(conn.DBXConnection(), true);
    }
    // Members are destroyed in reverse order: the proxy first, then the connection it works on,
    // then the server at the other end. Reordering them would take the connection away from a
    // proxy that still exists.
    TScriptedServer server;
    TSQLConnection conn;
    std::unique_ptr<TrdmCorvanClient> proxy;
};

// Guards the assumption the generic test rests on: entry i of kCalls and entry i of the catalogue
// are the same method.
TEST_F(ServerMethodsTest, CatalogueAndProxyListTheSameMethodsOnce)
{
    // Asserted, not merely expected, because the loop below indexes kCalls with the catalogue's
    // count and would run past a shorter table.
    ASSERT_EQ(int(std::size(kCalls)), kServerMethodCount);
    QSet<QString> names;
    for (int i = 0; i < kServerMethodCount; ++i) {
        EXPECT_EQ(QLatin1String(kCalls[i].Name), QLatin1String(ServerMethod(i).Name));
        names.insert(QLatin1String(ServerMethod(i).Name));
    }
    // A set drops duplicates, so a name listed twice makes it smaller than the count even when
    // both tables contain the same duplicate.
    EXPECT_EQ(names.size(), kServerMethodCount);
}

// Runs each catalogue method once in both directions. EchoHandler checks what was sent, and the
// loop checks what the proxy stored from the answer. The two halves share only InValue and
// OutValue.
TEST_F(ServerMethodsTest, EveryMethodTravelsWithItsKindsDirectionsAndResult)
{
    QStringList faults;
    std::mutex mu;
    for (int i = 0; i < kServerMethodCount; ++i)
        server.On(QLatin1String(ServerMethod(i).Name), EchoHandler(ServerMethod(i), &faults, &mu));
    for (int i = 0; i < kServerMethodCount; ++i) {
        const TMethodInfo &m = ServerMethod(i);
        // Adds the method name to failures raised in this pass, since the assertions are the same
        // for the whole catalogue.
        SCOPED_TRACE(m.Name);
        // A fresh sample for each method keeps hasResult and the stored slots of one call from
        // satisfying the checks of the next.
        TSample s;
        ASSERT_NO_THROW(kCalls[i].Call(*proxy, s));
        // Counting by the catalogue name catches a proxy method that sends another method's name:
        // the count for this one would then be 0.
        ASSERT_EQ(server.Count(QStringLiteral("call"), QLatin1String(m.Name)), 1);
        for (int p = 0; p < m.ParamCount(); ++p) {
            // In arguments were passed by value and have nothing to read back. For the others the
            // stored slot must now hold the answer, not the in value it began with.
            if (m.Params[p].Dir != TParamDir::In) {
                EXPECT_TRUE(SameVariant(s.Stored(m.Params[p].Kind, p), OutValue(m.Params[p].Kind, p)))
                    << "parameter " << p << " came back as " << VarToStr(s.Stored(m.Params[p].Kind, p)).toStdString();
            }
        }
        // Compares the shape of the C++ method with the catalogue: a procedure must have no result
        // kind and a function must have one.
        EXPECT_EQ(s.hasResult, m.Result != TParamKind::None);
        if (m.Result == TParamKind::JSONObject) {
            EXPECT_EQ(s.json.value(QStringLiteral("answer")).toInt(), 42);
        } else if (m.Result != TParamKind::None) {
            EXPECT_TRUE(SameVariant(s.result, OutValue(m.Result, kMaxMethodParams)));
        }
    }
    // The handlers append under this mutex, so the final read takes it as well. Checking after the
    // loop gathers the faults of the whole catalogue in one message.
    std::lock_guard lock(mu);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A proxy creates the command for a method at its first call, and CommandOf gives null until then.
// Both states are visible here, since GetSessionId is called and CheckConnection is not.
TEST_F(ServerMethodsTest, CommandTextIsPrefixPlusName)
{
    server.On(QStringLiteral("GetSessionId"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S-1")); });
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S-1"));
    // Asserted because the next two lines dereference the command.
    ASSERT_NE(proxy->CommandOf(QStringLiteral("GetSessionId")), nullptr);
    EXPECT_EQ(proxy->CommandOf(QStringLiteral("GetSessionId"))->Text, QStringLiteral("TrdmCorvan.GetSessionId"));
    EXPECT_EQ(proxy->CommandOf(QStringLiteral("GetSessionId"))->CommandType, QStringLiteral("DataSnap.ServerMethod"));
    EXPECT_EQ(proxy->CommandOf(QStringLiteral("CheckConnection")), nullptr);
}

// Empty and Null are two values with two encodings: Empty is CBOR undefined and Null is CBOR null.
// The first half checks the sending side and the second half the receiving side.
TEST_F(ServerMethodsTest, EmptyAndNullStayApartBothWays)
{
    // The handler fills this through a reference. The proxy call returns after the answer has
    // arrived, so the values can be read right behind it.
    QList<QCborValue> seen;
    server.On(QStringLiteral("UpdateClientData"), [&](const TScriptedServer::TCall &c) {
        seen = {c.Params.at(0), c.Params.at(1)};
        // Two undefined entries for the two In parameters, then 0 as the method's result.
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined), QCborValue(QCborSimpleType::Undefined)},
                                       0);
    });
    EXPECT_EQ(proxy->UpdateClientData(Variant(), Variant::Null()), 0);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].isUndefined());
    EXPECT_TRUE(seen[1].isNull());

    const struct {
        QCborValue wire;
        bool empty, null;
    } answers[] = {{QCborValue(QCborSimpleType::Undefined), true, false}, {QCborValue(nullptr), false, true}};
    for (const auto &a : answers) {
        // The name is registered anew in each pass, and the handler refers to the current case.
        // That is enough because the call is made within the same pass.
        server.On(QStringLiteral("GetCompaniesList"),
                  [&](const TScriptedServer::TCall &) { return TScriptedServer::Answer({a.wire}, 0); });
        // Starts as 5, which is neither Empty nor Null, so either expected state proves that the
        // answer was written to the variable.
        Variant list = Variant(5);
        proxy->GetCompaniesList(list);
        EXPECT_EQ(list.IsEmpty(), a.empty);
        EXPECT_EQ(list.IsNull(), a.null);
    }
}

// The one parameter is an out parameter, so the request carries an undefined placeholder and the
// data travels in the answer alone.
TEST_F(ServerMethodsTest, AllOutMethodSendsNothingAndReadsEverything)
{
    server.On(QStringLiteral("GetCompaniesList"), [](const TScriptedServer::TCall &c) {
        EXPECT_TRUE(c.Params.at(0).isUndefined());
        // Nesting matters: the list of outs has one entry, that entry is the list of rows, and its
        // one row has two columns. Without the outer level the row itself would be taken for the
        // value of the parameter.
        QCborArray rows;
        rows.append(VariantToCbor(VarArrayOf({Variant(QStringLiteral("1")), Variant(QStringLiteral("Фирма"))})));
        QCborArray outs;
        outs.append(rows);   // one position holding the list of rows
        return TScriptedServer::Answer(outs, 1);
    });
    // A stale text that must neither be sent nor survive the call.
    Variant list = Variant(QStringLiteral("stale"));
    EXPECT_EQ(proxy->GetCompaniesList(list), 1);
    ASSERT_TRUE(list.IsArray());
    // First index is the row and second the column, so this is the second column of the single
    // row.
    EXPECT_EQ(list[0][1].ToString(), QStringLiteral("Фирма"));
}

// Unlike an out parameter, a var parameter travels both ways: the handler sees the value before
// the call and the caller sees the one after it.
TEST_F(ServerMethodsTest, VarParameterIsSentAndOverwritten)
{
    server.On(QStringLiteral("CreateDynamicProvider"), [](const TScriptedServer::TCall &c) {
        // A default QString has to arrive as an empty string. Arriving as null or undefined would
        // be a different value to the server.
        EXPECT_TRUE(c.Params.at(0).isString());
        EXPECT_TRUE(c.Params.at(0).toString().isEmpty());
        EXPECT_TRUE(c.Params.at(1).isTrue());
        // The new name goes in position 0 and the Bool In parameter at position 1 gets its
        // undefined placeholder.
        return TScriptedServer::Answer({QStringLiteral("dp_17"), QCborValue(QCborSimpleType::Undefined)}, 0);
    });
    QString name;
    proxy->CreateDynamicProvider(name, true);
    EXPECT_EQ(name, QStringLiteral("dp_17"));
}

// After a server error there are no answered values to store. Out texts and variants are then
// emptied so that old contents can't be mistaken for an answer, while a var argument keeps what
// the caller passed in.
TEST_F(ServerMethodsTest, ServerErrorReachesCallerWithOutsEmptyAndVarsKept)
{
    server.On(QStringLiteral("LogIn"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::Error(QStringLiteral("Грешка в сървъра"));
    });
    QString rights = QStringLiteral("old rights");
    // The var argument of the call, recognised afterwards by its three elements. rights and conf
    // are the out arguments and start with contents that have to disappear.
    Variant extra =
        VarArrayOf({Variant(QStringLiteral("PC")), Variant(QStringLiteral("user")), Variant(QStringLiteral("1.0"))});
    Variant conf = Variant(7);
    // Caught by hand, since the test checks the message text as well as the exception type.
    try {
        proxy->LogIn(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("l"), rights, extra, conf);
        FAIL() << "no error raised";
    } catch (const EServerError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Грешка в сървъра"));
    }
    // rights held a text and conf held 7 before the call; both are out parameters and come back
    // empty.
    EXPECT_TRUE(rights.isEmpty());
    EXPECT_TRUE(conf.IsEmpty());
    EXPECT_EQ(extra.Count(), 3);
    // A server error leaves the connection usable.
    server.On(QStringLiteral("CheckConnection"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, true); });
    EXPECT_TRUE(proxy->CheckConnection());
}

// Preparing costs a request of its own, so a proxy prepares each method once and runs the stored
// command again on later calls. The server's counters separate prepares from calls.
TEST_F(ServerMethodsTest, PreparedCommandsAreReusedPerMethod)
{
    server.On(QStringLiteral("CheckInDocument"), [](const TScriptedServer::TCall &) {
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)}, 0);
    });
    server.On(QStringLiteral("CheckConnection"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, true); });
    proxy->CheckInDocument(QStringLiteral("1"));
    // The address serves as identity: getting the same pointer after the second call means the
    // command was kept, not built anew.
    TDBXCommand *first = proxy->CommandOf(QStringLiteral("CheckInDocument"));
    proxy->CheckInDocument(QStringLiteral("2"));
    EXPECT_EQ(proxy->CommandOf(QStringLiteral("CheckInDocument")), first);
    EXPECT_EQ(server.Count(QStringLiteral("prepare"), QStringLiteral("CheckInDocument")), 1);
    EXPECT_EQ(server.Count(QStringLiteral("call"), QStringLiteral("CheckInDocument")), 2);
    // The command's own counter has to agree with the server's count of one prepare for two calls.
    EXPECT_EQ(first->PrepareCount(), 1);
    proxy->CheckConnection();
    EXPECT_EQ(server.Count(QStringLiteral("prepare"), QStringLiteral("CheckConnection")), 1);
    // Two methods were used, so there are two prepares altogether, although three calls were made.
    EXPECT_EQ(server.Count(QStringLiteral("prepare")), 2);
    // Every call sends all of its inputs again.
    const auto calls = server.Calls(QStringLiteral("CheckInDocument"));
    // Asserted before the second entry is read. That entry must carry document 2; a reused command
    // that still held its earlier input would send 1 again.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].Params.at(0).toString(), QStringLiteral("2"));
}

// Commands belong to the proxy that made them. A proxy built after a reconnect begins with none
// and prepares from the start.
TEST_F(ServerMethodsTest, NewProxyAfterReconnectPreparesAgain)
{
    server.On(QStringLiteral("GetSessionId"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S")); });
    proxy->GetSessionId();
    conn.Close();
    // With the connection closed the call raises a network error, not EServerError. It also adds
    // no prepare, as the count of 2 further down shows.
    EXPECT_THROW(proxy->GetSessionId(), ENetError);
    // The old proxy goes before the connection is opened again, and its replacement takes the
    // connection object from conn after Open.
    proxy.reset();
    conn.Open();
    proxy = std::make_unique<TrdmCorvanClient>(conn.DBXConnection(), true);
    // No command exists yet, so the prepare counted below comes from the new proxy's own first
    // call.
    EXPECT_EQ(proxy->CommandOf(QStringLiteral("GetSessionId")), nullptr);
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S"));
    EXPECT_EQ(server.Count(QStringLiteral("prepare"), QStringLiteral("GetSessionId")), 2);
    // One connection from SetUp and one from the Open in this test.
    EXPECT_EQ(server.Connections(), 2);
}

// Here the same proxy lives through the reconnect and still holds a command prepared on the
// earlier connection. It has to notice this and prepare again, because running the old command
// would refer to a preparation made on a connection that is gone.
TEST_F(ServerMethodsTest, CommandOfAnEarlierConnectionIsPreparedAgainBeforeItRuns)
{
    server.On(QStringLiteral("GetSessionId"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, QStringLiteral("S")); });
    proxy->GetSessionId();
    conn.Close();
    conn.Open();
    EXPECT_EQ(proxy->GetSessionId(), QStringLiteral("S"));
    // One prepare for each connection. A count of 1 would mean the old command had been run as it
    // was.
    EXPECT_EQ(server.Count(QStringLiteral("prepare"), QStringLiteral("GetSessionId")), 2);
}

// A failed prepare must leave nothing behind that a later call would take for a prepared command.
// The second attempt therefore has to ask the server again and fail in the same way.
TEST_F(ServerMethodsTest, UnpublishedMethodFailsAtPrepareAndIsPreparedAgainNextTime)
{
    TScriptedServer bare;   // publishes nothing
    TSQLConnection c2;
    c2.Port = bare.Port();
    // A second connection and proxy are used, so the fixture's server with its full catalogue
    // plays no part here.
    c2.Open();
    TrdmCorvanClient p2(c2.DBXConnection(), true);
    for (int attempt = 1; attempt <= 2; ++attempt) {
        try {
            p2.GetMakeGL();
            FAIL() << "no error raised";
        } catch (const EServerError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("TrdmCorvan.GetMakeGL")));
        }
        // The count grows with the attempts, 1 and then 2, which shows that the failure is not
        // remembered and that no attempt is skipped.
        EXPECT_EQ(bare.Count(QStringLiteral("prepare"), QStringLiteral("GetMakeGL")), attempt);
        EXPECT_EQ(bare.Count(QStringLiteral("call")), 0);   // never executed unprepared
    }
}

// The server checks the signature at prepare time, so a client and a server that disagree about a
// parameter's kind stop there, before any value is read as the wrong type.
TEST_F(ServerMethodsTest, SignatureDifferentFromTheCatalogueIsRefused)
{
    TScriptedServer other;
    // Works on a copied description and changes a single kind: the server publishes an integer at
    // the position where the proxy sends a text. Name and parameter count still match, so the kind
    // alone causes the refusal.
    TMethodInfo changed = ServerMethod(ServerMethodIndex("CheckInDocument"));
    changed.Params[0].Kind = TParamKind::Int32;
    other.Publish(changed);
    TSQLConnection c2;
    c2.Port = other.Port();
    c2.Open();
    TrdmCorvanClient p2(c2.DBXConnection(), true);
    EXPECT_THROW(p2.CheckInDocument(QStringLiteral("1")), EServerError);
    // No call reached the server: the refusal came before execution.
    EXPECT_EQ(other.Count(QStringLiteral("call")), 0);
}

// One bad answer per case, each on a freshly opened connection: the call raises, the connection is lost, out
// texts and variants are empty, var values and other outs keep what they held before the call.
TEST_F(ServerMethodsTest, AnswerOfTheWrongKindEndsTheCallAndLosesTheConnection)
{
    // Stands for a position that brings nothing back, which keeps the case table readable.
    const QCborValue u(QCborSimpleType::Undefined);
    // One variable for each way a value can come back: an out double, an out text, a var variant
    // and a function result. Fresh values in each pass let the checks after the call tell which of
    // them were touched.
    struct TVars {
        double rate = 1.5;
        QString user = QStringLiteral("stale user");
        Variant values = Variant(QStringLiteral("kept"));
        int next = 77;
    };
    // Each case spoils one thing. The range case answers 1 shifted left by 40, which is
    // 1099511627776 and far above the 32-bit limit of 2147483647. In the missing positions case
    // one entry is sent where the method has four parameters. The last case sends a bare 45000.5,
    // which has to be refused although a number of that form could be read as a date.
    const struct {
        const char *name;
        const char *method;
        TScriptedServer::TReply reply;
    } cases[] = {
        {"result of another kind", "GetNextRecordNo", TScriptedServer::Answer({}, QStringLiteral("not a number"))},
        {"int32 result out of range", "GetNextRecordNo", TScriptedServer::Answer({}, qint64(1) << 40)},
        {"result missing", "GetNextRecordNo", TScriptedServer::Answer({})},
        {"double out of another kind", "GetCurrencyRate", TScriptedServer::Answer({u, u, u, QStringLiteral("1.9")}, 0)},
        {"positions missing", "GetCurrencyRate", TScriptedServer::Answer({u}, 0)},
        {"text out of another kind", "CheckOutDocument", TScriptedServer::Answer({u, u, 5}, -2)},
        {"var variant that is no variant", "RequestValue",
         TScriptedServer::Answer({u, u, u, u, QCborMap{{QStringLiteral("x"), 1}}, u}, 1)},
        {"date-time as a plain number", "GetServereDate", TScriptedServer::Answer({}, 45000.5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before this one lost the connection, so it is closed and opened again;
        // otherwise the next call would fail for that reason and prove nothing about its own
        // answer.
        conn.Close();
        conn.Open();
        // Copied and then captured by value, so the handler stays usable after this pass of the
        // loop has ended.
        const TScriptedServer::TReply reply = c.reply;
        server.On(QLatin1String(c.method), [reply](const TScriptedServer::TCall &) { return reply; });
        TVars v;
        const QString method = QLatin1String(c.method);
        try {
            // The methods have different signatures, so the name in the table selects the call.
            // Each branch passes the one variable of v that its case is about and leaves the
            // others alone.
            if (method == QLatin1String("GetNextRecordNo"))
                v.next = proxy->GetNextRecordNo();
            else if (method == QLatin1String("GetCurrencyRate"))
                proxy->GetCurrencyRate(QStringLiteral("EUR"), TDateTime(45000), 1, v.rate);
            else if (method == QLatin1String("CheckOutDocument"))
                proxy->CheckOutDocument(QStringLiteral("D1"), 0, v.user);
            else if (method == QLatin1String("RequestValue"))
                proxy->RequestValue(0, QStringLiteral("T"), QStringLiteral("A"), Variant::Null(), v.values, false);
            else
                proxy->GetServereDate();
            // Records the failure without leaving the test, unlike FAIL, so the checks below and
            // the remaining cases still run.
            ADD_FAILURE() << "no error raised";
        } catch (const ENetError &e) {
            // The type is ENetError, the same as for a closed connection: an answer that can't be
            // read is treated as a broken link, not as an error reported by the server.
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // Once an answer has been misread, later ones could not be matched to their calls with
        // confidence, so the connection is given up. Compare the ordinary server error in the
        // LogIn test, after which it stays usable.
        EXPECT_TRUE(conn.DBXConnection()->Lost());
        // next is assigned from the return value, and a call that raises returns none, so 77
        // remains.
        EXPECT_EQ(v.next, 77);
        EXPECT_EQ(v.rate, 1.5);   // an out double is not emptied
        // The out text is emptied in the CheckOutDocument case. In the other cases it was not
        // passed and still holds its stale text.
        EXPECT_EQ(v.user.isEmpty(), method == QLatin1String("CheckOutDocument"));
        // In the RequestValue case this was passed as a var parameter and the server answered with
        // a map. The value from before the call must survive that.
        EXPECT_EQ(VarToStr(v.values), QStringLiteral("kept"));
    }
    // Opened again, the connection and the proxy's commands work.
    conn.Close();
    conn.Open();
    server.On(QStringLiteral("GetNextRecordNo"),
              [](const TScriptedServer::TCall &) { return TScriptedServer::Answer({}, 12); });
    // The proxy is still the one from SetUp. Its GetNextRecordNo command, used by three failing
    // cases, is prepared for the new connection and works again.
    EXPECT_EQ(proxy->GetNextRecordNo(), 12);
}

// The fixture's proxy owns its instances, so an object handed to it is turned into a CBOR map,
// sent and then deleted. A null pointer has nothing to free and goes as CBOR null.
TEST_F(ServerMethodsTest, NullObjectTravelsAsNullAndAnObjectIsMarshalledAndFreed)
{
    // Reports its own destruction through a flag outside the object, since the object can't be
    // asked once it is gone. The flag must outlive the probe.
    struct TProbe : TObject {
        bool *freed;
        explicit TProbe(bool *f) : freed(f) {}
        ~TProbe() override { *freed = true; }
    };
    QList<QCborValue> seen;
    server.On(QStringLiteral("DSServerModuleCreate"), [&](const TScriptedServer::TCall &c) {
        seen.append(c.Params.at(0));
        return TScriptedServer::Answer({QCborValue(QCborSimpleType::Undefined)});
    });
    proxy->DSServerModuleCreate(nullptr);
    bool freed = false;
    // Ownership passes to the proxy with this call, so the test keeps no pointer and does not
    // delete the probe.
    proxy->DSServerModuleCreate(new TProbe(&freed));
    // The flag is already set when the call returns; the object is not kept until the proxy itself
    // is destroyed.
    EXPECT_TRUE(freed);
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].isNull());
    EXPECT_TRUE(seen[1].isMap());
}

// A dataset argument travels as one data packet of all its records from the first; with the instance-owner flag
// the proxy frees the dataset (and an object argument) once sent, without it both stay the caller's.
TEST_F(ServerMethodsTest, ADatasetArgumentTravelsAsAPacketOfAllItsRecords)
{
    // Keeps the whole parameter list of each call, so both passes can be checked against the same
    // expectations at the end.
    QList<QCborArray> seen;
    server.On(QStringLiteral("ProviderOnGetTableName"), [&](const TScriptedServer::TCall &c) {
        seen.append(c.Params);
        const QCborValue u(QCborSimpleType::Undefined);
        // The answer is built from the text that arrived: Items becomes Items_T. One comparison in
        // the caller thus covers both the sending and the overwriting of the var parameter.
        return TScriptedServer::Answer({u, u, c.Params.at(2).toString() + QStringLiteral("_T")});
    });
    struct TProbe : TObject {
        bool *freed;
        explicit TProbe(bool *f) : freed(f) {}
        ~TProbe() override { *freed = true; }
    };
    // Builds a dataset with three records and hands it out as a raw pointer, so whoever receives
    // it has to see to its deletion. The field definitions come before CreateDataSet, which makes
    // the dataset from them.
    const auto makeDataSet = [] {
        auto *ds = new TClientDataSet();
        ds->AddFieldDef(QStringLiteral("Id"), TFieldType::ftInteger);
        ds->AddFieldDef(QStringLiteral("Name"), TFieldType::ftWideString, 20);
        ds->CreateDataSet();
        for (int i = 1; i <= 3; ++i) {
            ds->Append();
            ds->FieldByName(QStringLiteral("Id"))->SetAsInteger(i);
            ds->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("ред %1").arg(i));
            ds->Post();
        }
        ds->Last();   // the reader starts from the first record wherever the cursor stands
        return ds;
    };
    for (const bool owner : {true, false}) {
        SCOPED_TRACE(owner ? "instance owner" : "not instance owner");
        // A separate proxy on the fixture's connection, because the ownership flag is set at
        // construction and the fixture's proxy has it fixed to true.
        TrdmCorvanClient p(conn.DBXConnection(), owner);
        // A weak reference tests false once the dataset is deleted. That makes it possible to ask
        // whether the proxy freed it without touching freed memory.
        TWeak<TClientDataSet> ds(makeDataSet());
        bool objectFreed = false;
        auto *probe = new TProbe(&objectFreed);
        QString table = QStringLiteral("Items");
        p.ProviderOnGetTableName(probe, ds.get(), table);
        EXPECT_EQ(table, QStringLiteral("Items_T"));
        EXPECT_EQ(objectFreed, owner);
        // Object and dataset must follow the same flag: both gone with an owning proxy, both still
        // alive without one.
        EXPECT_EQ(bool(ds), !owner);
        // Without the flag the two instances are still the test's, so it deletes them. Doing this
        // after the owning pass would delete them twice.
        if (!owner) {
            delete probe;
            delete ds.get();
        }
    }
    ASSERT_EQ(seen.size(), 2);
    // Whether the proxy frees its arguments must not change what is sent, so both requests are
    // held to the same checks.
    for (const QCborArray &params : seen) {
        EXPECT_TRUE(params.at(0).isMap());
        // Decodes the packet as a receiver would, and the sizes are asserted before fields and
        // rows are indexed.
        const TDataPacket packet = CborToDataPacket(params.at(1));
        ASSERT_EQ(packet.Fields.size(), 2);
        EXPECT_EQ(packet.Fields[1].Name, QStringLiteral("Name"));
        ASSERT_EQ(packet.Rows.size(), 3);
        // Row 0 is record 1 although the cursor stood on the last record when the dataset was
        // passed. A reader that began at the cursor would have delivered record 3 alone.
        EXPECT_EQ(packet.Rows[0][0].ToInt(), 1);
        EXPECT_EQ(packet.Rows[2][1].ToString(), QStringLiteral("ред 3"));
        EXPECT_EQ(params.at(2).toString(), QStringLiteral("Items"));
    }
}

}   // namespace
}
