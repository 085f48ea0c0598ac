#include "Packets.h"

#include "CborVariant.h"
#include "NetErrors.h"

#include <QtCore/QCborArray>
#include <QtCore/QCborMap>

namespace {

[[noreturn]] void bad(const QString &what)
{
    throw EProtocolError(QStringLiteral("Malformed packet from the peer: %1").arg(what));
}

constexpr int kMaxFields = 4096;

QCborArray fieldsToCbor(const QList<TPacketField> &fields)
{
    QCborArray a;
    for (const TPacketField &f : fields)
        a.append(QCborArray{f.Name, int(f.DataType), f.Size, f.Precision, f.Required, f.ReadOnly,
                            int(f.ProviderFlags), f.Origin});
    return a;
}

qint64 intAt(const QCborArray &a, int i, qint64 lo, qint64 hi, const QString &what)
{
    const QCborValue v = a.at(i);
    if (!v.isInteger() || v.toInteger() < lo || v.toInteger() > hi)
        bad(what);
    return v.toInteger();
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
    for (const QCborValue &fv : a) {
        const QCborArray f = fv.toArray();
        if (!fv.isArray() || f.size() != 8)
            bad(QStringLiteral("a field is not an array of 8 elements"));
        if (!f.at(0).isString() || f.at(0).toString().isEmpty() || !f.at(7).isString())
            bad(QStringLiteral("a field name or origin is not a text"));
        if (!f.at(4).isBool() || !f.at(5).isBool())
            bad(QStringLiteral("a field's required or read-only flag is not a Boolean"));
        TPacketField pf;
        pf.Name = f.at(0).toString();
        const QString where = QStringLiteral("field \"%1\" has an attribute out of range").arg(pf.Name);
        pf.DataType = TFieldType(intAt(f, 1, 0, int(TFieldType::ftSingle), where));
        pf.Size = int(intAt(f, 2, 0, std::numeric_limits<int>::max(), where));
        pf.Precision = int(intAt(f, 3, 0, 1000, where));
        pf.Required = f.at(4).toBool();
        pf.ReadOnly = f.at(5).toBool();
        pf.ProviderFlags = uint8_t(intAt(f, 6, 0, 255, where));
        pf.Origin = f.at(7).toString();
        fields.append(pf);
    }
    return fields;
}

QCborArray valuesToCbor(const QList<Variant> &values)
{
    QCborArray a;
    for (const Variant &v : values)
        a.append(VariantToCbor(v));
    return a;
}

QList<Variant> valuesFromCbor(const QCborValue &c, const QString &what)
{
    if (!c.isArray())
        bad(QStringLiteral("%1 is not an array").arg(what));
    const QCborArray a = c.toArray();
    QList<Variant> out;
    out.reserve(a.size());
    for (const QCborValue &v : a)
        out.append(CborToVariant(v));
    return out;
}

} // namespace

QCborValue DataPacketToCbor(const TDataPacket &p)
{
    QCborArray rows;
    for (const QList<Variant> &row : p.Rows)
        rows.append(valuesToCbor(row));
    return QCborArray{fieldsToCbor(p.Fields), rows, p.AllFetched};
}

TDataPacket CborToDataPacket(const QCborValue &c)
{
    const QCborArray a = c.toArray();
    if (!c.isArray() || a.size() != 3 || !a.at(1).isArray() || !a.at(2).isBool())
        bad(QStringLiteral("a data packet is not [fields, rows, all fetched]"));
    TDataPacket p;
    p.Fields = fieldsFromCbor(a.at(0));
    p.AllFetched = a.at(2).toBool();
    const QCborArray ra = a.at(1).toArray();
    p.Rows.reserve(ra.size());
    for (const QCborValue &r : ra) {
        QList<Variant> row = valuesFromCbor(r, QStringLiteral("a row"));
        if (!p.Fields.isEmpty() && row.size() != p.Fields.size())
            bad(QStringLiteral("a row has %1 values for %2 fields").arg(row.size()).arg(p.Fields.size()));
        p.Rows.append(std::move(row));
    }
    return p;
}

QCborValue ChangePacketToCbor(const TChangePacket &p)
{
    QCborArray recs;
    for (const TChangeRecord &r : p.Records)
        recs.append(QCborArray{int(r.Change), valuesToCbor(r.OldValues), valuesToCbor(r.NewValues)});
    return QCborArray{fieldsToCbor(p.Fields), recs};
}

TChangePacket CborToChangePacket(const QCborValue &c)
{
    const QCborArray a = c.toArray();
    if (!c.isArray() || a.size() != 2 || !a.at(1).isArray())
        bad(QStringLiteral("a change packet is not [fields, records]"));
    TChangePacket p;
    p.Fields = fieldsFromCbor(a.at(0));
    const qsizetype n = p.Fields.size();
    for (const QCborValue &rv : a.at(1).toArray()) {
        const QCborArray r = rv.toArray();
        if (!rv.isArray() || r.size() != 3 || !r.at(0).isInteger())
            bad(QStringLiteral("a change record is not [change, old values, new values]"));
        const qint64 kind = r.at(0).toInteger();
        if (kind < TChangeRecord::Modified || kind > TChangeRecord::Deleted)
            bad(QStringLiteral("unknown change kind %1").arg(kind));
        TChangeRecord rec;
        rec.Change = TChangeRecord::Kind(kind);
        rec.OldValues = valuesFromCbor(r.at(1), QStringLiteral("a record's old values"));
        rec.NewValues = valuesFromCbor(r.at(2), QStringLiteral("a record's new values"));
        const bool oldOk = rec.Change == TChangeRecord::Inserted ? rec.OldValues.isEmpty() : rec.OldValues.size() == n;
        const bool newOk = rec.Change == TChangeRecord::Deleted ? rec.NewValues.isEmpty() : rec.NewValues.size() == n;
        if (!oldOk || !newOk)
            bad(QStringLiteral("a change record's values do not match its %1 fields").arg(n));
        p.Records.append(std::move(rec));
    }
    return p;
}

QCborValue ProviderParamsToCbor(const QList<TProviderParam> &params)
{
    QCborArray a;
    for (const TProviderParam &p : params)
        a.append(QCborArray{p.Name, VariantToCbor(p.Value)});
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
    QCborMap m;
    m.insert(QStringLiteral("errors"), r.ErrorCount);
    m.insert(QStringLiteral("messages"), QCborArray::fromStringList(r.Errors));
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
