/*
 * Turns field lists, data packets and change packets into nested variant arrays and reads them
 * back. The writers nest the field list as the first element of both packet kinds; the readers
 * walk the same positions, checking shape and element count before they index. A wrong shape ends
 * in bad, which throws EConvertError, so a half-read packet never reaches the caller. Positions
 * carry the meaning, so a change of layout has to be made in a writer and its reader together.
 */
#include "platform/data/DataPacket.h"

#include "platform/rtl/SysUtils.h"

namespace {

// Being noreturn, it lets a check stand alone with no return after it. bad("field type", "99")
// reads "Invalid field type: 99"; without a detail the colon is left out.
[[noreturn]] void bad(const char *what, const QString &detail = QString())
{
    throw EConvertError(
        QStringLiteral("Invalid %1%2")
            .arg(QString::fromLatin1(what), detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
}

// Position i counts from the array's own low bound: with low bound 1, i = 0 reads a[1]. The range
// is not checked here, so callers compare Count first.
const Variant &at(const Variant &a, int i)
{
    return a[a.LowBound() + i];
}

QList<Variant> listOf(const Variant &v, const char *what)
{
    if (!v.IsArray()) bad(what, QStringLiteral("not an array"));
    QList<Variant> r;
    r.reserve(v.Count());
    for (int i = 0; i < v.Count(); ++i) r.append(at(v, i));
    return r;
}

}   // namespace

Variant PacketFieldsToVariant(const QList<TPacketField> &fields)
{
    TVariantArray a;
    a.reserve(fields.size());
    for (const TPacketField &f : fields)
        a.append(Variant(TVariantArray{Variant(f.Name), Variant(int(f.DataType)), Variant(f.Size), Variant(f.Precision),
                                       Variant(f.Required), Variant(f.ReadOnly), Variant(int(f.ProviderFlags)),
                                       Variant(f.Origin)}));
    return Variant(a);
}

QList<TPacketField> PacketFieldsFromVariant(const Variant &v)
{
    QList<TPacketField> r;
    const QList<Variant> items = listOf(v, "field list");
    for (int i = 0; i < items.size(); ++i) {
        const Variant &f = items[i];
        // The count is checked before the eight positions are read. Messages number the entries
        // from 1.
        if (!f.IsArray() || f.Count() != 8) bad("field description", QStringLiteral("entry %1").arg(i + 1));
        TPacketField pf;
        try {
            pf.Name = at(f, 0).ToString();
            const int type = at(f, 1).ToInt();
            // Checked before the cast, so no number outside the enum becomes a TFieldType.
            // ftSingle is the last type; one added after it is refused until this bound moves.
            if (type < 0 || type > int(TFieldType::ftSingle)) bad("field type", QString::number(type));
            pf.DataType = TFieldType(type);
            pf.Size = at(f, 2).ToInt();
            pf.Precision = at(f, 3).ToInt();
            pf.Required = at(f, 4).ToBool();
            pf.ReadOnly = at(f, 5).ToBool();
            pf.ProviderFlags = uint8_t(at(f, 6).ToInt());
            pf.Origin = at(f, 7).ToString();
        } catch (const EVariantError &e) {
            bad("field description", QStringLiteral("entry %1: %2").arg(i + 1).arg(e.Message()));
        }
        if (pf.Name.isEmpty()) bad("field description", QStringLiteral("entry %1 has no name").arg(i + 1));
        r.append(pf);
    }
    return r;
}

Variant DataPacketToVariant(const TDataPacket &p)
{
    TVariantArray rows;
    rows.reserve(p.Rows.size());
    for (const QList<Variant> &row : p.Rows) rows.append(Variant(TVariantArray(row)));
    return Variant(TVariantArray{PacketFieldsToVariant(p.Fields), Variant(rows), Variant(p.AllFetched)});
}

TDataPacket DataPacketFromVariant(const Variant &v)
{
    if (!v.IsArray() || v.Count() != 3) bad("data packet", QStringLiteral("three elements expected"));
    TDataPacket p;
    p.Fields = PacketFieldsFromVariant(at(v, 0));
    // Row lengths are not compared with the field list, because a later packet may come without
    // one.
    for (const Variant &row : listOf(at(v, 1), "data packet rows")) p.Rows.append(listOf(row, "data packet row"));
    p.AllFetched = at(v, 2).ToBool();
    return p;
}

Variant ChangePacketToVariant(const TChangePacket &p)
{
    TVariantArray recs;
    recs.reserve(p.Records.size());
    for (const TChangeRecord &r : p.Records)
        recs.append(Variant(TVariantArray{Variant(int(r.Change)), Variant(TVariantArray(r.OldValues)),
                                          Variant(TVariantArray(r.NewValues))}));
    return Variant(TVariantArray{PacketFieldsToVariant(p.Fields), Variant(recs)});
}

TChangePacket ChangePacketFromVariant(const Variant &v)
{
    if (!v.IsArray() || v.Count() != 2) bad("change packet", QStringLiteral("two elements expected"));
    TChangePacket p;
    p.Fields = PacketFieldsFromVariant(at(v, 0));
    const QList<Variant> recs = listOf(at(v, 1), "change packet records");
    for (int i = 0; i < recs.size(); ++i) {
        const Variant &r = recs[i];
        if (!r.IsArray() || r.Count() != 3) bad("change record", QStringLiteral("record %1").arg(i + 1));
        TChangeRecord c;
        // Stays -1 when the conversion fails, so an unreadable kind and an unknown number end in
        // the same error.
        int kind = -1;
        try {
            kind = at(r, 0).ToInt();
        } catch (const EVariantError &) {}
        if (kind < 0 || kind > 2) bad("change record", QStringLiteral("record %1 has an unknown kind").arg(i + 1));
        c.Change = TChangeRecord::Kind(kind);
        c.OldValues = listOf(at(r, 1), "old values");
        c.NewValues = listOf(at(r, 2), "new values");
        // A modified record needs both lists, an inserted one only the new values, a deleted one
        // only the old. With five fields, a deletion with five old values and an empty new list
        // passes.
        const bool needOld = c.Change != TChangeRecord::Inserted, needNew = c.Change != TChangeRecord::Deleted;
        if ((needOld && c.OldValues.size() != p.Fields.size()) || (needNew && c.NewValues.size() != p.Fields.size()))
            bad("change record", QStringLiteral("record %1 does not hold one value per field").arg(i + 1));
        p.Records.append(c);
    }
    return p;
}
