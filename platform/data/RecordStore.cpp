/*
 * Stores the rows of a dataset by column: a row is a slot number, and a column keeps its values in
 * one typed array indexed by slot, with a bitmap in which a set bit means Null. Alloc hands out
 * slots, reusing freed ones before Grow lengthens the arrays, and Free returns them. Texts lie in
 * one character array per column, a reference count in front of each, so copying a row shares a
 * text and only Compact recovers the room of dropped ones. Variants pass through ToCell, which
 * converts and checks them against the field type, before SetCell writes them. Row copies use
 * m_plain, a table of raw pointers that has to be rebuilt whenever the arrays may have moved.
 */
#include "platform/data/RecordStore.h"

#include "platform/data/DataConvert.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The result decides which array of a column holds the values, and so which member of TCellValue
// counts. Several field types share one kind, so finer rules, such as an integer type's range or a
// date without time, are applied in ToCell from the field type itself.
TColKind ColKindOf(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
    case TFieldType::ftLongWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
        return TColKind::Int;
    case TFieldType::ftBoolean:
        return TColKind::Bool;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    // Held as a double, unlike ftBCD below, which is kept as the raw 64-bit integer of a Currency.
    case TFieldType::ftFMTBcd:
    case TFieldType::ftExtended:
    case TFieldType::ftSingle:
        return TColKind::Float;
    case TFieldType::ftBCD:
        return TColKind::Bcd;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
    case TFieldType::ftOraTimeStamp:
    case TFieldType::ftTimeStampOffset:
        return TColKind::Date;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftStream:
        return TColKind::Blob;
    // Types not listed are stored as text.
    default:
        return TColKind::Str;
    }
}

// The columns follow the order of defs, so a column number also indexes m_defs. The text and blob
// columns are listed apart because Free and MaybeCompact have work to do on them alone.
TRecordStore::TRecordStore(const QList<TPacketField> &defs) : m_defs(defs)
{
    m_cols.resize(size_t(defs.size()));
    for (int i = 0; i < defs.size(); ++i) {
        const TColKind kind = ColKindOf(defs[i].DataType);
        m_cols[size_t(i)].kind = kind;
        if (kind == TColKind::Str) m_strCols.push_back(i);
        if (kind == TColKind::Blob) m_blobCols.push_back(i);
    }
    NotePlainCells();
}

// Gathers the addresses CopyRow and CopyCells work with. Columns of 8-byte values get their data
// pointer; text and blob columns get a null pointer, which sends the copy to CopyCell instead. The
// Null bitmap is noted for both sorts.
void TRecordStore::NotePlainCells()
{
    m_plain.resize(m_cols.size());
    for (size_t i = 0; i < m_cols.size(); ++i) {
        Column &c = m_cols[i];
        unsigned char *cells = nullptr;
        switch (c.kind) {
        case TColKind::Int:
        case TColKind::Bool:
        case TColKind::Bcd:
            cells = reinterpret_cast<unsigned char *>(c.i.data());
            break;
        case TColKind::Float:
        case TColKind::Date:
            cells = reinterpret_cast<unsigned char *>(c.d.data());
            break;
        default:
            break;
        }
        m_plain[i] = {cells, c.nulls.data()};
    }
}

// Adds one slot at the end of every array. It leaves the slot marked skFree but not in m_free;
// Alloc, its caller, gives it a kind straight away.
void TRecordStore::Grow()
{
    const size_t n = m_kind.size() + 1;
    // One bit per slot, rounded up to whole words: 64 slots need 1 word, the 65th needs a second.
    const size_t words = (n + 63) / 64;
    for (Column &c : m_cols) {
        switch (c.kind) {
        case TColKind::Int:
        case TColKind::Bool:
        case TColKind::Bcd:
            c.i.resize(n);
            break;
        case TColKind::Float:
        case TColKind::Date:
            c.d.resize(n);
            break;
        case TColKind::Str:
            c.s.resize(n);
            break;
        case TColKind::Blob:
            c.b.resize(n);
            break;
        }
        // A new word starts with all bits set, so slots that do not exist yet already read as
        // Null.
        if (c.nulls.size() < words) c.nulls.resize(words, ~uint64_t(0));
    }
    m_kind.push_back(skFree);
    Status.push_back(0);
    SlotSeq.push_back(0);
    Gen.push_back(0);
    // The resizes above may have moved the arrays. Without this call, the next row copy would
    // write through the old pointers.
    NotePlainCells();
}

