/*
 * Reads, writes and merges the XML text that says, per detail dataset, whether rows may be
 * inserted, updated and deleted. SqlParseSubDetails is the strict reader, and SqlSubDetailKinds a
 * tolerant one that turns a single dataset's entry into guard right bits. SqlCombineSubDetails
 * merges several texts through the strict reader and SqlFormatSubDetails, and the SQL aggregate
 * collects a group's texts row by row and hands them to it. Datasets are matched by position
 * alone; the names of their elements are not looked at.
 */
#include "appserver/db/SubDetailRights.h"

#include "appserver/db/Database.h"

#include <QtCore/QHash>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <sqlite3.h>

// On failure out is left empty, never half filled, and the reason goes to error if one is given.
// Names are case-sensitive, and of a repeated element the last one counts.
bool SqlParseSubDetails(const QString &xml, QList<SqlSubDetailRight> &out, QString *error)
{
    out.clear();
    QXmlStreamReader r(xml);
    auto fail = [&](const QString &why) {
        if (error) *error = why;
        out.clear();
        return false;
    };
    if (!r.readNextStartElement()) return fail(r.hasError() ? r.errorString() : QStringLiteral("no document element"));
    if (r.name() != QLatin1String("Root"))
        return fail(QStringLiteral("the document element is \"%1\", not \"Root\"").arg(r.name().toString()));
    while (r.readNextStartElement()) {
        SqlSubDetailRight e;
        while (r.readNextStartElement()) {
            const QString name = r.name().toString();
            const QString text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
            // After a read error the text may be incomplete, so it is not judged; the reader's own
            // message is reported at the end.
            if (r.hasError()) break;
            if (text != QLatin1String("0") && text != QLatin1String("1"))
                return fail(QStringLiteral("\"%1\" of dataset %2 is \"%3\", not 1 or 0")
                                .arg(name)
                                .arg(out.size() + 1)
                                .arg(text));
            const bool on = text == QLatin1String("1");
            if (name == QLatin1String("Insert"))
                e.Insert = on;
            else if (name == QLatin1String("Update"))
                e.Update = on;
            else if (name == QLatin1String("Delete"))
                e.Delete = on;
            else
                return fail(QStringLiteral("unknown element \"%1\" in dataset %2").arg(name).arg(out.size() + 1));
        }
        if (r.hasError()) break;
        out.append(e);
    }
    // Reads on past the end of Root, so that malformed content after it is also reported.
    if (!r.hasError()) {
        while (!r.atEnd()) r.readNext();
    }
    if (r.hasError()) return fail(r.errorString());
    return true;
}

// dsIndex counts details from 1, so 2 reads the second entry; 0 and below is no detail and gets
// all rights.
int SqlSubDetailKinds(const QString &combined, int dsIndex)
{
    const int all = SqlGuardPolicy::InsertRight | SqlGuardPolicy::EditRight | SqlGuardPolicy::DeleteRight;
    if (dsIndex <= 0 || combined.trimmed().isEmpty()) return all;
    // Read as the screens read it: any document element, one child per detail dataset, each allowing what its
    // Insert, Update and Delete children hold as "1"; a text with no element allows everything.
    QList<SqlSubDetailRight> rights;
    QXmlStreamReader r(combined);
    bool any = false;
    if (r.readNextStartElement()) {
        any = true;
        while (r.readNextStartElement()) {
            SqlSubDetailRight e;
            while (r.readNextStartElement()) {
                const QString name = r.name().toString();
                // Any value other than "1" simply counts as off here, where SqlParseSubDetails
                // would reject the text.
                const bool on = r.readElementText(QXmlStreamReader::SkipChildElements).trimmed() == QLatin1String("1");
                if (name == QLatin1String("Insert"))
                    e.Insert = on;
                else if (name == QLatin1String("Update"))
                    e.Update = on;
                else if (name == QLatin1String("Delete"))
                    e.Delete = on;
            }
            rights.append(e);
        }
    }
    // Must come before the error check: a text without an element also leaves the reader in error,
    // and would otherwise allow nothing.
    if (!any) return all;
    if (r.hasError()) return 0;   // rights that are no XML allow nothing
    if (dsIndex > rights.size()) return 0;
    const SqlSubDetailRight &e = rights[dsIndex - 1];
    // Insert brings the edit right with it: an entry with Insert 1, Update 0 and Delete 0 gives
    // InsertRight and EditRight.
    return (e.Insert ? SqlGuardPolicy::InsertRight | SqlGuardPolicy::EditRight : 0) |
        (e.Update ? SqlGuardPolicy::EditRight : 0) | (e.Delete ? SqlGuardPolicy::DeleteRight : 0);
}

