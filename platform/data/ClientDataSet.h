// TClientDataSet / TIncClientDataSet: an in-memory dataset with a change log, fed by a provider.
//
// Storage is column-wise and shared between a dataset and its clone cursors; each cursor has its own view
// (index order + filter), position, aggregates and fields. The change log keeps, per record, its status and,
// for a modified or deleted record, one copy of its original values.
//
// Change log rules: a posted edit of an unmodified record makes it modified; editing an inserted record keeps it
// inserted; deleting an inserted record leaves no trace; CancelUpdates brings back the original data;
// ApplyUpdates sends the log to the provider and, when the provider accepted every record, merges it; when the
// provider kept some records and refused others (TApplyResult::FailedRecords), only the refused ones stay logged.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/data/DataSet.h"
#include "platform/data/RemoteServer.h"

#include <QtCore/QStringList>
#include <memory>
#include <vector>

enum TIndexOption : uint8_t { ixPrimary = 1, ixUnique = 2, ixDescending = 4, ixCaseInsensitive = 8 };
using TIndexOptions = uint8_t;

struct CORVAN_DATA_API TIndexDef {
    QString Name;
    QString Fields;          // ";"-separated
    QString DescFields;      // fields sorted descending (all when Options has ixDescending)
    QString CaseInsFields;   // fields compared case-insensitively (all when Options has ixCaseInsensitive)
    TIndexOptions Options = 0;
    int GroupingLevel = 0;   // number of leading fields that form groups (GetGroupState)
};

class CORVAN_DATA_API TIndexDefs {
public:
    TIndexDef &Add(const QString &name, const QString &fields, TIndexOptions options = 0);
    int Count() const { return int(m_items.size()); }
    TIndexDef &operator[](int i) { return m_items[i]; }
    const TIndexDef &operator[](int i) const { return m_items[i]; }
    const TIndexDef *Find(const QString &name) const;   // case-insensitive, nullptr when absent
    void Clear() { m_items.clear(); }

private:
    QList<TIndexDef> m_items;
};

enum TGroupPosInd : uint8_t { gbFirst = 1, gbMiddle = 2, gbLast = 4 };
using TGroupPosInds = uint8_t;

class TClientDataSet;

// A maintained aggregate: SUM, AVG, MIN, MAX or COUNT over one field (COUNT(*) counts records), computed over
// the records of the dataset's view and kept current as records are posted and deleted. Null when the view
// holds no record (and for SUM/AVG/MIN/MAX when every value is Null).
class CORVAN_DATA_API TAggregate {
public:
    const QString &AggregateName() const { return m_name; }
    void SetAggregateName(const QString &n) { m_name = n; }
    const QString &Expression() const { return m_expression; }
    void SetExpression(const QString &e);
    bool Active() const { return m_active; }
    void SetActive(bool a);   // raises for an expression that does not parse or names no field
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    Variant Value() const;

private:
    friend class TAggregates;
    friend class TClientDataSet;
    explicit TAggregate(TClientDataSet *ds) : m_dataSet(ds) {}
    enum Func : uint8_t { None, Sum, Avg, Min, Max, Count };
    void Bind();   // parses the expression against the dataset's fields
    void Reset();
    void Add(uint32_t rec);
    void Remove(uint32_t rec);
    void Recompute() const;

    TClientDataSet *m_dataSet;
    QString m_name;
    QString m_expression;
    bool m_active = false;
    bool m_visible = true;
    // Bound state.
    Func m_func = None;
    int m_col = -1;   // -1: COUNT(*)
    bool m_bound = false;
    mutable bool m_dirty = true;
    mutable qint64 m_records = 0;   // records counted
    mutable qint64 m_count = 0;     // non-null values
    mutable qint64 m_isum = 0;      // integer and BCD sums
    // Float sums kept exactly (non-overlapping partial sums), so removing a value takes back exactly what adding
    // it put in and the total is the correctly rounded sum of the values held, whatever the order of changes.
    mutable std::vector<double> m_dsum;
    mutable Variant m_extreme;   // MIN/MAX value
};

class CORVAN_DATA_API TAggregates {
public:
    explicit TAggregates(TClientDataSet *ds) : m_dataSet(ds) {}
    ~TAggregates();
    TAggregate *Add();
    int Count() const { return int(m_items.size()); }
    TAggregate *Items(int i) const { return m_items[i]; }
    TAggregate *operator[](int i) const { return m_items[i]; }
    TAggregate *Find(const QString &name) const;   // case-insensitive
    int IndexOf(const TAggregate *a) const { return int(m_items.indexOf(const_cast<TAggregate *>(a))); }
    void Delete(int i);
    void Remove(TAggregate *a);
    void Clear();

private:
    TClientDataSet *m_dataSet;
    QList<TAggregate *> m_items;
};

class CORVAN_DATA_API TClientDataSet : public TDataSet {
public:
    explicit TClientDataSet(TComponent *AOwner = nullptr);
    ~TClientDataSet() override;

    // Local structure: define fields, then CreateDataSet opens an empty dataset.
    void AddFieldDef(const QString &name, TFieldType type, int size = 0, bool required = false);
    QList<TPacketField> &FieldDefs();
    void CreateDataSet();
    void EmptyDataSet();   // removes every record and the change log