// Counts one more cell on a text. The count is the character just before the text, at off - 1.
// Once it reaches kStickyRefs it stays there, since 16 bits cannot be trusted to hold the true
// number any more; Release then leaves it alone too.
inline void TRecordStore::Retain(Column &c, StrRef r)
{
    if (r.len == 0) return;
    char16_t &refs = c.chars[r.off - 1];
    if (refs != kStickyRefs) ++refs;
}

inline void TRecordStore::Release(Column &c, StrRef r)
{
    if (r.len == 0) return;
    char16_t &refs = c.chars[r.off - 1];
    if (refs == kStickyRefs) return;
    // The last cell has let go, but the characters stay where they are. Only their number is
    // noted, plus one for the count in front: dropping a 5-character text adds 6.
    if (--refs == 0) c.garbage += size_t(r.len) + 1;
}

// Returns a slot with all cells Null, status 0 and a new generation number. The slot freed last is
// reused first. kind must not be skFree: such a slot would be in use by nobody, missing from
// m_free, and ignored by Free.
uint32_t TRecordStore::Alloc(SlotKind kind)
{
    uint32_t slot;
    bool nulled;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
        nulled = true;   // Free left every cell Null (and the compaction keeps a free slot's texts empty)
    } else {
        Grow();
        slot = uint32_t(m_kind.size() - 1);
        nulled = false;
    }
    m_kind[slot] = kind;
    Status[slot] = 0;
    Gen[slot] = NextGen++;
    if (NextGen == 0) NextGen = 1;   // 0 stays "no generation"
    if (!nulled)
        for (int c = 0; c < int(m_cols.size()); ++c) SetNull(c, slot);
    return slot;
}

// Gives back the slot's texts and blobs and marks all its cells Null, which Alloc relies on when
// it reuses the slot. Numbers and dates stay in their arrays, hidden by the Null bit. Gen is left
// as it was until the next Alloc.
void TRecordStore::Free(uint32_t slot)
{
    // Freeing a slot twice must do nothing, or m_free would hold it twice and Alloc would give it
    // to two rows.
    if (slot >= m_kind.size() || m_kind[slot] == skFree) return;
    for (const int col : m_strCols) {
        Column &c = m_cols[size_t(col)];
        Release(c, c.s[slot]);
        c.s[slot] = StrRef();
    }
    for (const int col : m_blobCols) m_cols[size_t(col)].b[slot] = QByteArray();
    const size_t word = slot >> 6;
    const uint64_t bit = uint64_t(1) << (slot & 63);
    // m_plain has an entry for each column, text and blob included, so this one loop reaches all
    // the bitmaps.
    for (const TPlainCells &p : m_plain) p.nulls[word] |= bit;
    m_kind[slot] = skFree;
    Status[slot] = 0;
    SlotSeq[slot] = 0;
    m_free.push_back(slot);
}

// A text is released and its reference emptied together; a reference left behind would be released
// a second time by the next write to the cell.
void TRecordStore::SetNull(int col, uint32_t slot)
{
    Column &c = m_cols[size_t(col)];
    if (c.kind == TColKind::Str) {
        Release(c, c.s[slot]);
        c.s[slot] = StrRef();
    } else if (c.kind == TColKind::Blob) {
        c.b[slot] = QByteArray();
    }
    c.nulls[slot >> 6] |= uint64_t(1) << (slot & 63);
}

