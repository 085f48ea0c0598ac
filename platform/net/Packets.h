// CBOR forms of the provider packets (docs/protocol.md, "Data packets" and "Change packets"). They are the
// variant encoding (CborVariant.h) of the data layer's variant forms of the packets (DataPacket.h), written
// and read here directly:
//   field        = [name, type ordinal (TFieldType), size, precision, required, read-only, provider flags, origin]
//   data packet  = [[field...], [[value...]...], all fetched]
//   change packet= [[field...], [[change, [old value...], [new value...]]...]]
//                  change 0 = modified, 1 = inserted, 2 = deleted; an unchanged field of a modified record
//                  has the new value Empty (CBOR undefined); inserted records have no old values, deleted ones
//                  no new values.
// Shared by the client and the application server. Decoders raise EProtocolError.
#pragma once

#include "platform/net/NetExport.h"
#include "platform/data/DataPacket.h"
#include "platform/net/CborVariant.h"

#include <QtCore/QCborMap>
#include <QtCore/QCborValue>

CORVAN_NET_API QCborValue DataPacketToCbor(const TDataPacket &p);
CORVAN_NET_API TDataPacket CborToDataPacket(const QCborValue &c);

CORVAN_NET_API QCborValue ChangePacketToCbor(const TChangePacket &p);
CORVAN_NET_API TChangePacket CborToChangePacket(const QCborValue &c);

// The client's fast way to read an answer that carries a data packet (a map such as {"k": "result", "id": n,
// "packet": [...]}), streaming the frame body with no intermediate CBOR item tree: the packet goes straight into
// packet, the other entries (scalars only) into rest. True only when the body is exactly one well-formed map of
// distinct text keys holding a "packet" entry that CborToDataPacket would accept, in which case packet and rest
// are what DecodeFrameBody and CborToDataPacket give. False for anything else, also for rare but valid forms
// this way does not take (tags other than date-time and currency, floats shorter than 64 bits, integers beyond
// the signed 64-bit range, arrays with a low bound): the caller then decodes the body the general way, which
// also gives the exact error of a bad answer. Never raises for bad input.
CORVAN_NET_API bool StreamAnswerWithPacket(const QByteArray &body, QCborMap &rest, TDataPacket &packet);

// Writes an answer frame carrying a data packet row by row, as the rows are read, with no CBOR item tree:
// {"k": "result", "id": id, "packet": [fields, rows, allFetched]} behind its 4-byte length. The frame holds the
// very bytes EncodeFrame gives for that answer map (so the rows array has its definite length, which is written
// when the packet ends). Fields() comes first (without it the field list is empty), then the rows, then Finish().
class CORVAN_NET_API TPacketFrameWriter {
public:
    explicit TPacketFrameWriter(quint64 id);
    void Fields(const QList<TPacketField> &fields);
    // Starts a row of count values; write them next with the returned writer.
    TCborWriter &BeginRow(qsizetype count)
    {
        if (m_rowsAt < 0) Fields({});   // an empty field list
        ++m_rows;
        m_out.Array(count);
        return m_out;
    }
    void Row(const QList<Variant> &values);
    qsizetype RowCount() const { return m_rows; }
    // Bytes written so far (a bound on the frame's size).
    qsizetype Size() const { return m_out.Size(); }
    // The size a packet should stop growing at (0: none). A source that writes rows as it reads them stops
    // taking rows once Full(), and the packet goes out as not the last one.
    void SetBudget(qsizetype bytes) { m_budget = bytes; }
    qsizetype Budget() const { return m_budget; }
    bool Full() const { return m_budget > 0 && Size() >= m_budget; }
    // The whole frame: length prefix and body. The writer is spent.
    QByteArray Finish(bool allFetched);

private:
    TCborWriter m_out;
    qsizetype m_rowsAt = -1;   // where the room for the rows array's head begins
    qsizetype m_rows = 0;
    qsizetype m_budget = 0;
};

// Open parameters: [[name, value]...]
CORVAN_NET_API QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params);
CORVAN_NET_API QList<TProviderParam> CborToProviderParams(const QCborValue &c);

// Apply result: {"errors": count, "messages": [text...]}
CORVAN_NET_API QCborValue ApplyResultToCbor(const TApplyResult &r);
CORVAN_NET_API TApplyResult CborToApplyResult(const QCborValue &c);
