/*
 * Loads the demo data of the server core and of the packages into a database and finds the folders
 * the packages are read from. The load runs in stages across the packages: scripts and field
 * descriptions, final scripts, posted documents with their follow-up scripts, then closing
 * scripts. Meanwhile temporary triggers report the catalogue ids being inserted to a shared record
 * of claims, which refuses an id that is taken or outside its owner's ranges. The record's current
 * owner therefore has to be switched before a package's scripts or postings run. Faults surface as
 * ESqlError, in most places with the file and entry at fault.
 */
#include "appserver/db/PackageData.h"

#include "appserver/db/Database.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <cmath>
#include <map>
#include <sqlite3.h>

#ifndef CORVAN_PACKAGE_SERVER_DIRS
#define CORVAN_PACKAGE_SERVER_DIRS ""
#endif

namespace {

// The description columns an entry may set, in the table's order (FieldName and SQL_ID are the key).
const char *const kDescriptionColumns[] = {
    "Caption",       "FieldType",    "Required",        "Updatable",      "Visible",      "Filterable",  "ReadOnly",
    "CopyField",     "CaptionML",    "DisplayFormat",   "Origin",         "FieldIndex",   "FieldFilter", "DefaultValue",
    "OptionCaption", "SelectorDesc", "OptionCaptionML", "FlowFieldDescr", "DefaultColumn"};
constexpr int kColumnCount = int(std::size(kDescriptionColumns));

// Gives the column's index in kDescriptionColumns, which is also its index in TFieldRow::Values
// and its place in the INSERT. Case is ignored, so "caption" in fields.json sets Caption; -1 for
// an unknown name, which expandQuery turns into an error.
int descriptionColumn(const QString &name)
{
    for (int i = 0; i < kColumnCount; ++i)
        if (name.compare(QLatin1String(kDescriptionColumns[i]), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// One row of S_FieldList in the making. expandQuery fills it with defaults, lets the overrides
// replace single values and then binds Values in the order of kDescriptionColumns.
struct TFieldRow {
    QString FieldName;
    Variant Values[kColumnCount];   // empty: NULL
    // The name must be one of kDescriptionColumns: the index is used without a check, and an
    // unknown name would give -1.
    Variant &operator[](const char *column) { return Values[descriptionColumn(QLatin1String(column))]; }
};

QString readText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw ESqlError(QStringLiteral("Cannot read %1: %2").arg(file, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

// A column's default as the text a client puts into a new record: quotes removed, NULL as none.
Variant defaultOf(const Variant &dflt)
{
    // Works on the default as it is written in the table's definition: 'O''Brien' becomes O'Brien,
    // and 0 stays the text 0. The two characters asked for below keep a lone quote from being
    // taken for an opening and a closing one.
    if (dflt.IsNull() || dflt.IsEmpty()) return Variant::Null();
    QString t = dflt.ToString().trimmed();
    if (t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return Variant::Null();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\'')))
        t = t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    else if (t.size() >= 2 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        return Variant::Null();   // an expression is the database's to work out
    return Variant(t);
}

Variant overrideValue(const QJsonValue &v, const QString &where)
{
    // Texts rather than numbers come out of here, in line with the defaults expandQuery sets: true
    // becomes "1", 3.0 becomes "3" and 2.5 stays "2.5". Arrays and objects fall to the error.
    switch (v.type()) {
    case QJsonValue::Null:
        return Variant::Null();
    case QJsonValue::Bool:
        return Variant(QString(v.toBool() ? QStringLiteral("1") : QStringLiteral("0")));
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return Variant(d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d));
    }
    case QJsonValue::String:
        return Variant(v.toString());
    default:
        throw ESqlError(QStringLiteral("%1: a value is a text, a number, true, false or null").arg(where));
    }
}

void expandQuery(Database &db, const QString &file, const QString &key, const QJsonValue &entry)
{
    // Describes one query's fields in three steps: a row for each column of the base table that is
    // not omitted, then the overrides of "fields", then the inserts. The query's S_QueryList row
    // and its table must exist by now, which is why LoadPackageServerData runs the scripts before
    // it reads fields.json.
    const QString where = QStringLiteral("%1: query %2").arg(file, key);
    bool ok = false;
    const qint64 sqlId = key.toLongLong(&ok);
    if (!ok) throw ESqlError(QStringLiteral("%1: a query is named by its number (S_QueryList.Id)").arg(where));
    if (!entry.isObject()) throw ESqlError(QStringLiteral("%1: the description of a query is an object").arg(where));
    const QJsonObject q = entry.toObject();
    // Refuses a misspelt key here; otherwise something like "omits" would be passed over and the
    // columns would be described after all.
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it.key() != QLatin1String("table") && it.key() != QLatin1String("omit") &&
            it.key() != QLatin1String("fields"))
            throw ESqlError(QStringLiteral("%1: unknown entry \"%2\" (table, omit, fields)").arg(where, it.key()));

    const SqlResult query =
        db.Query(QStringLiteral("SELECT BaseTable FROM S_QueryList WHERE Id = ?"), {Variant(sqlId)});
    if (query.rows.isEmpty()) throw ESqlError(QStringLiteral("%1: no such query in S_QueryList").arg(where));
    // BaseTable is the fallback: a "table" in the entry takes precedence, for instance when the
    // query has no base table of its own.
    QString table = query.rows[0][0].ToString();
    if (q.contains(QLatin1String("table"))) {
        if (!q.value(QLatin1String("table")).isString())
            throw ESqlError(QStringLiteral("%1: \"table\" is a table's name").arg(where));
        table = q.value(QLatin1String("table")).toString();
    }
    if (table.isEmpty())
        throw ESqlError(QStringLiteral("%1: the query has no BaseTable and the entry names no table").arg(where));
    // The name is bound as a parameter below, but it also forms the first half of Origin,
    // "table.column". A name with a schema such as main.Items is refused here because of its dot.
    for (const QChar c : table)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            throw ESqlError(QStringLiteral("%1: \"%2\" is not a table's name").arg(where, table));
    const SqlResult cols = db.Query(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {Variant(table)});
    if (cols.rows.isEmpty()) throw ESqlError(QStringLiteral("%1: no table %2").arg(where, table));
    // pk is 0 for a column outside the primary key and otherwise its position in the key, counted
    // from 1. A key over two columns therefore gives a pkCount of 2.
    int pkCount = 0;
    for (const QList<Variant> &c : cols.rows) pkCount += c[4].ToInt() > 0 ? 1 : 0;

    QStringList omit;
    const QJsonValue omitValue = q.value(QLatin1String("omit"));
    if (!omitValue.isUndefined()) {
        if (!omitValue.isArray()) throw ESqlError(QStringLiteral("%1: \"omit\" is a list of column names").arg(where));
        for (const QJsonValue &o : omitValue.toArray()) {
            const QString name = o.toString();
            const bool known = std::any_of(cols.rows.begin(), cols.rows.end(), [&](const QList<Variant> &c) {
                return c[0].ToString().compare(name, Qt::CaseInsensitive) == 0;
            });
            // toString() gives an empty text for a value that is no string, hence the separate
            // type check. The message shows the value as JSON in a one-element array, [5] for
            // instance, so that numbers and objects can be printed too.
            if (!o.isString() || !known)
                throw ESqlError(QStringLiteral("%1: \"omit\" names %2, which is no column of %3")
                                    .arg(where,
                                         QString::fromUtf8(QJsonDocument(QJsonArray{o}).toJson(QJsonDocument::Compact)),
                                         table));
            // Kept in lower case because both later lookups, by column and by override, compare
            // the lowered name.
            omit << name.toLower();
        }
    }

    QList<TFieldRow> rows;
    for (const QList<Variant> &c : cols.rows) {
        const QString name = c[0].ToString();
        if (omit.contains(name.toLower())) continue;
        const QString type = c[1].ToString().toUpper();
        const bool notNull = c[2].ToInt() != 0;
        const Variant dflt = defaultOf(c[3]);
        // Looks at the raw default and not at dflt: an expression or an explicit NULL leaves dflt
        // Null, yet the database still has a value to fill in, so the column must not count as
        // required.
        const bool hasDefault = !(c[3].IsNull() || c[3].IsEmpty());
        const bool key = c[4].ToInt() > 0;
        // In SQLite a single INTEGER primary key column is the row's own number, which the
        // database assigns when none is given. Such a field is therefore neither required nor
        // updatable. With two key columns this is false for both, and they have to be entered.
        const bool rowId = key && pkCount == 1 && type == QLatin1String("INTEGER");
        TFieldRow r;
        r.FieldName = name;
        r["Caption"] = Variant(name);
        r["FieldType"] = Variant(QStringLiteral("0"));
        // A NOT NULL column without default gives 1, the same column with DEFAULT 0 gives 0. Key
        // columns count as NOT NULL even where the table does not say so.
        r["Required"] = Variant(QString((notNull || key) && !hasDefault && !rowId ? "1" : "0"));
        r["Updatable"] = Variant(QString(rowId ? "0" : "1"));
        r["Visible"] = Variant(QStringLiteral("1"));
        r["Filterable"] = Variant(QStringLiteral("1"));
        r["ReadOnly"] = Variant(QString(rowId ? "1" : "0"));
        r["CopyField"] = Variant(QString(key ? "0" : "1"));
        if (type == QLatin1String("DATETIME_TEXT")) r["DisplayFormat"] = Variant(QStringLiteral("dd.mm.yyyy"));
        r["Origin"] = Variant(table + QLatin1Char('.') + name);
        // Taken before the append, so numbering starts at 0 and leaves no gap for omitted columns:
        // of A, B and C with B omitted, A gets 0 and C gets 1.
        r["FieldIndex"] = Variant(qint64(rows.size()));
        r["DefaultValue"] = dflt;
        r["DefaultColumn"] = Variant(QStringLiteral("1"));
        rows.append(r);
    }

    const QJsonValue fieldsValue = q.value(QLatin1String("fields"));
    if (!fieldsValue.isUndefined() && !fieldsValue.isObject())
        throw ESqlError(QStringLiteral("%1: \"fields\" maps field names to their overrides").arg(where));
    // An absent "fields" gives an empty object here, and the loop does nothing.
    const QJsonObject fields = fieldsValue.toObject();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const QString fwhere = QStringLiteral("%1, field %2").arg(where, it.key());
        if (it.key().isEmpty()) throw ESqlError(QStringLiteral("%1: a field needs a name").arg(fwhere));
        if (!it.value().isObject())
            throw ESqlError(QStringLiteral("%1: the overrides of a field are an object").arg(fwhere));
        auto row = std::find_if(rows.begin(), rows.end(), [&](const TFieldRow &r) {
            return r.FieldName.compare(it.key(), Qt::CaseInsensitive) == 0;
        });
        if (row == rows.end()) {
            // Without this check an override for an omitted column would bring the field back, as
            // one without a table column.
            if (omit.contains(it.key().toLower()))
                throw ESqlError(QStringLiteral("%1: the field is omitted").arg(fwhere));
            // A field the table does not have, such as one the query computes. It starts read-only
            // and not updatable, and Origin stays NULL because no column stands behind it. Its
            // index follows the last row so far.
            TFieldRow r;
            r.FieldName = it.key();
            r["Caption"] = Variant(it.key());
            r["FieldType"] = Variant(QStringLiteral("0"));
            r["Required"] = Variant(QStringLiteral("0"));
            r["Updatable"] = Variant(QStringLiteral("0"));
            r["Visible"] = Variant(QStringLiteral("1"));
            r["Filterable"] = Variant(QStringLiteral("1"));
            r["ReadOnly"] = Variant(QStringLiteral("1"));
            r["CopyField"] = Variant(QStringLiteral("0"));
            r["FieldIndex"] = Variant(qint64(rows.size()));
            r["DefaultColumn"] = Variant(QStringLiteral("1"));
            rows.append(r);
            // The append may move the list's storage, so the iterator from the search is no longer
            // valid and has to be taken anew.
            row = rows.end() - 1;
        }
        const QJsonObject o = it.value().toObject();
        for (auto v = o.begin(); v != o.end(); ++v) {
            const int col = descriptionColumn(v.key());
            if (col < 0) throw ESqlError(QStringLiteral("%1: \"%2\" is no description column").arg(fwhere, v.key()));
            Variant value = overrideValue(v.value(), fwhere);
            // FieldIndex is checked more strictly than the other columns and stored as a number,
            // like the indexes counted above. The JSON value itself must be a number: "3" in
            // quotes is refused by isDouble(), 3.5 by toInt() and null by isNumber staying false.
            // Two fields may still be given the same index; nothing compares them.
            if (col == descriptionColumn(QStringLiteral("FieldIndex"))) {
                bool isNumber = false;
                const int index = value.IsNull() ? -1 : value.ToString().toInt(&isNumber);
                isNumber = isNumber && v.value().isDouble();
                if (!isNumber || index < 0)
                    throw ESqlError(QStringLiteral("%1: FieldIndex is a number of 0 or more").arg(fwhere));
                value = Variant(qint64(index));
            }
            row->Values[col] = value;
        }
    }

    // SQL_ID and FieldName come first, then the description columns. With 19 of these the
    // statement has 21 placeholders, and the parameters below must be appended in the same order.
    QString sql = QStringLiteral("INSERT INTO S_FieldList (SQL_ID, FieldName");
    for (const char *c : kDescriptionColumns) sql += QStringLiteral(", ") + QLatin1String(c);
    sql += QStringLiteral(") VALUES (?, ?") + QStringLiteral(", ?").repeated(kColumnCount) + QLatin1Char(')');
    for (const TFieldRow &r : rows) {
        SqlParams p{Variant(sqlId), Variant(r.FieldName)};
        for (int i = 0; i < kColumnCount; ++i) {
            p.positional.append(r.Values[i]);
        }
        try {
            db.Query(sql, p);
        } catch (const ESqlError &e) {
            throw ESqlError(QStringLiteral("%1, field %2: %3").arg(where, r.FieldName, QString::fromUtf8(e.what())));
        }
    }
}

// The folders set by SetPackageServerDirs, shared by the whole process. An empty list means that
// nothing is set, a list holding one empty string that there are to be no packages.
struct TDirsSetting {
    QMutex lock;
    QStringList dirs;
};

TDirsSetting &dirsSetting()
{
    // Created at the first call, so the setting can be used before main() as well, whatever the
    // order in which other statics are built.
    static TDirsSetting s;
    return s;
}

// Keeps the order of the folders it lets through; that order is the one in which packages load
// when the result is handed to LoadDemoData.
QStringList existing(const QStringList &dirs)
{
    QStringList out;
    for (const QString &d : dirs)
        if (!d.isEmpty() && QFileInfo(d).isDir()) out << d;
    return out;
}

// ---- Id ranges ------------------------------------------------------------------------------------------------

struct TIdKind {
    // A kind is known elsewhere by its index in kIdKinds: TOwner::ranges, TClaims::taken and the
    // number written into the triggers use the same one. Adding a kind also means adding its key
    // to the message in readOwner.
    const char *key;     // in ids.json
    const char *table;   // whose Id it is
};
const TIdKind kIdKinds[] = {{"FormID", "S_FormList"}, {"QueryId", "S_QueryList"}, {"MenuId", "S_TreeView"}};
constexpr int kIdKindCount = int(std::size(kIdKinds));

using TRanges = QList<std::pair<qint64, qint64>>;

// Whoever's rows are being loaded. Without a declaration the ids may lie anywhere or be missing,
// and only collisions are refused. With one, a kind that has no ranges allows no ids at all.
struct TOwner {
    QString name;            // "package Lexicor", "the server core", or a folder without a declaration
    bool declared = false;   // whether the ranges hold
    TRanges ranges[kIdKindCount];
};

QString rangesText(const TRanges &r)
{
    // For messages: the ranges 1 to 9 and 20 to 29 read "1-9, 20-29".
    QStringList out;
    for (const auto &[lo, hi] : r) out << QStringLiteral("%1-%2").arg(lo).arg(hi);
    return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
}

// The declaration that holds for a folder: its own ids.json, else that of the package's server folder two levels
// up (a part's folder <package>/<part>/server).
TOwner readOwner(const QString &folder)
{
    // For a part's folder P/sales/server the fallback is P/sales/server/../../server, which is
    // P/server. If neither place has an ids.json, the owner stays undeclared and its name is the
    // folder.
    const QDir dir(folder);
    QString file = dir.filePath(QStringLiteral("ids.json"));
    if (!QFileInfo::exists(file))
        file = QDir(dir.filePath(QStringLiteral("../../server"))).filePath(QStringLiteral("ids.json"));
    TOwner owner;
    if (!QFileInfo::exists(file)) {
        owner.name = QStringLiteral("the package folder %1").arg(folder);
        return owner;
    }
    file = QFileInfo(file).canonicalFilePath();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(file).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ESqlError(QStringLiteral("%1: %2 at character %3").arg(file, error.errorString()).arg(error.offset));
    // A document that is no object yields an empty one, so the test for the package name below
    // covers this case along with isObject().
    const QJsonObject o = doc.object();
    const QString package = o.value(QLatin1String("package")).toString();
    if (!doc.isObject() || package.isEmpty())
        throw ESqlError(QStringLiteral("%1: the declaration names its package (\"package\": \"Name\")").arg(file));
    owner.name = QStringLiteral("package %1").arg(package);
    owner.declared = true;
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() == QLatin1String("package")) continue;
        int k = 0;
        while (k < kIdKindCount && it.key() != QLatin1String(kIdKinds[k].key)) ++k;
        if (k == kIdKindCount)
            throw ESqlError(
                QStringLiteral("%1: unknown entry \"%2\" (package, FormID, QueryId, MenuId)").arg(file, it.key()));
        for (const QJsonValue &r : it.value().toArray()) {
            const QJsonArray pair = r.toArray();
            // The default of -1 stands in for a missing or non-numeric end and fails the test
            // below. [100, 199] passes, [199, 100] fails on hi < lo, and [0, 5] fails because ids
            // start at 1.
            const qint64 lo = qint64(pair.at(0).toDouble(-1)), hi = qint64(pair.at(1).toDouble(-1));
            if (pair.size() != 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble() || lo < 1 || hi < lo)
                throw ESqlError(
                    QStringLiteral("%1: %2 is a list of ranges [first, last] of ids of 1 or more").arg(file, it.key()));
            owner.ranges[k].append({lo, hi});
        }
        // Can stand after the loop because toArray() of another type is empty: nothing has been
        // added to the ranges when this raises.
        if (!it.value().isArray())
            throw ESqlError(QStringLiteral("%1: %2 is a list of ranges [first, last]").arg(file, it.key()));
    }
    return owner;
}