// The slot's word is slot / 64 and its bit slot % 64: slot 70 is bit 6 of word 1.
static inline void clearNull(TBigArray<uint64_t> &n, uint32_t slot)
{
    n[slot >> 6] &= ~(uint64_t(1) << (slot & 63));
}

void TRecordStore::SetInt(int col, uint32_t slot, qint64 v)
{
    Column &c = m_cols[size_t(col)];
    c.i[slot] = v;
    clearNull(c.nulls, slot);
}

// Appends the text to the column's character array and points the cell at it; the old text is not
// overwritten, as other cells may share it. v must not be a view into this same array, because
// compacting replaces the array before v is read.
void TRecordStore::SetStr(int col, uint32_t slot, QStringView v)
{
    Column &c = m_cols[size_t(col)];
    const size_t need = v.isEmpty() ? 0 : size_t(v.size()) + 1;
    // Offsets are 32 bits wide, so the array may not outgrow them. The test comes before the old
    // text is released, so that the exception finds the cell unchanged.
    if (c.chars.size() + need > size_t(UINT32_MAX)) {
        Compact(c);
        if (c.chars.size() + need > size_t(UINT32_MAX))   // the cell keeps its value
            throw EDatabaseError(QStringLiteral("Text storage of field '%1' is full").arg(m_defs[col].Name));
    }
    Release(c, c.s[slot]);
    c.s[slot] = StrRef();
    if (v.isEmpty()) {
        clearNull(c.nulls, slot);   // an empty text takes no room
        return;
    }
    // In an empty array, "ab" puts its count at index 0 and its characters at 1 and 2, giving off
    // 1 and len 2. A following "c" has its count at 3 and off 4.
    c.chars.push_back(char16_t(1));   // one cell refers to it
    StrRef r;
    r.off = uint32_t(c.chars.size());
    r.len = uint32_t(v.size());
    c.chars.insert(c.chars.end(), reinterpret_cast<const char16_t *>(v.utf16()),
                   reinterpret_cast<const char16_t *>(v.utf16()) + v.size());
    c.s[slot] = r;
    clearNull(c.nulls, slot);
}

void TRecordStore::SetBlob(int col, uint32_t slot, const QByteArray &v)
{
    Column &c = m_cols[size_t(col)];
    c.b[slot] = v;
    clearNull(c.nulls, slot);
}

// Copies one cell of any kind with its Null bit. A text is shared by raising its count, not
// duplicated.
[[gnu::always_inline]] inline void TRecordStore::CopyCell(Column &c, uint32_t from, uint32_t to)
{
    switch (c.kind) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd: {
        qint64 *i = c.i.data();
        i[to] = i[from];
        break;
    }
    case TColKind::Float:
    case TColKind::Date: {
        double *d = c.d.data();
        d[to] = d[from];
        break;
    }
    case TColKind::Str: {
        // The same text in both (a record posted back from its edit buffer): its count stays as it is.
        StrRef *s = c.s.data();
        const StrRef r = s[from], old = s[to];
        if (r.off != old.off || r.len != old.len) {
            Retain(c, r);
            Release(c, old);
            s[to] = r;
        }
        break;
    }
    case TColKind::Blob:
        c.b[to] = c.b[from];
        break;
    }
    // The bit is copied even when the text reference was the same in both slots: a Null cell and
    // an empty text both have an empty reference, and only this bit tells them apart.
    uint64_t *nulls = c.nulls.data();
    const unsigned toBit = to & 63;
    uint64_t &target = nulls[to >> 6];
    target = (target & ~(uint64_t(1) << toBit)) | (((nulls[from >> 6] >> (from & 63)) & 1) << toBit);
}

