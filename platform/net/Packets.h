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

#include "DataPacket.h"

#include <QtCore/QCborValue>

QCborValue DataPacketToCbor(const TDataPacket &p);
TDataPacket CborToDataPacket(const QCborValue &c);

QCborValue ChangePacketToCbor(const TChangePacket &p);
TChangePacket CborToChangePacket(const QCborValue &c);

// Open parameters: [[name, value]...]
QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params);
QList<TProviderParam> CborToProviderParams(const QCborValue &c);

// Apply result: {"errors": count, "messages": [text...]}
QCborValue ApplyResultToCbor(const TApplyResult &r);
TApplyResult CborToApplyResult(const QCborValue &c);
