/*
 * Builds the client's provider requests and answers them on the server. The builders start from
 * one common map and add what their operation needs. On the server, AnswerProviderRequest sends
 * open and next through packetInto, which writes the rows straight into the frame; the other
 * operations go through HandleProviderRequest, which returns the answer as a map. A malformed
 * request leaves either function as EProtocolError, while another failure while the provider works
 * becomes an error answer with the request's id.
 */
#include "platform/net/ProviderProtocol.h"

#include "platform/net/Frame.h"
#include "platform/net/NetErrors.h"
#include "platform/net/Packets.h"
#include "platform/net/Protocol.h"

#include <QtCore/QCborArray>

namespace {

// The id 0 is a placeholder: TDBXConnection::request writes the real number over it when the
// request is sent.
QCborMap providerMessage(const QString &provider, const QString &op)
{
    QCborMap m = MakeMessage(Msg::KProvider, 0);
    m.insert(Msg::Provider, provider);
    m.insert(Msg::Op, op);
    return m;
}

// A missing count reads as undefined and is refused like a text. Values from -1 (all rows) to
// 2147483647 pass, 0 included; -2 and 2147483648 raise, so the cast to int cannot change the
// value.
int rowsOf(const QCborMap &req)
{
    const QCborValue r = req.value(Msg::Rows);
    if (!r.isInteger() || r.toInteger() < -1 || r.toInteger() > std::numeric_limits<int>::max())
        throw EProtocolError(QStringLiteral("A provider request has no valid row count"));
    return int(r.toInteger());
}

}   // namespace

QCborMap MakeProviderOpen(const QString &provider, int packetRecords, const QList<TProviderParam> &params,
                          const QStringList &packetFields)
{
    QCborMap m = providerMessage(provider, Msg::OpOpen);
    // rowsOf refuses anything below -1, so a negative count such as -5 goes out as -1.
    m.insert(Msg::Rows, packetRecords < 0 ? -1 : packetRecords);
    m.insert(Msg::Fields, QCborArray::fromStringList(packetFields));
    m.insert(Msg::ProvParams, ProviderParamsToCbor(params));
    return m;
}

QCborMap MakeProviderNext(const QString &provider, int count)
{
    QCborMap m = providerMessage(provider, Msg::OpNext);
    m.insert(Msg::Rows, count < 0 ? -1 : count);
    return m;
}

QCborMap MakeProviderFetched(const QString &provider)
{
    return providerMessage(provider, Msg::OpFetched);
}

QCborMap MakeProviderApply(const QString &provider, const TChangePacket &delta, int maxErrors)
{
    QCborMap m = providerMessage(provider, Msg::OpApply);
    m.insert(Msg::Delta, ChangePacketToCbor(delta));
    m.insert(Msg::MaxErrors, maxErrors);
    return m;
}

QCborMap MakeProviderClose(const QString &provider)
{
    return providerMessage(provider, Msg::OpClose);
}

namespace {

// The request's "fields" list of an open.
QStringList openFields(const QCborMap &request)
{
    const QCborValue f = request.value(Msg::Fields);
    if (!f.isArray()) throw EProtocolError(QStringLiteral("An open request has no field list"));
    QStringList fields;
    for (const QCborValue &v : f.toArray()) {
        if (!v.isString()) throw EProtocolError(QStringLiteral("An open request names a field with a non-text"));
        fields.append(v.toString());
    }
    return fields;
}

QString failureText(const std::exception &e)
{
    const auto *ex = dynamic_cast<const Exception *>(&e);
    return ex ? ex->Message() : QString::fromUtf8(e.what());
}

// Runs an open or next request on provider; the packet goes into out. The request is checked before the provider
// is asked anything.
bool packetInto(IDataProvider &provider, const QCborMap &request, bool open, TPacketFrameWriter &out)
{
    const int rows = rowsOf(request);
    QStringList fields;
    QList<TProviderParam> params;
    if (open) {
        fields = openFields(request);
        params = CborToProviderParams(request.value(Msg::ProvParams));
    }
    // A source writes its rows as it reads them; any other provider hands over a whole packet
    // first, which is then copied row by row.
    if (auto *source = dynamic_cast<IPacketSource *>(&provider))
        return open ? source->OpenInto(out, rows, params, fields) : source->NextPacketInto(out, rows);
    const TDataPacket p = open ? provider.Open(rows, params, fields) : provider.GetNextPacket(rows);
    out.Fields(p.Fields);
    for (const QList<Variant> &r : p.Rows) out.Row(r);
    return p.AllFetched || provider.AllFetched();
}

// The packet of an open or next answer marked as the last one when the provider has handed out its last row,
// whether or not the provider marked the packet itself: the client takes the flag of the answer as final.
TDataPacket answerPacket(IDataProvider &provider, TDataPacket p)
{
    // Asked after Open or GetNextPacket has run, since the packet is this function's argument, so
    // the provider's flag already covers these rows.
    p.AllFetched = p.AllFetched || provider.AllFetched();
    return p;
}

}   // namespace