namespace {

// A row copy's positions: the 8-byte cells and the Null bits of both slots.
struct TRowCopy {
    // Worked out once per row and used for all its columns, as the positions depend on the slots
    // alone. Slot 70 gives byte 560, word 1 and bit 6.
    size_t fromCell, toCell, fromWord, toWord;
    unsigned fromBit, toBit;
    uint64_t keep;   // the target word's other bits
    TRowCopy(uint32_t from, uint32_t to)
        : fromCell(size_t(from) * 8), toCell(size_t(to) * 8), fromWord(from >> 6), toWord(to >> 6), fromBit(from & 63),
          toBit(to & 63), keep(~(uint64_t(1) << (to & 63)))
    {}
    // A plain cell and its Null bit.
    void Copy(unsigned char *cells, uint64_t *nulls) const
    {
        std::memcpy(cells + toCell, cells + fromCell, 8);
        nulls[toWord] = (nulls[toWord] & keep) | (((nulls[fromWord] >> fromBit) & 1) << toBit);
    }
};

}   // namespace

// Both slots must exist, since nothing is checked here. The target's old texts are released by
// CopyCell; Status, Gen and the slot's kind are not copied.
void TRecordStore::CopyRow(uint32_t from, uint32_t to)
{
    const TRowCopy copy(from, to);
    const TPlainCells *plain = m_plain.data();
    const size_t n = m_plain.size();
    for (size_t i = 0; i < n; ++i) {
        if (unsigned char *cells = plain[i].cells)
            copy.Copy(cells, plain[i].nulls);
        else
            CopyCell(m_cols[i], from, to);
    }
}

// Like CopyRow, but only for the columns whose bit is set in cols, which must have one word per 64
// columns, rounded up, and no bit beyond the last column. Clearing the lowest set bit each time
// visits just the chosen columns: a word of binary 1010 copies columns 1 and 3.
void TRecordStore::CopyCells(uint32_t from, uint32_t to, const uint64_t *cols)
{
    const TRowCopy copy(from, to);
    const TPlainCells *plain = m_plain.data();
    const size_t words = (m_plain.size() + 63) / 64;
    for (size_t w = 0; w < words; ++w)
        for (uint64_t m = cols[w]; m; m &= m - 1) {
            const size_t i = w * 64 + size_t(__builtin_ctzll(m));
            if (unsigned char *cells = plain[i].cells)
                copy.Copy(cells, plain[i].nulls);
            else
                CopyCell(m_cols[i], from, to);
        }
}

Variant TRecordStore::GetVariant(int col, uint32_t slot) const
{
    if (IsNull(col, slot)) return Variant::Null();
    const Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case TColKind::Int: {
        const qint64 v = c.i[slot];
        // A value that fits 32 bits becomes an int variant and a larger one a qint64, so the
        // variant type depends on the value: 2147483647 is an int, 2147483648 is not.
        if (v >= INT32_MIN && v <= INT32_MAX) return Variant(int(v));
        return Variant(qint64(v));
    }
    case TColKind::Bool:
        return Variant(c.i[slot] != 0);
    case TColKind::Bcd:
        return Variant(Currency::fromRaw(c.i[slot]));
    case TColKind::Float:
        return Variant(c.d[slot]);
    case TColKind::Date:
        return Variant(TDateTime(c.d[slot]));
    case TColKind::Str:
        return Variant(GetStr(col, slot).toString());
    case TColKind::Blob:
        // Each byte becomes the character with the same code, which ToCell turns back into the
        // same byte.
        return Variant(QString::fromLatin1(c.b[slot]));
    }
    return Variant::Null();
}