// What the loader knows while the scripts run: whose rows are being written, and which ids are taken by whom.
struct TClaims {
    // Not owned, and followed by claimId without a null check: it has to point to a living TOwner
    // before the first catalogue row is inserted.
    const TOwner *current = nullptr;
    // For each kind, the id and the name of the owner that inserted it. Claims are not given back,
    // so a script that deletes a row and inserts its id again is refused.
    std::map<qint64, QString> taken[kIdKindCount];
};

// claim_catalogue_id(kind, id), called by the temporary triggers before a catalogue row is inserted.
void claimId(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Runs inside the INSERT. A fault is returned as an SQL error, which makes the statement fail
    // before the row is written; otherwise the result is NULL and the id is noted.
    auto *claims = static_cast<TClaims *>(sqlite3_user_data(ctx));
    const int k = sqlite3_value_int(argv[0]);
    const TOwner &owner = *claims->current;
    const QString table = QLatin1String(kIdKinds[k].table);
    QString fault;
    // A row without an id: NULL, or -1, which SQLite shows a BEFORE trigger for an id it is still to number.
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL || sqlite3_value_int64(argv[1]) == -1) {
        if (owner.declared)
            fault = QStringLiteral("a row of %1 of %2 names no Id (a package gives every catalogue row its id)")
                        .arg(table, owner.name);
    } else {
        // A collision is looked for first and does not ask who holds the id, so a package
        // inserting the same id twice is refused as well. With the range 100 to 199, a free 150 is
        // claimed and a free 250 is refused as outside. An undeclared owner skips the range test
        // but still claims the id.
        const qint64 id = sqlite3_value_int64(argv[1]);
        const auto it = claims->taken[k].find(id);
        const bool inRange = std::any_of(owner.ranges[k].begin(), owner.ranges[k].end(),
                                         [id](const auto &r) { return id >= r.first && id <= r.second; });
        if (it != claims->taken[k].end())
            fault = QStringLiteral("%1 row %2 of %3 collides with the row of %4")
                        .arg(table)
                        .arg(id)
                        .arg(owner.name, it->second);
        else if (owner.declared && !inRange)
            fault = QStringLiteral("%1 row %2 of %3 lies outside its %4 ranges (%5)")
                        .arg(table)
                        .arg(id)
                        .arg(owner.name, QLatin1String(kIdKinds[k].key), rangesText(owner.ranges[k]));
        else
            claims->taken[k][id] = owner.name;
    }
    if (fault.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    // SQLite copies the message, so the bytes need to last only until the call returns.
    const QByteArray utf8 = fault.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

// The triggers and the function live while the demo data loads.
class TClaimWatch {
public:
    // SQLite is given the bare address of claims, so the record must outlive this object.
    TClaimWatch(Database &db, TClaims &claims) : m_db(db)
    {
        if (sqlite3_create_function_v2(db.Handle(), "corvan_claim_catalogue_id", 2, SQLITE_UTF8, &claims, claimId,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            throw ESqlError(QStringLiteral("Cannot watch the ids of the catalogue rows"));
        // The kind's index is written into the trigger as a literal: for k = 1 the trigger on
        // S_QueryList calls corvan_claim_catalogue_id(1, NEW.Id). Being temporary, the triggers
        // belong to this connection and are not stored in the database file.
        for (int k = 0; k < kIdKindCount; ++k)
            db.ExecScript(QStringLiteral("CREATE TEMP TRIGGER corvan_claim_%1 BEFORE INSERT ON main.%1 BEGIN "
                                         "SELECT corvan_claim_catalogue_id(%2, NEW.Id); END")
                              .arg(QLatin1String(kIdKinds[k].table))
                              .arg(k));
    }
    ~TClaimWatch()
    {
        // The triggers go before the function they call; in the other order an insert in between
        // would fail on an unknown function. An exception must not leave a destructor, least of
        // all while another one is already under way, so it ends here.
        try {
            for (const TIdKind &k : kIdKinds)
                m_db.ExecScript(
                    QStringLiteral("DROP TRIGGER IF EXISTS temp.corvan_claim_%1").arg(QLatin1String(k.table)));
        } catch (...) {
            // The connection is closed by the caller's failure: the temporary triggers go with it.
        }
        // Registering the name again without an implementation is SQLite's way of removing a
        // function.
        sqlite3_create_function_v2(m_db.Handle(), "corvan_claim_catalogue_id", 2, SQLITE_UTF8, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
    }

private:
    Database &m_db;
};

// ---- Print forms ----------------------------------------------------------------------------------------------

const char kPrintFormFunction[] = "print_form_file";

// The text of one print form of the folder being loaded: <folder>/printforms/<name>, its bytes as they stand.
// A name that is not a plain file name, a missing or unreadable file, and a file that is no print form (not JSON,
// not an object, without "format": "corvan-print-form", version 1 and its reports) fail naming the file.
QByteArray readPrintForm(const QString &folder, const QString &name, QString &fault)
{
    // The name must be that of a file directly in printforms/: "invoice.json" passes, while
    // "sub/invoice.json", "../invoice.json" and "invoice.JSON" are refused before the disk is
    // touched.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || !name.endsWith(QLatin1String(".json"))) {
        fault = QStringLiteral("%1('%2'): a print form is named by its file in the folder's printforms/ (name.json)")
                    .arg(QLatin1String(kPrintFormFunction), name);
        return {};
    }
    const QString file = QDir::cleanPath(QDir(folder).filePath(QStringLiteral("printforms/") + name));
    QFile f(file);
    if (!f.exists()) {
        fault = QStringLiteral("%1: the print form file does not exist").arg(file);
        return {};
    }
    if (!f.open(QIODevice::ReadOnly)) {
        fault = QStringLiteral("%1: cannot read the print form: %2").arg(file, f.errorString());
        return {};
    }
    // The parsed document serves the checks alone. The bytes read are what is returned, so the
    // stored form keeps its layout and key order.
    const QByteArray bytes = f.readAll();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        fault = QStringLiteral("%1: the print form is not valid JSON: %2 at character %3")
                    .arg(file, error.errorString())
                    .arg(error.offset);
        return {};
    }
    // Values of another type fall back to defaults that fail the test: a version written as the
    // text "1" reads as 0. An empty list of reports is refused like a missing one.
    const QJsonObject o = doc.object();
    const QJsonValue reports = o.value(QLatin1String("reports"));
    if (!doc.isObject() || o.value(QLatin1String("format")).toString() != QLatin1String("corvan-print-form") ||
        o.value(QLatin1String("version")).toDouble() != 1 || !reports.isArray() || reports.toArray().isEmpty()) {
        fault = QStringLiteral("%1: not a print form (an object with \"format\": \"corvan-print-form\", "
                               "\"version\": 1 and its \"reports\"; docs/print-forms.md)")
                    .arg(file);
        return {};
    }
    return bytes;
}

// print_form_file(name), called by the package's scripts while they load.
void printFormFile(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // The user data is the m_folder of the TPrintFormFiles that registered the function.
    const QString &folder = *static_cast<const QString *>(sqlite3_user_data(ctx));
    // A NULL, a number or a blob becomes an empty name, which readPrintForm refuses with its
    // message on how a print form is named.
    const QString name = sqlite3_value_type(argv[0]) == SQLITE_TEXT
        ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])))
        : QString();
    QString fault;
    const QByteArray bytes = readPrintForm(folder, name, fault);
    // The fault text decides, not the bytes: a failure leaves it non-empty.
    if (!fault.isEmpty()) {
        const QByteArray utf8 = fault.toUtf8();
        sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
        return;
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, since bytes is gone when this function
    // returns. The script receives a BLOB, not a TEXT.
    sqlite3_result_blob64(ctx, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
}

// The function lives while one folder's scripts run, so no session's statement can read a file.
class TPrintFormFiles {
public:
    // Keeps its own copy of the folder, because the caller passes a temporary string and SQLite
    // holds the address of m_folder. SQLITE_DIRECTONLY limits the function to top-level
    // statements, so a script cannot use it inside a trigger or a view.
    TPrintFormFiles(Database &db, const QString &folder) : m_db(db), m_folder(folder)
    {
        if (sqlite3_create_function_v2(db.Handle(), kPrintFormFunction, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, &m_folder,
                                       printFormFile, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw ESqlError(QStringLiteral("Cannot read the print forms of %1").arg(folder));
    }
    ~TPrintFormFiles()
    {
        sqlite3_create_function_v2(m_db.Handle(), kPrintFormFunction, 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                   nullptr, nullptr, nullptr, nullptr);
    }
    // A copy would remove the function in its destructor while the first object still relies on
    // it, and the registered address would still be that of the first object's folder.
    TPrintFormFiles(const TPrintFormFiles &) = delete;
    TPrintFormFiles &operator=(const TPrintFormFiles &) = delete;

private:
    Database &m_db;
    QString m_folder;
};

// A JSON value of a postings file as a routine's argument: a text, a whole or decimal number, true/false as 1/0,
// null as NULL.
Variant postingArgument(const QJsonValue &v, const QString &where)
{
    switch (v.type()) {
    case QJsonValue::String:
        return Variant(v.toString());
    case QJsonValue::Bool:
        return Variant(v.toBool() ? 1 : 0);
    case QJsonValue::Null:
        return Variant::Null();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers are passed as integers: 5 and 5.0 are both the integer 5, 2.5 stays a
        // double. The limit lies just under 2^53, about 9.007e15, beyond which a double no longer
        // holds every whole number exactly.
        if (d == double(qint64(d)) && std::abs(d) < 9e15) return Variant(qint64(d));
        return Variant(d);
    }
    default:
        throw ESqlError(QStringLiteral("%1: an argument is a text, a number, true, false or null").arg(where));
    }
}

QString answerText(const Variant &v)
{
    // Both sides of an "expect" go through here and are compared as texts, so an expected true is
    // compared as "1", and an expected null also matches an empty value.
    return v.IsNull() || v.IsEmpty() ? QStringLiteral("NULL") : VarToStr(v).trimmed();
}

// The values the postings kept of their answers ("keep"), by name, for the later calls of every package's postings.
using TKeptValues = QMap<QString, Variant>;

// A kept value's place in an answer: "Column" or "Column[n]", the n-th element (from 0) of the array the column holds.
Variant keptValue(const SqlResult &answer, const QString &place, const QString &where)
{
    // "Value1[0]" splits into Value1 and 0. "Value1" alone leaves the second capture empty, and
    // the column's value is kept whole.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)(?:\\[(\\d+)\\])?$"));
    const QRegularExpressionMatch m = form.match(place);
    if (!m.hasMatch())
        throw ESqlError(
            QStringLiteral("%1: \"keep\" names the answer's column as \"Column\" or \"Column[n]\", not \"%2\"")
                .arg(where, place));
    const int c = answer.columnIndex(m.captured(1));
    // Values are taken from the answer's first row, so an answer without rows has nothing to keep
    // even if the column exists.
    if (c < 0 || answer.rows.isEmpty() || c >= answer.rows.first().size())
        throw ESqlError(QStringLiteral("%1: the answer has no column %2 to keep").arg(where, m.captured(1)));
    const Variant &v = answer.rows.first()[c];
    if (!m.capturedView(2).isEmpty()) {
        const int n = m.captured(2).toInt();
        if (!v.IsArray() || n >= v.Elements().size())
            throw ESqlError(
                QStringLiteral("%1: the answer's %2 has no element %3 to keep").arg(where, m.captured(1)).arg(n));
        return v.Elements()[n];
    }
    return v;
}

// The package's server calls (postings.json): an array of {"routine", "args", "expect", "keep"}, each run through
// the database's routines as the client's ExecuteStoredProcedure does. "expect" {"column": "Result", "value": 0}
// names the answer's column and the value that mean success (the first row); without it, a call that does not raise
// succeeded. "keep" {"inv1": "Value1[0]"} keeps a value of the answer under a name, and a later call's text argument
// "$inv1" is that value. A refusal, another value, an unknown or twice-kept name or a malformed entry raises naming
// the file and the entry.
void runPostings(Database &db, const QString &file, TKeptValues &kept)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(file).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ESqlError(QStringLiteral("%1: %2 at character %3").arg(file, error.errorString()).arg(error.offset));
    if (!doc.isArray())
        throw ESqlError(
            QStringLiteral("%1: the file is an array of calls {\"routine\", \"args\", \"expect\"}").arg(file));
    const QJsonArray calls = doc.array();
    // The entries run in file order, and each is checked in full before its routine is called. A
    // malformed entry therefore has no effect of its own, but the calls before it have already
    // been made.
    for (int i = 0; i < calls.size(); ++i) {
        const QJsonObject call = calls[i].toObject();
        const QString routine = call.value(QLatin1String("routine")).toString();
        // Entries are counted from 1 in messages, with the routine where it is known:
        // "postings.json, entry 3 (usp_Post)".
        const QString where = QStringLiteral("%1, entry %2%3")
                                  .arg(file)
                                  .arg(i + 1)
                                  .arg(routine.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(routine));
        if (!calls[i].isObject() || routine.isEmpty())
            throw ESqlError(QStringLiteral("%1: an entry is an object naming its \"routine\"").arg(where));
        // "note" is accepted and then not used; it leaves room for a remark, which JSON itself
        // does not offer.
        for (auto it = call.begin(); it != call.end(); ++it)
            if (it.key() != QLatin1String("routine") && it.key() != QLatin1String("args") &&
                it.key() != QLatin1String("expect") && it.key() != QLatin1String("note") &&
                it.key() != QLatin1String("keep"))
                throw ESqlError(QStringLiteral("%1: unknown entry \"%2\"").arg(where, it.key()));
        if (call.contains(QLatin1String("args")) && !call.value(QLatin1String("args")).isArray())
            throw ESqlError(QStringLiteral("%1: \"args\" is an array of the routine's arguments").arg(where));
        QList<Variant> args;
        // "$inv1" refers to a kept value, while "$5" is an ordinary text because a digit follows
        // the sign. A text that has the form of a reference cannot be passed literally.
        static const QRegularExpression name(QStringLiteral("^\\$([A-Za-z_][A-Za-z0-9_]*)$"));
        for (const QJsonValue &a : call.value(QLatin1String("args")).toArray()) {
            const QRegularExpressionMatch m = name.match(a.toString());
            if (!a.isString() || !m.hasMatch()) {
                args << postingArgument(a, where);
                continue;
            }
            // The value goes in as the Variant it was kept as, without passing through text or
            // JSON.
            const auto it = kept.constFind(m.captured(1));
            if (it == kept.constEnd())
                throw ESqlError(QStringLiteral("%1: argument %2 names %3, which no earlier entry keeps")
                                    .arg(where)
                                    .arg(args.size() + 1)
                                    .arg(a.toString()));
            args << it.value();
        }
        // Names are checked now, before the call, so that a clash is reported without the routine
        // having run. The places are resolved once there is an answer.
        QList<std::pair<QString, QString>> keep;   // name, place in the answer
        if (call.contains(QLatin1String("keep"))) {
            const QJsonValue k = call.value(QLatin1String("keep"));
            static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            const QJsonObject o = k.toObject();
            bool good = k.isObject() && !o.isEmpty();
            for (auto it = o.begin(); good && it != o.end(); ++it)
                good = it.value().isString() && word.match(it.key()).hasMatch();
            if (!good)
                throw ESqlError(
                    QStringLiteral("%1: \"keep\" is {\"<name>\": \"<the answer's column>\", ...}").arg(where));
            for (auto it = o.begin(); it != o.end(); ++it) {
                // kept covers the files of the packages already run too, so a name has to be
                // unique across the whole load.
                if (kept.contains(it.key()))
                    throw ESqlError(
                        QStringLiteral("%1: \"%2\" is kept already by an earlier entry").arg(where, it.key()));
                keep.append({it.key(), it.value().toString()});
            }
        }
        // Stays empty when the entry has no "expect"; that is what the test after the call goes
        // by.
        QString column;
        QString wanted;
        if (call.contains(QLatin1String("expect"))) {
            const QJsonObject expect = call.value(QLatin1String("expect")).toObject();
            column = expect.value(QLatin1String("column")).toString();
            // null is a valid expectation and becomes "NULL", whereas a missing value is undefined
            // and refused. The size test leaves no room for further keys.
            const QJsonValue value = expect.value(QLatin1String("value"));
            if (!call.value(QLatin1String("expect")).isObject() || column.isEmpty() || value.isUndefined() ||
                value.isArray() || value.isObject() || expect.size() != 2)
                throw ESqlError(
                    QStringLiteral("%1: \"expect\" is {\"column\": <the answer's column>, \"value\": <success>}")
                        .arg(where));
            wanted = answerText(postingArgument(value, where));
        }
        SqlResult answer;
        try {
            answer = db.CallProcedure(routine, args);
        } catch (const std::exception &e) {
            throw ESqlError(QStringLiteral("%1: refused: %2").arg(where, QString::fromUtf8(e.what())));
        }
        // Called on the two success paths alone, so a refused call leaves nothing behind for later
        // entries.
        auto keepValues = [&] {
            for (const auto &[name, place] : keep) kept.insert(name, keptValue(answer, place, where));
        };
        if (column.isEmpty()) {
            keepValues();
            continue;
        }
        const int c = answer.columnIndex(column);
        if (c < 0 || answer.rows.isEmpty())
            throw ESqlError(QStringLiteral("%1: the answer has no column %2").arg(where, column));
        const QList<Variant> &row = answer.rows.first();
        // value() returns a default Variant if the row is shorter than the list of columns, where
        // [] would require a valid index.
        const QString got = answerText(row.value(c));
        if (got.compare(wanted, Qt::CaseInsensitive) == 0) {
            keepValues();
            continue;
        }
        // Gathers the other texts of the row, as a routine may explain its refusal there. With a
        // column Msg the error could end in "refused: Result is 1, not 0 (Msg Period is closed)".
        QStringList rest;
        for (int k = 0; k < answer.columns.size() && k < row.size(); ++k)
            if (k != c && row[k].IsStr() && !VarToStr(row[k]).trimmed().isEmpty())
                rest << QStringLiteral("%1 %2").arg(answer.columns[k].name, VarToStr(row[k]).trimmed());
        throw ESqlError(
            QStringLiteral("%1: refused: %2 is %3, not %4%5")
                .arg(where, column, got, wanted,
                     rest.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(rest.join(QStringLiteral("; ")))));
    }
}

// Runs one script, naming the file in a failure.
void runScript(Database &db, const QString &file)
{
    try {
        db.ExecScript(readText(file));
    } catch (const ESqlError &e) {
        const QString msg = QString::fromUtf8(e.what());
        // readText already names the script when it cannot be read, so the name is not put in
        // front twice. A fault in a print form names the form's file, and there the script is
        // added.
        throw ESqlError(msg.contains(file) ? msg : QStringLiteral("%1: %2").arg(file, msg));
    }
}

// Runs a folder's scripts of a stage, in the order of their names.
void runScripts(Database &db, const QDir &dir, const QString &pattern)
{
    // The order is that of the names as text, so "10_b.final.sql" runs before "2_a.final.sql".
    // These stages run without a TPrintFormFiles, so print_form_file is not available to their
    // scripts.
    for (const QString &s : dir.entryList({pattern}, QDir::Files, QDir::Name)) runScript(db, dir.filePath(s));
}

}   // namespace

