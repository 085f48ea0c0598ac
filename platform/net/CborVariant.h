// Variant <-> CBOR, one kind to one kind:
//   Empty = undefined, Null = null, Boolean = true/false, integer kinds = integer, Single/Double = float,
//   Currency = decimal fraction (tag 4, exponent -4), text = text string,
//   date-time = tag kCborTagOleDate over the OLE double (days since 1899-12-30),
//   variant array = array (a low bound other than 0: tag kCborTagLowBound over [low bound, array]).
// Shared by the client and the application server.
#pragma once

#include "net/NetExport.h"
#include "rtl/Variant.h"

#include <QtCore/QCborValue>

constexpr quint64 kCborTagOleDate = 0x4F4C45;    // 5196869, "OLE"
constexpr quint64 kCborTagLowBound = 0x4F4C46;   // 5196870
// Deepest nesting of variant arrays accepted from the wire.
constexpr int kMaxVariantDepth = 32;

CORVAN_NET_API QCborValue VariantToCbor(const Variant &v);
// Raises EProtocolError for anything that is not the encoding of a variant (maps, byte strings, other tags,
// integers beyond 64 bits, nesting deeper than kMaxVariantDepth).
CORVAN_NET_API Variant CborToVariant(const QCborValue &c);
