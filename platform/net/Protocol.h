// Messages of the remote-call protocol (docs/protocol.md): the kinds and directions of server-method
// parameters, the description of a method's signature, the typed value encoding and the message maps.
// Shared by the client and the application server; holds no client state.
#pragma once

#include "rtl/Variant.h"

#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QString>

// Kinds of server-method parameters and results.
enum class TParamKind : uint8_t { None, Int32, Int16, Int8, Bool, Double, DateTime, Text, Variant, Object, DataSet,
                                  JSONObject };
enum class TParamDir : uint8_t { In, Var, Out };

struct TParamInfo {
    const char *Name = nullptr;
    TParamKind Kind = TParamKind::None;
    TParamDir Dir = TParamDir::In;
};

constexpr int kMaxMethodParams = 8;

// A server method: name (without the "TrdmCorvan." prefix), parameters in wire order, result kind
// (None = no result). Aggregate, so catalogues are constexpr tables.
struct TMethodInfo {
    const char *Name = nullptr;
    TParamKind Result = TParamKind::None;
    TParamInfo Params[kMaxMethodParams] = {};
    constexpr int ParamCount() const
    {
        int n = 0;
        while (n < kMaxMethodParams && Params[n].Name)
            ++n;
        return n;
    }
};

// Prefix of every server-method command text.
inline constexpr char kServerClassPrefix[] = "TrdmCorvan.";
// The callback channel of the session.
inline constexpr char kCallbackChannelName[] = "CorvanSystemChannel";

QString ParamKindName(TParamKind k);        // "int32", "text", ... ("none" for None)
bool ParamKindFromName(const QString &name, TParamKind &k);
QString ParamDirName(TParamDir d);          // "in", "var", "out"
bool ParamDirFromName(const QString &name, TParamDir &d);

// The signature of a method as a prepare answer carries it: {"params": [[kind, dir]...], "result": kind|null}.
QCborMap SignatureToCbor(const TMethodInfo &m);
// True when the signature in an answer is exactly m's; otherwise false and why set to a readable difference.
bool SignatureMatches(const TMethodInfo &m, const QCborValue &sig, QString *why);

// Typed values. The scalar kinds and Variant are held in a Variant (int8/int16/int32 as integers, DateTime as
// a date variant, Text as a text); Object, DataSet and JSONObject travel as CBOR (a map or null) unchanged.
QCborValue EncodeTyped(TParamKind k, const Variant &v);
// Raises EProtocolError when c is not a value of kind k (an integer out of range included).
Variant DecodeTyped(TParamKind k, const QCborValue &c);

// Message keys and kinds.
namespace Msg {
inline const QString Kind = QStringLiteral("k");
inline const QString Id = QStringLiteral("id");
inline const QString Method = QStringLiteral("m");
inline const QString Params = QStringLiteral("p");
inline const QString Result = QStringLiteral("r");
inline const QString Signature = QStringLiteral("sig");
inline const QString Message = QStringLiteral("msg");
inline const QString Provider = QStringLiteral("name");
inline const QString Op = QStringLiteral("op");
inline const QString Rows = QStringLiteral("rows");
inline const QString Fields = QStringLiteral("fields");
inline const QString ProvParams = QStringLiteral("params");
inline const QString Packet = QStringLiteral("packet");
inline const QString Delta = QStringLiteral("delta");
inline const QString MaxErrors = QStringLiteral("maxErrors");
inline const QString Channel = QStringLiteral("channel");
inline const QString Client = QStringLiteral("client");
inline const QString Callback = QStringLiteral("callback");
inline const QString Arg = QStringLiteral("arg");

inline const QString KPrepare = QStringLiteral("prepare");
inline const QString KCall = QStringLiteral("call");
inline const QString KProvider = QStringLiteral("provider");
inline const QString KRegister = QStringLiteral("register");
inline const QString KUnregister = QStringLiteral("unregister");
inline const QString KPush = QStringLiteral("push");
inline const QString KResult = QStringLiteral("result");
inline const QString KError = QStringLiteral("error");

inline const QString OpOpen = QStringLiteral("open");
inline const QString OpNext = QStringLiteral("next");
inline const QString OpFetched = QStringLiteral("fetched");
inline const QString OpApply = QStringLiteral("apply");
inline const QString OpClose = QStringLiteral("close");
} // namespace Msg

// {"k": kind, "id": id}
QCborMap MakeMessage(const QString &kind, quint64 id);
// {"k": "error", "id": id, "msg": text}
QCborMap MakeError(quint64 id, const QString &text);
// The id of a message; raises EProtocolError when the item is not a map with a kind text and an id.
quint64 MessageId(const QCborValue &msg);
QString MessageKind(const QCborValue &msg);