// Converts a variant to the column's kind without touching the store. Null and empty variants give
// a Null cell. Anything that does not convert or is out of range raises EDatabaseError with
// fieldName in the message, so the caller gets either a storable value or an exception.
TCellValue TRecordStore::ToCell(int col, const Variant &v, const QString &fieldName) const
{
    TCellValue r;
    if (v.IsNull() || v.IsEmpty()) return r;
    r.Null = false;
    const TFieldType type = m_defs[col].DataType;
    try {
        switch (m_cols[size_t(col)].kind) {
        case TColKind::Int:
            if (v.IsStr()) {
                if (!ParseInteger(v.StrRef(), r.I))
                    throw EDatabaseError(
                        QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(v.StrRef(), fieldName));
            } else if (v.IsFloat() || v.IsDate()) {
                const double d = v.ToDouble();
                // The limit lies a little below the largest 64-bit integer, about 9.22e18, and is
                // tested first because a double beyond it has no valid integer result.
                if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18)
                    throw EDatabaseError(QStringLiteral("Value out of range for field '%1'").arg(fieldName));
                r.I = Round(d);   // halves to the even integer, as the classic integer field
            } else {
                r.I = v.ToInt64();
            }
            // The field type may be narrower than the 64-bit cell, so the range is checked again
            // for strings, floats and integers alike.
            if (!IntegerFits(type, r.I))
                throw EDatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3")
                                         .arg(r.I)
                                         .arg(fieldName, IntegerRangeText(type)));
            break;
        case TColKind::Bool:
            if (v.IsStr()) {
                bool b;
                if (!ParseBoolean(v.StrRef(), b))
                    throw EDatabaseError(
                        QStringLiteral("'%1' is not a valid boolean value for field '%2'").arg(v.StrRef(), fieldName));
                r.I = b;
            } else {
                r.I = v.ToBool() ? 1 : 0;
            }
            break;
        case TColKind::Float:
        case TColKind::Bcd: {
            double d;
            if (v.IsStr()) {
                if (!ParseFloat(v.StrRef(), d))
                    throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                                             .arg(v.StrRef(), fieldName));
            } else if (v.VarType() == varCurrency && m_cols[size_t(col)].kind == TColKind::Bcd) {
                // The raw integer is taken over as it is, with no detour through double that could
                // lose digits. The break leaves the switch, so d is not read unset below.
                r.I = v.ToCurrency().raw;
                break;
            } else {
                d = v.ToDouble();
            }
            if (!std::isfinite(d))
                throw EDatabaseError(QStringLiteral("Value out of range for field '%1'").arg(fieldName));
            if (m_cols[size_t(col)].kind == TColKind::Bcd) {
                // Tested on the double, before it is turned into the raw integer.
                if (std::fabs(d) > 9.2e14)
                    throw EDatabaseError(QStringLiteral("Value out of range for field '%1'").arg(fieldName));
                r.I = Currency::fromDouble(d).raw;
            } else {
                r.D = d;
            }
            break;
        }
        case TColKind::Date:
            if (v.IsStr()) {
                if (!ParseDateTime(v.StrRef(), r.D))
                    throw EDatabaseError(
                        QStringLiteral("'%1' is not a valid date and time for field '%2'").arg(v.StrRef(), fieldName));
            } else {
                r.D = v.ToDouble();
            }
            if (!std::isfinite(r.D))
                throw EDatabaseError(QStringLiteral("Value out of range for field '%1'").arg(fieldName));
            // The day is the whole part and the time the fraction: 45000.75 is stored as 45000 in
            // a date field and as 0.75 in a time field.
            if (type == TFieldType::ftDate)
                r.D = std::trunc(r.D);
            else if (type == TFieldType::ftTime)
                r.D = r.D - std::trunc(r.D);
            break;
        case TColKind::Str:
            r.S = v.ToString();
            break;
        case TColKind::Blob: {
            const QString s = v.ToString();
            // The choice holds for the whole text. A lone U+00E9 is stored as one byte, but next
            // to a character above 0xFF the text goes to UTF-8 and the same U+00E9 takes two.
            bool latin = true;
            for (QChar ch : s)
                if (ch.unicode() > 0xFF) {
                    latin = false;
                    break;
                }
            r.B = latin ? s.toLatin1() : s.toUtf8();
            break;
        }
        }
    } catch (const EVariantError &e) {
        // Failures inside the variant's own conversions leave as the same exception type as the
        // checks above, with the field named.
        throw EDatabaseError(QStringLiteral("Cannot convert the value for field '%1': %2").arg(fieldName, e.Message()));
    }
    return r;
}

