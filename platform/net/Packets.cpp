#include "Packets.h"

#include "CborVariant.h"
#include "NetErrors.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>
#include <iterator>

namespace {

const char *const kFieldTypeNames[] = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency", "ftBCD",
    "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic",
    "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString",
    "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar", "ftWideMemo",
    "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte", "ftExtended", "ftConnection",
    "ftParams", "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"};
static_assert(std::size(kFieldTypeNames) == size_t(TFieldType::ftSingle) + 1);

[[noreturn]] void bad(const QString &what)
{
    throw EProtocolError(QStringLiteral("Malformed packet from the server: %1").arg(what));
}

constexpr int kMaxFields = 4096;
const QString kDeltaMark = QStringLiteral("CorvanDelta");

Variant fieldToVariant(const TPacketField &f)
{
    return Variant({Variant(f.Name), Variant(FieldTypeName(f.DataType)), Variant(f.Size), Variant(f.Precision),
                    Variant(int((f.Required ? 1 : 0) | (f.ReadOnly ? 2 : 0))), Variant(int(f.ProviderFlags)),
                    Variant(f.Origin)});
}

TPacketField fieldFromVariant(const Variant &v)
{
    if (!v.IsArray() || v.Count() != 7 || v.LowBound() != 0)
        bad(QStringLiteral("a field is not an array of 7 elements"));
    TPacketField f;
    if (!v[0].IsStr() || !v[1].IsStr() || !v[6].IsStr())
        bad(QStringLiteral("a field name, type or origin is not a text"));
    for (int i = 2; i <= 5; ++i)
        if (!v[i].IsOrdinal())
            bad(QStringLiteral("a field size, precision or flag is not an integer"));
    f.Name = v[0].StrRef();
    if (!FieldTypeFromName(v[1].StrRef(), f.DataType))
        bad(QStringLiteral("unknown field type \"%1\"").arg(v[1].StrRef()));
    const qint64 size = v[2].IntValue(), prec = v[3].IntValue(), attrs = v[4].IntValue(), pf = v[5].IntValue();
    if (size < 0 || size > std::numeric_limits<int>::max() || prec < 0 || prec > 1000 || attrs < 0 || attrs > 3
        || pf < 0 || pf > 255)
        bad(QStringLiteral("field \"%1\" has an attribute out of range").arg(f.Name));
    f.Size = int(size);
    f.Precision = int(prec);
    f.Required = attrs & 1;
    f.ReadOnly = attrs & 2;
    f.ProviderFlags = uint8_t(pf);
    f.Origin = v[6].StrRef();
    return f;
}

QCborArray fieldsToCbor(const QList<TPacketField> &fields)
{
    QCborArray a;
    for (const TPacketField &f : fields)
        a.append(VariantToCbor(fieldToVariant(f)));
    return a;
}

QList<TPacketField> fieldsFromCbor(const QCborValue &c)
{
    if (!c.isArray())
        bad(QStringLiteral("the field list is not an array"));
    const QCborArray a = c.toArray();
    if (a.size() > kMaxFields)
        bad(QStringLiteral("more than %1 fields").arg(kMaxFields));
    QList<TPacketField> fields;
    fields.reserve(a.size());
    for (const QCborValue &f : a)
        fields.append(fieldFromVariant(CborToVariant(f)));
    return fields;
}

QList<Variant> valuesFrom(const Variant &v, const char *what)
{
    if (!v.IsArray())
        bad(QStringLiteral("%1 is not an array").arg(QLatin1String(what)));
    return v.Elements();
}

} // namespace

QString FieldTypeName(TFieldType t)
{
    const size_t i = size_t(t);
    return i < std::size(kFieldTypeNames) ? QString::fromLatin1(kFieldTypeNames[i]) : QStringLiteral("ftUnknown");
}

bool FieldTypeFromName(const QString &name, TFieldType &t)
{
    for (size_t i = 0; i < std::size(kFieldTypeNames); ++i)
        if (name == QLatin1String(kFieldTypeNames[i])) {
            t = TFieldType(i);
            return true;
        }
    return false;
}

QCborValue DataPacketToCbor(const TDataPacket &p)
{
    QCborArray rows;
    for (const QList<Variant> &row : p.Rows) {
        QCborArray r;
        for (const Variant &v : row)
            r.append(VariantToCbor(v));
        rows.append(r);
    }
    QCborMap m;
    m.insert(QStringLiteral("fields"), fieldsToCbor(p.Fields));
    m.insert(QStringLiteral("rows"), rows);
    m.insert(QStringLiteral("eof"), p.AllFetched);
    return m;
}

TDataPacket CborToDataPacket(const QCborValue &c)
{
    if (!c.isMap())
        bad(QStringLiteral("a data packet is not a map"));
    const QCborMap m = c.toMap();
    const QCborValue fields = m.value(QStringLiteral("fields")), rows = m.value(QStringLiteral("rows")),
                     eof = m.value(QStringLiteral("eof"));
    if (!rows.isArray() || !eof.isBool())
        bad(QStringLiteral("a data packet lacks its rows or its end flag"));
    TDataPacket p;
    p.Fields = fieldsFromCbor(fields);
    p.AllFetched = eof.toBool();
    const QCborArray ra = rows.toArray();
    p.Rows.reserve(ra.size());
    for (const QCborValue &r : ra) {
        if (!r.isArray())
            bad(QStringLiteral("a row is not an array"));
        const QCborArray vals = r.toArray();
        if (!p.Fields.isEmpty() && vals.size() != p.Fields.size())
            bad(QStringLiteral("a row has %1 values for %2 fields").arg(vals.size()).arg(p.Fields.size()));
        QList<Variant> row;
        row.reserve(vals.size());
        for (const QCborValue &v : vals)
            row.append(CborToVariant(v));
        p.Rows.append(std::move(row));
    }
    return p;
}

