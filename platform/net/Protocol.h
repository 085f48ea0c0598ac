// Messages of the remote-call protocol (docs/protocol.md): the kinds and directions of server-method
// parameters, the description of a method's signature, the typed value encoding and the message maps.
// Shared by the client and the application server; holds no client state.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QCborMap>
#include <QtCore/QCborValue>
#include <QtCore/QString>

// Kinds of server-method parameters and results.
enum class TParamKind : uint8_t {
    None,
    Int32,
    Int16,
    Int8,
    Bool,
    Double,
    DateTime,
    Text,
    Variant,
    Object,
    DataSet,
    JSONObject
};
enum class TParamDir : uint8_t { In, Var, Out };

struct CORVAN_NET_API TParamInfo {
    const char *Name = nullptr;
    TParamKind Kind = TParamKind::None;
    TParamDir Dir = TParamDir::In;
};

constexpr int kMaxMethodParams = 8;

// A server method: name (without the "TrdmCorvan." prefix), parameters in wire order, result kind
// (None = no result). Aggregate, so catalogues are constexpr tables.
struct CORVAN_NET_API TMethodInfo {
    const char *Name = nullptr;
    TParamKind Result = TParamKind::None;
    TParamInfo Params[kMaxMethodParams] = {};
    constexpr int ParamCount() const
    {
        int n = 0;
        while (n < kMaxMethodParams && Params[n].Name) ++n;
        return n;
    }
};

// Prefix of every server-method command text.
inline constexpr char kServerClassPrefix[] = "TrdmCorvan.";
// The callback channel of the session.
inline constexpr char kCallbackChannelName[] = "CorvanSystemChannel";

CORVAN_NET_API QString ParamKindName(TParamKind k);   // "int32", "text", ... ("none" for None)
CORVAN_NET_API bool ParamKindFromName(const QString &name, TParamKind &k);
CORVAN_NET_API QString ParamDirName(TParamDir d);   // "in", "var", "out"
CORVAN_NET_API bool ParamDirFromName(const QString &name, TParamDir &d);

// The signature of a method as a prepare answer carries it: {"params": [[kind, dir]...], "result": kind|null}.
CORVAN_NET_API QCborMap SignatureToCbor(const TMethodInfo &m);
// True when the signature in an answer is exactly m's; otherwise false and why set to a readable difference.
CORVAN_NET_API bool SignatureMatches(const TMethodInfo &m, const QCborValue &sig, QString *why);

// Typed values. The scalar kinds and Variant are held in a Variant (int8/int16/int32 as integers, DateTime as
// a date variant, Text as a text); Object, DataSet and JSONObject travel as CBOR (a map or null) unchanged.
CORVAN_NET_API QCborValue EncodeTyped(TParamKind k, const Variant &v);
// Raises EProtocolError when c is not a value of kind k (an integer out of range included).
CORVAN_NET_API Variant DecodeTyped(TParamKind k, const QCborValue &c);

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
// The callback secret: in the answer to GetSessionId and in every registration of a callback channel.
inline const QString Secret = QStringLiteral("secret");
// A refusal's reason for the user (a text in the user's language), beside a call's result that says "not done".
inline const QString Why = QStringLiteral("why");

inline const QString KPrepare = QStringLiteral("prepare");
inline const QString KCall = QStringLiteral("call");
inline const QString KProvider = QStringLiteral("provider");
inline const QString KRegister = QStringLiteral("register");
inline const QString KUnregister = QStringLiteral("unregister");
inline const QString KPush = QStringLiteral("push");
inline const QString KResult = QStringLiteral("result");
inline const QString KError = QStringLiteral("error");
inline const QString KPing = QStringLiteral("ping");
inline const QString KPong = QStringLiteral("pong");

inline const QString OpOpen = QStringLiteral("open");
inline const QString OpNext = QStringLiteral("next");
inline const QString OpFetched = QStringLiteral("fetched");
inline const QString OpApply = QStringLiteral("apply");
inline const QString OpClose = QStringLiteral("close");
}   // namespace Msg

// {"k": kind, "id": id}
CORVAN_NET_API QCborMap MakeMessage(const QString &kind, quint64 id);
// {"k": "error", "id": id, "msg": text}
CORVAN_NET_API QCborMap MakeError(quint64 id, const QString &text);
// The id of a message; raises EProtocolError when the item is not a map with a kind text and an id.
CORVAN_NET_API quint64 MessageId(const QCborValue &msg);
CORVAN_NET_API QString MessageKind(const QCborValue &msg);

// Heartbeat frames: {"k": "ping", "id": 0} asks the peer for a pong at once; {"k": "pong", "id": 0} answers it and
// is also sent unasked by a server while it works on a request. Neither takes part in the numbering of requests.
enum class THeartbeat : uint8_t { None, Ping, Pong };
CORVAN_NET_API QCborMap MakePing();
CORVAN_NET_API QCborMap MakePong();
// What a frame body is: Ping or Pong for a heartbeat, None for anything else (a malformed body included: its
// decoding reports that). Only small bodies are decoded, so looking at a big answer costs nothing.
CORVAN_NET_API THeartbeat HeartbeatOf(const QByteArray &body);
