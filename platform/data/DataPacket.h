// Data packets, change packets and the provider seam.
//
// A client dataset never reads a database itself: it opens through a provider that hands it data packets
// (field descriptions + rows), further packets on demand, and takes its change packets back. The in-memory
// provider (tests) and the remote provider (platform/net, speaking to the application server) implement
// IDataProvider; the dataset layer only sees this interface.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <memory>

// Field data types, in the classic order.
enum class TFieldType : uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};

// Provider flags of a field, as they travel in a data packet.
enum TProviderFlag : uint8_t {
    pfInUpdate = 1,   // written by updates
    pfInWhere = 2,    // used to find the record in updates (where mode "changed"/"all")
    pfInKey = 4,      // part of the key
    pfHidden = 8,     // not shown to the client dataset
};

// One field of a packet: what the provider tells the client dataset about a column.
struct CORVAN_DATA_API TPacketField {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;        // characters for texts, precision for BCD
    int Precision = 0;   // BCD/FMTBcd precision, 0 when not applicable
    bool Required = false;
    bool ReadOnly = false;
    uint8_t ProviderFlags = pfInUpdate | pfInWhere;
    QString Origin{};   // table.column the field comes from, when known
};

// A packet of rows. Each row holds one value per field, in field order (Null for a null value).
struct CORVAN_DATA_API TDataPacket {
    QList<TPacketField> Fields;   // present in the first packet of an open; may be empty in later packets
    QList<QList<Variant>> Rows;
    bool AllFetched = false;   // the provider has no further rows
};

// One changed record of a change packet.
struct CORVAN_DATA_API TChangeRecord {
    enum Kind : uint8_t { Modified, Inserted, Deleted };
    Kind Change = Modified;
    // Original values (Modified, Deleted): one per field in packet order.
    QList<Variant> OldValues;
    // New values (Modified: Unassigned/Empty where the field was not changed; Inserted: every field).
    QList<Variant> NewValues;
};

// The change log of a client dataset as it travels to the provider.
struct CORVAN_DATA_API TChangePacket {
    QList<TPacketField> Fields;
    QList<TChangeRecord> Records;
    bool IsEmpty() const { return Records.isEmpty(); }
};

// The result of applying a change packet: the number of records that failed and their messages.
// FailedRecords: when the provider applied the other records of the packet and kept them, the positions (0-based,
// in the packet) of those that failed; empty when nothing was applied (or everything was).
struct CORVAN_DATA_API TApplyResult {
    int ErrorCount = 0;
    QStringList Errors;
    QList<int> FailedRecords{};
};

// Parameters of an open: named values the provider's query takes.
struct CORVAN_DATA_API TProviderParam {
    QString Name;
    Variant Value;
};

// The provider seam. Calls raise an Exception (platform/rtl) with a clear message when they fail.
class CORVAN_DATA_API IDataProvider {
public:
    virtual ~IDataProvider() = default;
    // Opens the provider's rows. packetRecords: rows of the first packet (-1 = all, 0 = metadata only).
    // packetFields: field names restricting what travels (empty = all fields).
    virtual TDataPacket Open(int packetRecords, const QList<TProviderParam> &params,
                             const QStringList &packetFields) = 0;
    // The next packet of at most count rows (-1 = all the rest).
    virtual TDataPacket GetNextPacket(int count) = 0;
    // True once the provider has handed out its last row.
    virtual bool AllFetched() const = 0;
    // Applies the change packet: all records in one transaction, all or nothing when maxErrors is 0.
    virtual TApplyResult ApplyUpdates(const TChangePacket &delta, int maxErrors) = 0;
    virtual void Close() = 0;
};

// Packets as variants, for code that hands them around as OleVariant-like values (a screen's delta list, a
// dataset's Data). Layouts (all variant arrays, low bound 0):
//   field list:    [[Name, DataType (int), Size, Precision, Required, ReadOnly, ProviderFlags, Origin], ...]
//   data packet:   [field list, [[value, ...] per row], AllFetched]
//   change packet: [field list, [[Change (0 modified, 1 inserted, 2 deleted), [old values], [new values]], ...]]
// The readers raise EConvertError (platform/rtl) naming what is wrong when a variant has another shape.
CORVAN_DATA_API Variant PacketFieldsToVariant(const QList<TPacketField> &fields);
CORVAN_DATA_API QList<TPacketField> PacketFieldsFromVariant(const Variant &v);
CORVAN_DATA_API Variant DataPacketToVariant(const TDataPacket &p);
CORVAN_DATA_API TDataPacket DataPacketFromVariant(const Variant &v);
CORVAN_DATA_API Variant ChangePacketToVariant(const TChangePacket &p);
CORVAN_DATA_API TChangePacket ChangePacketFromVariant(const Variant &v);