Variant ChangePacketToVariant(const TChangePacket &p)
{
    TVariantArray fields;
    for (const TPacketField &f : p.Fields)
        fields.append(fieldToVariant(f));
    TVariantArray recs;
    for (const TChangeRecord &r : p.Records)
        recs.append(Variant({Variant(int(r.Change)), Variant(TVariantArray(r.OldValues)),
                             Variant(TVariantArray(r.NewValues))}));
    return Variant({Variant(kDeltaMark), Variant(1), Variant(fields), Variant(recs)});
}

TChangePacket VariantToChangePacket(const Variant &v)
{
    if (!v.IsArray() || v.Count() != 4 || v.LowBound() != 0 || !v[0].IsStr() || v[0].StrRef() != kDeltaMark)
        bad(QStringLiteral("a change packet is not [\"CorvanDelta\", version, fields, records]"));
    if (!v[1].IsOrdinal() || v[1].IntValue() != 1)
        bad(QStringLiteral("unknown change packet version"));
    TChangePacket p;
    for (const Variant &f : valuesFrom(v[2], "the change packet's field list"))
        p.Fields.append(fieldFromVariant(f));
    if (p.Fields.size() > kMaxFields)
        bad(QStringLiteral("more than %1 fields").arg(kMaxFields));
    const qsizetype n = p.Fields.size();
    for (const Variant &rv : valuesFrom(v[3], "the change packet's record list")) {
        if (!rv.IsArray() || rv.Count() != 3 || !rv[rv.LowBound()].IsOrdinal())
            bad(QStringLiteral("a change record is not [change, old values, new values]"));
        const int lo = rv.LowBound();
        TChangeRecord r;
        const qint64 kind = rv[lo].IntValue();
        if (kind < TChangeRecord::Modified || kind > TChangeRecord::Deleted)
            bad(QStringLiteral("unknown change kind %1").arg(kind));
        r.Change = TChangeRecord::Kind(kind);
        r.OldValues = valuesFrom(rv[lo + 1], "a record's old values");
        r.NewValues = valuesFrom(rv[lo + 2], "a record's new values");
        const bool oldOk = r.Change == TChangeRecord::Inserted ? r.OldValues.isEmpty() : r.OldValues.size() == n;
        const bool newOk = r.Change == TChangeRecord::Deleted ? r.NewValues.isEmpty() : r.NewValues.size() == n;
        if (!oldOk || !newOk)
            bad(QStringLiteral("a change record's values do not match its %1 fields").arg(n));
        p.Records.append(std::move(r));
    }
    return p;
}

QCborValue ChangePacketToCbor(const TChangePacket &p) { return VariantToCbor(ChangePacketToVariant(p)); }

TChangePacket CborToChangePacket(const QCborValue &c) { return VariantToChangePacket(CborToVariant(c)); }

QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params)
{
    QCborArray a;
    for (const TProviderParam &p : params) {
        QCborArray pair;
        pair.append(p.Name);
        pair.append(VariantToCbor(p.Value));
        a.append(pair);
    }
    return a;
}

QList<TProviderParam> CborToProviderParams(const QCborValue &c)
{
    if (!c.isArray())
        bad(QStringLiteral("the parameter list is not an array"));
    QList<TProviderParam> out;
    for (const QCborValue &e : c.toArray()) {
        const QCborArray pair = e.toArray();
        if (!e.isArray() || pair.size() != 2 || !pair.at(0).isString())
            bad(QStringLiteral("a parameter is not [name, value]"));
        out.append({pair.at(0).toString(), CborToVariant(pair.at(1))});
    }
    return out;
}

QCborValue ApplyResultToCbor(const TApplyResult &r)
{
    QCborArray msgs;
    for (const QString &s : r.Errors)
        msgs.append(s);
    QCborMap m;
    m.insert(QStringLiteral("errors"), r.ErrorCount);
    m.insert(QStringLiteral("messages"), msgs);
    return m;
}

TApplyResult CborToApplyResult(const QCborValue &c)
{
    const QCborMap m = c.toMap();
    const QCborValue n = m.value(QStringLiteral("errors")), msgs = m.value(QStringLiteral("messages"));
    if (!c.isMap() || !n.isInteger() || !msgs.isArray() || n.toInteger() < 0 || n.toInteger() > (1 << 30))
        bad(QStringLiteral("an apply result is not {errors, messages}"));
    TApplyResult r;
    r.ErrorCount = int(n.toInteger());
    for (const QCborValue &s : msgs.toArray()) {
        if (!s.isString())
            bad(QStringLiteral("an apply message is not a text"));
        r.Errors.append(s.toString());
    }
    return r;
}