// The first stage for one folder, scripts before fields.json. The scripts create the tables and
// S_QueryList rows that expandQuery looks up.
void LoadPackageServerData(Database &db, const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists()) throw ESqlError(QStringLiteral("The package folder %1 does not exist").arg(folder));
    // tables.sql first, then the other scripts in the order of their names; the final scripts (*.final.sql) run
    // once every package's rows are in, the closing ones (*.closing.sql) once every posting is (LoadDemoData).
    QStringList scripts = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // "*.sql" matches the scripts of the later stages too. They are taken out here, *.posted.sql
    // included, because LoadDemoData runs them in its own rounds.
    scripts.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String(".final.sql")) || name.endsWith(QLatin1String(".posted.sql")) ||
            name.endsWith(QLatin1String(".closing.sql"));
    });
    if (scripts.removeAll(QStringLiteral("tables.sql")) > 0) scripts.prepend(QStringLiteral("tables.sql"));
    // Lives until the function returns or throws, and so covers the scripts below.
    const TPrintFormFiles printForms(db, dir.absolutePath());
    for (const QString &s : scripts) runScript(db, dir.filePath(s));
    const QString fieldsFile = dir.filePath(QStringLiteral("fields.json"));
    if (!QFileInfo::exists(fieldsFile)) return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readText(fieldsFile).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw ESqlError(
            QStringLiteral("%1: %2 at character %3").arg(fieldsFile, error.errorString()).arg(error.offset));
    if (!doc.isObject()) throw ESqlError(QStringLiteral("%1: the file is an object of queries").arg(fieldsFile));
    const QJsonObject queries = doc.object();
    for (auto it = queries.begin(); it != queries.end(); ++it) expandQuery(db, fieldsFile, it.key(), it.value());
}

