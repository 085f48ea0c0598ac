/*
 * Runs one server method in two steps: a prepare request whose answered signature must match the
 * expected one, then a call request whose answer is decoded into the parameter slots. The slots in
 * m_params are shared by both steps and by the caller, who fills them in between. The connection's
 * generation number ties the steps together: when it has changed since the last preparation,
 * ExecuteUpdate prepares again before it sends the call.
 */
#include "platform/net/DBXCommand.h"

#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/SQLConnection.h"

#include <QtCore/QCborArray>

void TDBXValue::SetDBXReader(const TDataPacket &p)
{
    m_raw = DataPacketToCbor(p);
}

bool TDBXCommand::Prepared() const
{
    // False before the first Prepare, after one that raised, and once the connection's generation
    // has moved on.
    return m_sig && m_conn && m_generation == m_conn->Generation();
}

void TDBXCommand::Prepare(const TMethodInfo &expected)
{
    // Cleared first and set again only at the end, so a preparation that raises leaves the command
    // unprepared. When ExecuteUpdate passes *m_sig, expected still refers to the same signature
    // object.
    m_sig = nullptr;
    if (CommandType != TDBXCommandTypes_DSServerMethod)
        throw Exception(QStringLiteral("Unsupported command type \"%1\"").arg(CommandType));
    QCborMap req = MakeMessage(Msg::KPrepare, 0);
    req.insert(Msg::Method, Text);
    m_reason.clear();
    const QCborMap answer = m_conn->Request(req);
    ++m_prepareCount;
    QString why;
    if (!SignatureMatches(expected, answer.value(Msg::Signature), &why))
        throw EServerError(
            QStringLiteral("The application server publishes %1 with another signature: %2").arg(Text, why));
    const int n = expected.ParamCount();
    // Preparing the same signature again (on a new connection) keeps the values already set: ExecuteUpdate
    // prepares again between the caller's setting of the inputs and the call.
    const size_t count = size_t(n + (expected.Result != TParamKind::None ? 1 : 0));
    // Compares the slot count, then kinds and directions. Two parameters and a result need 3
    // slots: if 3 exist and both parameters match, the values survive, otherwise all slots start
    // blank.
    bool same = m_params.size() == count;
    for (int i = 0; same && i < n; ++i)
        same = m_params[size_t(i)].Info.Kind == expected.Params[i].Kind &&
            m_params[size_t(i)].Info.Dir == expected.Params[i].Dir;
    if (!same) m_params.assign(count, TDBXParameter{});
    for (int i = 0; i < n; ++i) m_params[size_t(i)].Info = expected.Params[i];
    if (expected.Result != TParamKind::None)
        m_params[size_t(n)].Info = TParamInfo{"Result", expected.Result, TParamDir::Out};
    // Only the address is kept, so the signature object must live as long as the command uses it.
    m_sig = &expected;
    m_generation = m_conn->Generation();
}

void TDBXCommand::ExecuteUpdate()
{
    if (!m_sig) throw Exception(QStringLiteral("%1 was executed before it was prepared").arg(Text));
    if (m_generation != m_conn->Generation()) Prepare(*m_sig);
    const TMethodInfo &sig = *m_sig;
    const int n = sig.ParamCount();
    QCborArray params;
    for (int i = 0; i < n; ++i) {
        const TDBXParameter &p = m_params[size_t(i)];
        // Each position is filled so that indexes stay aligned: an in, an out and a var parameter
        // give [first, undefined, third]. Objects and datasets travel from m_raw, other kinds from
        // m_v.
        if (p.Info.Dir == TParamDir::Out)
            params.append(QCborValue(QCborSimpleType::Undefined));
        else if (p.Info.Kind == TParamKind::Object || p.Info.Kind == TParamKind::DataSet)
            params.append(p.Value.m_raw);
        else
            params.append(EncodeTyped(p.Info.Kind, p.Value.m_v));
    }
    QCborMap req = MakeMessage(Msg::KCall, 0);
    req.insert(Msg::Method, Text);
    req.insert(Msg::Params, params);
    const QCborMap answer = m_conn->Request(req);

    // Decode everything first, then store: a bad answer leaves the parameters as they were.
    try {
        const QCborValue outs = answer.value(Msg::Params);
        // The answer must hold in positions too, because the loop below picks var and out values
        // by their declared index.
        if (!outs.isArray() || outs.toArray().size() != n)
            throw EProtocolError(QStringLiteral("The answer to %1 does not hold its %2 parameters").arg(Text).arg(n));
        const QCborArray oa = outs.toArray();
        std::vector<std::pair<int, Variant>> values;
        for (int i = 0; i < n; ++i)
            if (sig.Params[i].Dir != TParamDir::In) values.emplace_back(i, DecodeTyped(sig.Params[i].Kind, oa.at(i)));
        QCborValue rawResult;
        Variant result;
        if (sig.Result == TParamKind::JSONObject) {
            rawResult = answer.value(Msg::Result);
            if (!rawResult.isMap())
                throw EProtocolError(QStringLiteral("The result of %1 is not a JSON object").arg(Text));
        } else if (sig.Result != TParamKind::None) {
            // Tells an absent result from one that is present but null.
            if (!answer.contains(Msg::Result))
                throw EProtocolError(QStringLiteral("The answer to %1 has no result").arg(Text));
            result = DecodeTyped(sig.Result, answer.value(Msg::Result));
        }
        const QCborValue why = answer.value(Msg::Why);
        if (!why.isUndefined() && !why.isString())
            throw EProtocolError(QStringLiteral("The reason in the answer to %1 is not a text").arg(Text));
        for (auto &[i, v] : values) m_params[size_t(i)].Value.m_v = std::move(v);
        m_reason = why.toString();
        // The session's login: from now on its calls wait as long as the server works.
        if (sig.Result == TParamKind::Int32 && qstrcmp(sig.Name, "LogIn") == 0 && result.ToInt() == 0)
            m_conn->SetLoggedIn(true);
        if (sig.Result != TParamKind::None) {
            m_params[size_t(n)].Value.m_v = std::move(result);
            m_params[size_t(n)].Value.m_raw = rawResult;
        }
    } catch (const ENetError &e) {
        // Request runs before the try, so its own errors do not pass through here.
        m_conn->Abandon(QStringLiteral("%1: %2").arg(Text, e.Message()));
        throw;
    }
}