// An empty list gives an empty text, not a bare Root element. SqlSubDetailKinds tells the two
// apart: the first allows everything, the second nothing for any detail.
QString SqlFormatSubDetails(const QList<SqlSubDetailRight> &rights)
{
    if (rights.isEmpty()) return QString();
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(QStringLiteral("Root"));
    for (const SqlSubDetailRight &e : rights) {
        w.writeStartElement(QStringLiteral("dsIndex"));
        w.writeTextElement(QStringLiteral("Insert"), e.Insert ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("Update"), e.Update ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("Delete"), e.Delete ? QStringLiteral("1") : QStringLiteral("0"));
        w.writeEndElement();
    }
    w.writeEndElement();
    return out;
}

// A right is granted at a position if any text grants it there: Insert, Update, Delete of 1,0,0
// and 0,0,1 combine to 1,0,1. One blank text makes the whole result empty, as it already allows
// everything.
QString SqlCombineSubDetails(const QStringList &texts)
{
    if (texts.isEmpty()) return QString();
    bool same = true;
    for (const QString &t : texts) {
        if (t.trimmed().isEmpty()) return QString();
        // No early exit on a difference, because a later blank text must still decide the result.
        same = same && t == texts.first();
    }
    if (same) return texts.first();
    // The rights view combines the same few texts for screen after screen: a combination is worked out once per
    // thread and kept (a handful of distinct ones; the keeping starts afresh past 256).
    thread_local QHash<QString, QString> combined;
    // U+001F may not occur in XML 1.0, so different lists of well-formed texts cannot join to the
    // same key.
    const QString key = texts.join(QChar(0x1f));
    if (const auto it = combined.constFind(key); it != combined.cend()) return it.value();
    QList<SqlSubDetailRight> all;
    for (const QString &t : texts) {
        QList<SqlSubDetailRight> one;
        SqlParseSubDetails(t, one);
        for (qsizetype i = 0; i < one.size(); ++i) {
            // Texts may list different numbers of datasets; the result grows to the longest.
            if (i >= all.size()) all.append(SqlSubDetailRight{});
            all[i].Insert = all[i].Insert || one[i].Insert;
            all[i].Update = all[i].Update || one[i].Update;
            all[i].Delete = all[i].Delete || one[i].Delete;
        }
    }
    const QString out = SqlFormatSubDetails(all);
    if (combined.size() >= 256) combined.clear();
    combined.insert(key, out);
    return out;
}

namespace {

// Lives in memory that SQLite zeroes but does not construct, so it holds a pointer that starts
// null, not the list itself.
struct Texts {
    QStringList *list;
};

void stepAny(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *agg = static_cast<Texts *>(sqlite3_aggregate_context(ctx, sizeof(Texts)));
    if (!agg) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    if (!agg->list) agg->list = new QStringList;
    // The text is fetched before its byte count, since the conversion to UTF-8 can change the
    // length.
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    agg->list->append(QString::fromUtf8(text, sqlite3_value_bytes(argv[0])));
}

void finalAny(sqlite3_context *ctx)
{
    // Size 0 allocates nothing, so a group without rows yields null here and the result stays
    // NULL, as it does when every value was NULL.
    auto *agg = static_cast<Texts *>(sqlite3_aggregate_context(ctx, 0));
    sqlite3_result_null(ctx);
    if (!agg || !agg->list) return;
    const QString out = SqlCombineSubDetails(*agg->list);
    // SQLite releases the context's memory by itself, but not the list it points to.
    delete agg->list;
    agg->list = nullptr;
    if (out.isEmpty()) return;
    const QByteArray bytes = out.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which go away when this function returns.
    sqlite3_result_text(ctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

}   // namespace

void RegisterSubDetailAggregate(Database &db)
{
    if (sqlite3_create_function_v2(db.Handle(), "corvan_subdetails_any", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   nullptr, stepAny, finalAny, nullptr) != SQLITE_OK)
        throw ESqlError(QString::fromUtf8(sqlite3_errmsg(db.Handle())));
}