// The counterpart of GetVariant for a value that is not in the store; the two must keep to the
// same variant types.
Variant TRecordStore::CellToVariant(int col, const TCellValue &v) const
{
    if (v.Null) return Variant::Null();
    switch (m_cols[size_t(col)].kind) {
    case TColKind::Int:
        return v.I >= INT32_MIN && v.I <= INT32_MAX ? Variant(int(v.I)) : Variant(qint64(v.I));
    case TColKind::Bool:
        return Variant(v.I != 0);
    case TColKind::Bcd:
        return Variant(Currency::fromRaw(v.I));
    case TColKind::Float:
        return Variant(v.D);
    case TColKind::Date:
        return Variant(TDateTime(v.D));
    case TColKind::Str:
        return Variant(v.S);
    case TColKind::Blob:
        return Variant(QString::fromLatin1(v.B));
    }
    return Variant::Null();
}

// Reads only the member of v that belongs to the column's kind, so v has to come from ToCell for
// this column or one of the same kind.
void TRecordStore::SetCell(int col, uint32_t slot, const TCellValue &v)
{
    if (v.Null) {
        SetNull(col, slot);
        return;
    }
    switch (m_cols[size_t(col)].kind) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd:
        SetInt(col, slot, v.I);
        break;
    case TColKind::Float:
    case TColKind::Date:
        SetDouble(col, slot, v.D);
        break;
    case TColKind::Str:
        SetStr(col, slot, v.S);
        break;
    case TColKind::Blob:
        SetBlob(col, slot, v.B);
        break;
    }
}

void TRecordStore::SetVariant(int col, uint32_t slot, const Variant &v, const QString &fieldName)
{
    // The conversion finishes before the write begins, so a value that is refused leaves the cell
    // as it was.
    SetCell(col, slot, ToCell(col, v, fieldName));
}

