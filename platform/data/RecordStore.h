// Column-wise record storage shared by a client dataset and its clone cursors (internal to platform/data).
//
// Every record, original copy (change log) and edit buffer is a slot: one cell per column. Integers, Booleans
// and BCD values are int64 cells, floats and date-times doubles, texts references into one UTF-16 arena per
// column (copying a row copies references only), blobs QByteArray cells; Null is one bit per cell. The per-slot
// arrays are TBigArray: from a megabyte on they sit in huge-page mappings and grow without being copied.
//
// A text in the arena is preceded by one code unit counting the cells that refer to it (a record, its original
// copy and an edit buffer share one text); it becomes garbage only when the last of them lets go. A count that
// reaches 0xFFFF sticks there (the text stays until the next compaction counts its cells again). Compaction keeps
// one copy of each live text, so sharing survives it.
#pragma once

#include "platform/data/DataExport.h"
#include "platform/data/BigArray.h"
#include "platform/data/DataPacket.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TClientDataSet;

enum class TColKind : uint8_t { Str, Int, Bool, Float, Bcd, Date, Blob };

CORVAN_DATA_API TColKind ColKindOf(TFieldType t);

// A value in a column's native form (keys, filter constants).
struct CORVAN_DATA_API TCellValue {
    bool Null = true;
    qint64 I = 0;
    double D = 0;
    QString S;
    QByteArray B;
};

class CORVAN_DATA_API TRecordStore {
public:
    enum SlotKind : uint8_t { skFree, skRecord, skOriginal, skBuffer };
    static constexpr uint32_t None = UINT32_MAX;

    explicit TRecordStore(const QList<TPacketField> &defs);
    TRecordStore(const TRecordStore &) = delete;   // it keeps pointers into its own arrays
    TRecordStore &operator=(const TRecordStore &) = delete;

    const QList<TPacketField> &Defs() const { return m_defs; }
    int ColCount() const { return int(m_cols.size()); }
    TColKind Kind(int col) const { return m_cols[col].kind; }
    TFieldType Type(int col) const { return m_defs[col].DataType; }

    uint32_t Alloc(SlotKind kind);   // every cell Null
    void Free(uint32_t slot);
    SlotKind KindOf(uint32_t slot) const { return slot < m_kind.size() ? SlotKind(m_kind[slot]) : skFree; }
    void SetKind(uint32_t slot, SlotKind k) { m_kind[slot] = k; }
    void CopyRow(uint32_t from, uint32_t to);
    // Copies the cells of the columns whose bits are set in cols (one bit a column, (ColCount() + 63) / 64 words).
    void CopyCells(uint32_t from, uint32_t to, const uint64_t *cols);

    bool IsNull(int col, uint32_t slot) const { return (m_cols[col].nulls[slot >> 6] >> (slot & 63)) & 1; }
    void SetNull(int col, uint32_t slot);
    qint64 GetInt(int col, uint32_t slot) const { return m_cols[col].i[slot]; }
    double GetDouble(int col, uint32_t slot) const { return m_cols[col].d[slot]; }
    QStringView GetStr(int col, uint32_t slot) const
    {
        const Column &c = m_cols[col];
        const StrRef r = c.s[slot];
        return QStringView(c.chars.data() + r.off, qsizetype(r.len));
    }
    const QByteArray &GetBlob(int col, uint32_t slot) const { return m_cols[col].b[slot]; }
    void SetInt(int col, uint32_t slot, qint64 v);
    void SetDouble(int col, uint32_t slot, double v)
    {
        Column &c = m_cols[size_t(col)];
        c.d[slot] = v;
        c.nulls[slot >> 6] &= ~(uint64_t(1) << (slot & 63));
    }
    void SetStr(int col, uint32_t slot, QStringView v);
    void SetBlob(int col, uint32_t slot, const QByteArray &v);