// Each stage goes through the packages in the order given before the next begins, so a later stage
// can rely on what the earlier ones wrote for the other packages. An exception ends the load at
// once; what has run by then is not undone here.
void LoadDemoData(Database &db, const QString &demoScript, const QStringList &packageFolders)
{
    // Filled completely before the load starts and not extended afterwards: claims.current will
    // point into this list, and an append could move its elements.
    QList<TOwner> owners;
    for (const QString &folder : packageFolders) owners.append(readOwner(folder));
    // The declared ranges of two packages must not overlap (a package's parts share its declaration).
    for (int a = 0; a < owners.size(); ++a)
        for (int b = a + 1; b < owners.size(); ++b) {
            // Two parts of a package read the same declaration, so their identical ranges would
            // otherwise be reported as overlapping.
            if (!owners[a].declared || !owners[b].declared || owners[a].name == owners[b].name) continue;
            // Ranges include both ends and overlap when each starts no later than the other ends.
            // 100-199 and 150-250 do, since 100 <= 250 and 150 <= 199; 100-199 and 200-299 do not,
            // since 200 > 199.
            for (int k = 0; k < kIdKindCount; ++k)
                for (const auto &ra : owners[a].ranges[k])
                    for (const auto &rb : owners[b].ranges[k])
                        if (ra.first <= rb.second && rb.first <= ra.second)
                            throw ESqlError(QStringLiteral("The %1 ranges of %2 (%3) and %4 (%5) overlap")
                                                .arg(QLatin1String(kIdKinds[k].key), owners[a].name,
                                                     rangesText(owners[a].ranges[k]), owners[b].name,
                                                     rangesText(owners[b].ranges[k])));
        }
    // Starts out empty, so rows already in the catalogue tables are not known as claims. It is
    // declared before watch and therefore destroyed after it, as the registered function points to
    // it.
    TClaims claims;
    TOwner core;
    core.name = QStringLiteral("the server core");
    claims.current = &core;
    TClaimWatch watch(db, claims);
    // Runs with the core as owner. That owner is undeclared, so its ids are free of ranges, but
    // they are claimed and a package that uses one of them is refused.
    db.ExecScript(demoScript);
    for (int i = 0; i < packageFolders.size(); ++i) {
        claims.current = &owners[i];
        LoadPackageServerData(db, packageFolders[i]);
    }
    // What a package works out of the rows of every package (the chart's sums of the demo books).
    for (int i = 0; i < packageFolders.size(); ++i) {
        // Switched again in this and the following rounds, since later scripts may also insert
        // catalogue rows and these must count for their own package.
        claims.current = &owners[i];
        runScripts(db, QDir(packageFolders[i]), QStringLiteral("*.final.sql"));
    }
    // The posted demo documents: each package's server calls, as its demo users make them, then the rows that
    // complete what they posted (*.posted.sql: what outside services gave the posted documents).
    TKeptValues kept;
    // One set of kept values serves the whole round, so a package can refer to what an earlier one
    // in the list kept. Its posted scripts run right after its own postings, before the next
    // package's.
    for (int i = 0; i < packageFolders.size(); ++i) {
        claims.current = &owners[i];
        const QDir dir(packageFolders[i]);
        const QString postings = dir.filePath(QStringLiteral("postings.json"));
        if (QFileInfo::exists(postings)) runPostings(db, postings, kept);
        runScripts(db, dir, QStringLiteral("*.posted.sql"));
    }
    // What is worked out of the books once every posting is in (*.closing.sql: the chart's stored sums).
    for (int i = 0; i < packageFolders.size(); ++i) {
        claims.current = &owners[i];
        runScripts(db, QDir(packageFolders[i]), QStringLiteral("*.closing.sql"));
    }
}