    // Provider binding.
    TCustomRemoteServer *RemoteServer() const;
    void SetRemoteServer(TCustomRemoteServer *s);
    const QString &ProviderName() const;
    void SetProviderName(const QString &n);
    // A provider given directly (tests, local use); takes precedence over RemoteServer/ProviderName.
    void SetProvider(std::shared_ptr<IDataProvider> p);
    QList<TProviderParam> &Params();

    // Fetching. PacketRecords: -1 all records at once, 0 no records (and no further fetching), n > 0 packets of n.
    int PacketRecords() const;
    void SetPacketRecords(int n);
    bool FetchOnDemand() const;
    void SetFetchOnDemand(bool v);
    int GetNextPacket();   // fetches one packet; returns the number of records received
    void FetchAll();
    bool AllFetched() const;
    bool CanFetchMore() const override;
    TRemoteEvent BeforeGetRecords, AfterGetRecords;

    // Change log.
    bool LogChanges() const;
    void SetLogChanges(bool v);
    int ChangeCount() const;   // records with pending changes (an inserted-then-deleted record counts nothing)
    TUpdateStatus UpdateStatus() const;
    TChangePacket DeltaPacket() const;
    Variant Delta() const;   // DeltaPacket() as a variant (ChangePacketToVariant)
    void CancelUpdates();
    // Undoes the pending change of the current record only: a modified record gets its original values back, an
    // inserted one goes away; the other records' changes stay logged.
    void RevertRecord();
    void MergeChangeLog();
    // Sends the change log to the provider; merges it when no record failed, or merges the records the provider kept
    // when it names the failed ones. Returns the provider's error count.
    int ApplyUpdates(int maxErrors);
    TApplyResult LastApplyResult() const;

    // The whole content (fields, records and change log) as a variant, and back (DataToVariant format).
    Variant Data() const;
    void SetData(const Variant &data);

    // Shares the records of source with its own cursor. reset: no filter/index/position taken over; else unless
    // keepSettings the filter, index and current record of source are taken over.
    void CloneCursor(TClientDataSet *source, bool reset, bool keepSettings = false);

    // Order and groups.
    const QString &IndexFieldNames() const;
    void SetIndexFieldNames(const QString &names);
    const QString &IndexName() const;
    void SetIndexName(const QString &name);
    TIndexDefs &IndexDefs();
    TGroupPosInds GetGroupState(int level) const;

    // Key search on the index fields: SetKey, assign the key fields, GotoKey.
    void SetKey();
    bool GotoKey();
    bool FindKey(const QList<Variant> &values);

    // Filter text: comparisons (= <> < > <= >=), AND, OR, NOT, brackets, 'texts' ('' for a quote), numbers,
    // NULL, IS [NOT] NULL; texts compared with non-text fields convert to the field's type.
    const QString &Filter() const;
    void SetFilter(const QString &f);   // raises for a text that does not parse; nothing changes then
    bool Filtered() const;
    void SetFiltered(bool v);

    TAggregates &Aggregates();
    bool AggregatesActive() const;
    void SetAggregatesActive(bool v);

    // Figures of the record storage shared with the clone cursors (zero while closed): code units in the text
    // arenas, code units of dead text, arena compactions so far, slots (records, original copies, buffers).
    struct TStorageStats {
        size_t TextUnits = 0;
        size_t TextGarbage = 0;
        uint64_t Compactions = 0;
        size_t Slots = 0;
    };
    TStorageStats StorageStats() const;

    // Internal: shared storage access for aggregates.
    struct Impl;
    Impl *impl() const { return d.get(); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    int ViewCount() const override;
    bool FetchMoreRecords() override;
    void FetchAllRecords() override;
    uint32_t RecordIdAt(int pos) const override;
    int PositionOf(uint32_t id) const override;
    bool RecordExists(uint32_t id) const override;
    uint32_t RecordGeneration(uint32_t id) const override;
    void InternalInitRecord(bool append) override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void InternalRefresh() override;
    Variant ReadValue(const TField *f, bool old) const override;
    bool ReadIsNull(const TField *f) const override;
    TNumberRead ReadNumber(const TField *f, qint64 &i, double &d) const override;
    void WriteValue(TField *f, const Variant &v) override;
    Variant ConvertValue(const TField *f, const Variant &v) const override;
    Variant ReadRecordValue(uint32_t id, const TField *f, bool old) const override;
    int InsertRowPos() const override;
    int FindRecord(const QList<TField *> &fields, const QList<Variant> &values, TLocateOptions options) override;

private:
    friend struct Impl;
    friend class TAggregate;
    std::unique_ptr<Impl> d;
};

// The incremental client dataset of the screens: a client dataset with packet fields and a packet size.
class CORVAN_DATA_API TIncClientDataSet : public TClientDataSet {
public:
    explicit TIncClientDataSet(TComponent *AOwner = nullptr) : TClientDataSet(AOwner) {}
    // Field names (";"- or ","-separated) sent with the open; the provider hands over only those fields' rows
    // when it supports it.
    const QString &PacketFields() const { return m_packetFields; }
    void SetPacketFields(const QString &f) { m_packetFields = f; }
    int PacketSize() const { return m_packetSize; }
    void SetPacketSize(int n)
    {
        m_packetSize = n;
        SetPacketRecords(n);
    }
    // Forgets how far the provider was read: the next open starts from the provider's first row.
    void ResetIncrementalFetch();

private:
    QString m_packetFields;
    int m_packetSize = -1;
};