// Uses only the less-than operator. A NaN would come out equal to everything and upset a sort;
// ToCell refuses such values.
template <class T> static inline int cmp3(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives -1, 0 or 1. Null sorts before any value and equals another Null. Texts compare by
// character code, not by the rules of a language.
int TRecordStore::Compare(int col, uint32_t a, uint32_t b, bool caseIns) const
{
    const bool na = IsNull(col, a), nb = IsNull(col, b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    const Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd:
        return cmp3(c.i[a], c.i[b]);
    case TColKind::Float:
    case TColKind::Date:
        return cmp3(c.d[a], c.d[b]);
    case TColKind::Str: {
        const int r = GetStr(col, a).compare(GetStr(col, b), caseIns ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case TColKind::Blob:
        return cmp3(c.b[a], c.b[b]);
    }
    return 0;
}

// Compare's order, with a value from ToCell in place of the second slot; the Null rule must stay
// the same in both if a search is to agree with a sort.
int TRecordStore::CompareValue(int col, uint32_t slot, const TCellValue &v, bool caseIns, bool partial) const
{
    const bool na = IsNull(col, slot);
    if (na || v.Null) return na == v.Null ? 0 : (na ? -1 : 1);
    const Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd:
        return cmp3(c.i[slot], v.I);
    case TColKind::Float:
    case TColKind::Date:
        return cmp3(c.d[slot], v.D);
    case TColKind::Str: {
        QStringView s = GetStr(col, slot);
        // Only the cell is shortened, not the value: "Smithson" against "Smith" gives 0, but "Smi"
        // against "Smith" gives -1. An empty value matches any text that is not Null.
        if (partial && s.size() > v.S.size()) s = s.left(v.S.size());
        const int r = s.compare(v.S, caseIns ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    case TColKind::Blob:
        return cmp3(c.b[slot], v.B);
    }
    return 0;
}

// Exact equality, with case significant. A Null cell equals only another Null, so it differs from
// an empty text.
bool TRecordStore::SameCell(int col, uint32_t a, uint32_t b) const
{
    const bool na = IsNull(col, a), nb = IsNull(col, b);
    if (na || nb) return na == nb;
    const Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case TColKind::Int:
    case TColKind::Bool:
    case TColKind::Bcd:
        return c.i[a] == c.i[b];
    case TColKind::Float:
    case TColKind::Date:
        return c.d[a] == c.d[b];
    case TColKind::Str:
        return GetStr(col, a) == GetStr(col, b);
    case TColKind::Blob:
        return c.b[a] == c.b[b];
    }
    return false;
}

// An estimate from array capacities and fixed sizes per element, with the blobs' own buffers
// added.
size_t TRecordStore::MemoryUsage() const
{
    size_t n = m_kind.capacity() + Status.capacity() + Natural.capacity() * 4 + ChangeOrder.capacity() * 4 +
        m_free.capacity() * 4 + Orig.size() * 32;
    for (const Column &c : m_cols) {
        n += c.i.capacity() * 8 + c.d.capacity() * 8 + c.s.capacity() * sizeof(StrRef) + c.chars.capacity() * 2 +
            c.nulls.capacity() * 8 + c.b.capacity() * sizeof(QByteArray);
        for (const QByteArray &b : c.b) n += size_t(b.capacity());
    }
    return n;
}

// Rebuilds the column's character array from the texts that cells still refer to, in slot order.
// It changes the offsets in the cells and replaces the array, so no offset or view taken earlier
// may be used afterwards. Counts start afresh, so a text whose count had stuck at kStickyRefs gets
// a real one again, or is dropped if no cell uses it.
void TRecordStore::Compact(Column &c)
{
    TBigArray<char16_t> fresh;
    fresh.reserve(c.chars.size() - std::min(c.garbage, c.chars.size()));
    // A text shared by several cells is copied once: its old offset leads to the new one. Only shared texts go
    // through the map; their counts are counted again from the cells found.
    std::unordered_map<uint32_t, uint32_t> moved;
    for (size_t slot = 0; slot < c.s.size(); ++slot) {
        StrRef &r = c.s[slot];
        if (m_kind[slot] == skFree || r.len == 0) {
            r = StrRef();
            continue;
        }
        // A count of 1 proves there is no second cell to find, which spares the map an entry for
        // ordinary texts.
        const bool shared = c.chars[r.off - 1] != 1;
        if (shared) {
            const auto it = moved.find(r.off);
            if (it != moved.end()) {
                char16_t &refs = fresh[it->second - 1];
                if (refs != kStickyRefs) ++refs;
                r.off = it->second;
                continue;
            }
        }
        fresh.push_back(char16_t(1));
        const uint32_t off = uint32_t(fresh.size());
        fresh.insert(fresh.end(), c.chars.begin() + r.off, c.chars.begin() + r.off + r.len);
        // The key is the old offset, so this must come before r.off is overwritten.
        if (shared) moved.emplace(r.off, off);
        r.off = off;
    }
    c.chars.swap(fresh);
    c.garbage = 0;
    ++m_compactions;
}

size_t TRecordStore::TextArenaSize() const
{
    size_t n = 0;
    for (const Column &c : m_cols) n += c.chars.size();
    return n;
}

size_t TRecordStore::TextGarbage() const
{
    size_t n = 0;
    for (const Column &c : m_cols) n += c.garbage;
    return n;
}

// Compacts a column only when its garbage is both large and more than half of the array, so that
// the copying pays. With 100000 units of garbage, an array of 150000 is compacted and one of
// 250000 is not.
void TRecordStore::MaybeCompact()
{
    for (const int col : m_strCols) {
        Column &c = m_cols[size_t(col)];
        if (c.garbage > 65536 && c.garbage * 2 > c.chars.size()) Compact(c);
    }
}
