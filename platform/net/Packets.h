// CBOR forms of the provider packets (see docs/protocol.md, "Data packets" and "Change packets"):
//   field        = [name, type name ("ftString", ...), size, precision, attributes (1 required, 2 read-only),
//                   provider flags, origin]
//   data packet  = {"fields": [field...], "rows": [[value...]...], "eof": bool}
//   change packet (a variant array, so it travels inside variant parameters such as UpdateClientData's):
//                  ["CorvanDelta", 1, [field...], [[change, [old value...], [new value...]]...]]
//                  change 0 = modified, 1 = inserted, 2 = deleted; an unchanged field of a modified record
//                  has the new value Empty (CBOR undefined).
// Shared by the client and the application server. Decoders raise EProtocolError.
#pragma once

#include "DataPacket.h"

#include <QtCore/QCborValue>

QString FieldTypeName(TFieldType t);
// False when the name is not a field type name.
bool FieldTypeFromName(const QString &name, TFieldType &t);

QCborValue DataPacketToCbor(const TDataPacket &p);
TDataPacket CborToDataPacket(const QCborValue &c);

Variant ChangePacketToVariant(const TChangePacket &p);
TChangePacket VariantToChangePacket(const Variant &v);
QCborValue ChangePacketToCbor(const TChangePacket &p);
TChangePacket CborToChangePacket(const QCborValue &c);

// Open parameters: [[name, value]...]
QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params);
QList<TProviderParam> CborToProviderParams(const QCborValue &c);

// Apply result: {"errors": count, "messages": [text...]}
QCborValue ApplyResultToCbor(const TApplyResult &r);
TApplyResult CborToApplyResult(const QCborValue &c);