    // An integer (1: i), float or date-time (2: d) cell read in one go, null told apart; 0 for the other kinds.
    // Slot None reads as Null.
    int GetNumber(int col, uint32_t slot, bool &null, qint64 &i, double &d) const
    {
        const Column &c = m_cols[size_t(col)];
        int r;
        switch (c.kind) {
        case TColKind::Int:
            r = 1;
            break;
        case TColKind::Float:
        case TColKind::Date:
            r = 2;
            break;
        default:
            return 0;
        }
        null = slot == None || ((c.nulls[slot >> 6] >> (slot & 63)) & 1);
        if (!null) {
            if (r == 1)
                i = c.i[slot];
            else
                d = c.d[slot];
        }
        return r;
    }
    Variant GetVariant(int col, uint32_t slot) const;
    // Converts v to the column's type (raises EDatabaseError naming fieldName) and stores it.
    void SetVariant(int col, uint32_t slot, const Variant &v, const QString &fieldName);
    void SetCell(int col, uint32_t slot, const TCellValue &v);
    // Converts a value to the column's native form; raises EDatabaseError naming fieldName.
    TCellValue ToCell(int col, const Variant &v, const QString &fieldName) const;
    Variant CellToVariant(int col, const TCellValue &v) const;

    // Ordering: Null first; texts by code unit (or case-insensitively).
    int Compare(int col, uint32_t a, uint32_t b, bool caseIns) const;
    int CompareValue(int col, uint32_t slot, const TCellValue &v, bool caseIns, bool partial) const;
    bool SameCell(int col, uint32_t a, uint32_t b) const;

    // Records.
    TBigArray<uint32_t> Natural;                   // record slots in natural order (deleted ones included)
    TBigArray<uint8_t> Status;                     // TUpdateStatus per slot
    std::unordered_map<uint32_t, uint32_t> Orig;   // record slot -> slot with its original values
    // Record slots in order of their first change, with the change's sequence number: an entry is current
    // only while SlotSeq[slot] still holds that number (a freed and reused slot gets a new one).
    struct TChange {
        uint32_t slot, seq;
    };
    TBigArray<TChange> ChangeOrder;
    TBigArray<uint32_t> SlotSeq;
    uint32_t NextSeq = 1;
    // Generation of each slot, new on every Alloc: a bookmark or a remembered record names slot + generation, so
    // a slot freed and reused for another record is not taken for the old one.
    TBigArray<uint32_t> Gen;
    uint32_t NextGen = 1;
    void LogFirstChange(uint32_t slot)
    {
        SlotSeq[slot] = NextSeq;
        ChangeOrder.push_back({slot, NextSeq++});
    }
    int ChangeCount = 0;
    bool LogChanges = true;
    uint64_t Version = 0;                    // bumped on every change of the records
    std::vector<TClientDataSet *> Cursors;   // datasets sharing this store

    size_t SlotCount() const { return m_kind.size(); }
    size_t MemoryUsage() const;
    // Rebuilds the text arenas when their dead text outweighs the live text.
    void MaybeCompact();
    // Text arena figures (all text columns): code units held, code units no cell refers to, compactions so far.
    size_t TextArenaSize() const;
    size_t TextGarbage() const;
    uint64_t Compactions() const { return m_compactions; }

private:
    struct StrRef {
        uint32_t off = 0;
        uint32_t len = 0;
    };
    struct Column {
        TColKind kind;
        TBigArray<qint64> i;
        TBigArray<double> d;
        TBigArray<StrRef> s;
        TBigArray<char16_t> chars;   // text arena
        std::vector<QByteArray> b;
        TBigArray<uint64_t> nulls;
        size_t garbage = 0;
    };
    static constexpr char16_t kStickyRefs = 0xFFFF;
    void Grow();
    void CopyCell(Column &c, uint32_t from, uint32_t to);
    void Compact(Column &c);
    void Retain(Column &c, StrRef r);
    void Release(Column &c, StrRef r);
    QList<TPacketField> m_defs;
    std::vector<Column> m_cols;
    std::vector<int> m_strCols, m_blobCols;   // the text and blob columns (the cells that own something)
    // Each column's 8-byte cells when they are plain values (numbers and dates; nullptr for texts and blobs) and its
    // Null bits, for the copies of rows: made again by Grow, the only place the arrays move.
    struct TPlainCells {
        unsigned char *cells;
        uint64_t *nulls;
    };
    std::vector<TPlainCells> m_plain;
    void NotePlainCells();
    TBigArray<uint8_t> m_kind;
    TBigArray<uint32_t> m_free;
    uint64_t m_compactions = 0;
};
