// The server provider's packets written straight into answer frames: each row goes from the SQLite statement into
// the CBOR bytes of the frame as it is read, with no Variant and no CBOR item in between (texts are copied as the
// UTF-8 SQLite holds). The bytes are those the packet of Open / GetNextPacket would encode to.
#include "appserver/server/Session.h"

#include <algorithm>
#include <climits>

namespace {

void writeCell(TCborWriter &w, const SqlCell &c)
{
    switch (c.kind) {
    case SqlCell::Null:
        w.Null();
        break;
    case SqlCell::Integer:
        w.Integer(c.i);
        break;
    case SqlCell::Boolean:
        w.Bool(c.i != 0);
        break;
    case SqlCell::Currency:
        w.Currency(c.i);
        break;
    case SqlCell::Double:
        w.Double(c.d);
        break;
    case SqlCell::DateTime:
        w.DateTime(c.d);
        break;
    case SqlCell::Utf8:
        w.Utf8(static_cast<const char *>(c.text), c.length);
        break;
    case SqlCell::Utf16:
        w.Text(QStringView(static_cast<const char16_t *>(c.text), c.length));
        break;
    case SqlCell::Latin1:
        w.Latin1(static_cast<const char *>(c.text), c.length);
        break;
    }
}

// Writes the fields of the projection of each row the cursor hands over.
class TRowWriter : public SqlRowSink {
public:
    TRowWriter(TPacketFrameWriter &out, const QList<int> &projection, bool all)
        : m_out(out), m_projection(projection), m_all(all)
    {}
    void Cells(const SqlCell *cells, qsizetype count) override
    {
        TCborWriter &w = m_out.BeginRow(m_all ? count : m_projection.size());
        if (m_all) {
            for (qsizetype i = 0; i < count; ++i) writeCell(w, cells[i]);
        } else {
            for (int i : m_projection) writeCell(w, cells[i]);
        }
    }
    void Values(const QList<Variant> &row) override
    {
        TCborWriter &w = m_out.BeginRow(m_all ? row.size() : m_projection.size());
        if (m_all) {
            for (const Variant &v : row) w.Value(v);
        } else {
            for (int i : m_projection) w.Value(row[i]);
        }
    }

private:
    TPacketFrameWriter &m_out;
    const QList<int> &m_projection;
    bool m_all;
};

}   // namespace

bool TServerProvider::writePacket(TPacketFrameWriter &out, int count, bool withFields)
{
    SqlSecretUnlock unlock(m_session.Db(), m_query.Secrets);
    QList<TPacketField> fields;
    if (withFields)
        for (int i : m_projection) fields.append(m_fields[i]);
    out.Fields(fields);
    if (!m_cursor) return true;
    if (count != 0) {
        // Rows are read in steps sized from the bytes a row took so far (half the room left each time), so the
        // packet stops near the frame's budget without reading (and losing) rows it cannot hold.
        TRowWriter rows(out, m_projection, m_projection.size() == m_fields.size());
        const qsizetype start = out.Size();
        qsizetype taken = 0;
        while ((count < 0 || taken < count) && !m_cursor->AtEnd() && !out.Full()) {
            qsizetype step = 1;
            if (out.Budget() <= 0) {
                step = count < 0 ? -1 : count;
            } else if (taken > 0) {
                const qsizetype perRow = std::max<qsizetype>(1, (out.Size() - start) / taken);
                step = std::max<qsizetype>(1, (out.Budget() - out.Size()) / perRow / 2);
            }
            if (count >= 0) step = std::min<qsizetype>(step, count - taken);
            const qsizetype got = m_cursor->FetchInto(int(std::min<qsizetype>(step, INT_MAX)), rows);
            taken += got;
            if (got == 0) break;
        }
    }
    if (!m_cursor->AtEnd()) return false;
    m_cursor.reset();   // ends the statement's read of the database
    return true;
}

bool TServerProvider::OpenInto(TPacketFrameWriter &out, int packetRecords, const QList<TProviderParam> &params,
                               const QStringList &packetFields)
{
    m_dropped = false;
    openCursor(params, packetFields);
    return writePacket(out, packetRecords, true);
}

bool TServerProvider::NextPacketInto(TPacketFrameWriter &out, int count)
{
    if (m_fields.isEmpty() && !m_cursor) throw Exception(QStringLiteral("Provider \"%1\" is not open").arg(m_name));
    if (m_dropped)
        throw Exception(
            QStringLiteral("Provider \"%1\" lost a packet that could not be sent: open it again").arg(m_name));
    return writePacket(out, count, false);
}

void TServerProvider::PacketDropped()
{
    m_dropped = true;
    m_cursor.reset();
}