QCborMap HandleProviderRequest(IDataProvider &provider, const QCborMap &request)
{
    // Read outside the try: without an id there is nothing an error answer could refer to, so the
    // exception goes to the caller.
    const quint64 id = MessageId(request);
    const QString op = request.value(Msg::Op).toString();
    QCborMap answer = MakeMessage(Msg::KResult, id);
    try {
        if (op == Msg::OpOpen) {
            // Rows, fields and parameters are all decoded before Open, so a malformed request
            // leaves the provider untouched.
            const int rows = rowsOf(request);
            const QStringList fields = openFields(request);
            const QList<TProviderParam> params = CborToProviderParams(request.value(Msg::ProvParams));
            answer.insert(Msg::Packet, DataPacketToCbor(answerPacket(provider, provider.Open(rows, params, fields))));
        } else if (op == Msg::OpNext) {
            answer.insert(Msg::Packet,
                          DataPacketToCbor(answerPacket(provider, provider.GetNextPacket(rowsOf(request)))));
        } else if (op == Msg::OpFetched) {
            answer.insert(Msg::Result, provider.AllFetched());
        } else if (op == Msg::OpApply) {
            // The limit and the changes are decoded before ApplyUpdates, so a malformed request
            // applies nothing.
            const QCborValue me = request.value(Msg::MaxErrors);
            if (!me.isInteger()) throw EProtocolError(QStringLiteral("An apply request has no error limit"));
            const TChangePacket delta = CborToChangePacket(request.value(Msg::Delta));
            answer.insert(Msg::Result, ApplyResultToCbor(provider.ApplyUpdates(delta, int(me.toInteger()))));
        } else if (op == Msg::OpClose) {
            provider.Close();
            answer.insert(Msg::Result, QCborValue(nullptr));
        } else {
            throw EProtocolError(QStringLiteral("Unknown provider operation \"%1\"").arg(op));
        }
    } catch (const EProtocolError &) {
        // Must stand before the general handler, which would otherwise turn a malformed request
        // into an ordinary error answer.
        throw;
    } catch (const std::exception &e) {
        return MakeError(id, failureText(e));
    }
    return answer;
}

QByteArray AnswerProviderRequest(IDataProvider &provider, const QCborMap &request, QString *error, quint32 maxFrameSize)
{
    // Cleared first, so a string reused from an earlier request does not keep its old text.
    if (error) error->clear();
    const QString op = request.value(Msg::Op).toString();
    const bool open = op == Msg::OpOpen;
    if (!open && op != Msg::OpNext) {
        const QCborMap answer = HandleProviderRequest(provider, request);
        if (error && answer.value(Msg::Kind).toString() == Msg::KError) *error = answer.value(Msg::Message).toString();
        return EncodeFrame(answer);
    }
    const quint64 id = MessageId(request);
    auto *source = dynamic_cast<IPacketSource *>(&provider);
    try {
        TPacketFrameWriter out(id);
        // With a maxFrameSize of 4000000 the budget is 1000000 bytes.
        out.SetBudget(qsizetype(maxFrameSize / 4));
        const bool allFetched = packetInto(provider, request, open, out);
        // packetInto writes all rows of a provider that is no IPacketSource, whatever the budget,
        // so the size is checked again here. A size of exactly maxFrameSize passes.
        if (quint64(out.Size()) > quint64(maxFrameSize))
            throw Exception(
                QStringLiteral("A packet of %1 rows takes %2 bytes, more than the %3 a frame may hold: fetch "
                               "it in smaller packets")
                    .arg(out.RowCount())
                    .arg(out.Size())
                    .arg(maxFrameSize));
        return out.Finish(allFetched);
    } catch (const EProtocolError &) {
        throw;
    } catch (const std::exception &e) {
        // Rows may already have been read that will not reach the client; without this call the
        // source could go on after them and leave a gap.
        if (source) source->PacketDropped();
        const QString text = failureText(e);
        if (error) *error = text;
        return EncodeFrame(MakeError(id, text));
    }
}