// The first source that applies decides, and the sources are not merged: the list set by
// SetPackageServerDirs, the environment variable, the folders fixed at build time, then the
// packages folder beside the program.
QStringList PackageServerDirs()
{
    {
        // The inner block releases the lock before the environment and the disk are looked at. The
        // answer is a copy, so a later SetPackageServerDirs does not change it.
        TDirsSetting &s = dirsSetting();
        QMutexLocker l(&s.lock);
        if (!s.dirs.isEmpty()) return s.dirs == QStringList{QString()} ? QStringList() : s.dirs;
    }
    // An unset variable is null and lets the search go on, while one set to nothing is empty but
    // not null and gives an empty list. These folders are not tested for existence; a wrong one
    // raises in LoadPackageServerData.
    const QByteArray env = qgetenv("CORVAN_PACKAGE_DIRS");
    if (!env.isNull()) return QString::fromLocal8Bit(env).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // If none of these folders exists on the machine at hand, the search goes on to the installed
    // packages.
    const QStringList built =
        existing(QString::fromUtf8(CORVAN_PACKAGE_SERVER_DIRS).split(QLatin1Char('|'), Qt::SkipEmptyParts));
    if (!built.isEmpty()) return built;
    // applicationDirPath() needs an application object, so without one there is no folder to
    // search.
    if (!QCoreApplication::instance()) return {};
    const QDir installed(QCoreApplication::applicationDirPath() + QStringLiteral("/packages"));
    QStringList dirs;
    // Sorted by name, which gives the packages a fixed load order whatever order the file system
    // lists them in.
    for (const QString &p : installed.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        dirs << installed.filePath(p + QStringLiteral("/server"));
    return existing(dirs);
}

// Replaces the whole setting. An empty list hands the choice back to the other sources, and a list
// with a single empty string switches packages off.
void SetPackageServerDirs(const QStringList &dirs)
{
    TDirsSetting &s = dirsSetting();
    QMutexLocker l(&s.lock);
    s.dirs = dirs;
}
