#include "appserver/server/Session.h"

#include <algorithm>

#include "appserver/server/ErrorText.h"
#include "appserver/server/Rights.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/SubDetailRights.h"
#include "appserver/server/ServerLog.h"
#include "appserver/server/ServerRegistry.h"
#include "appserver/dialect/SqlDialect.h"
#include "appserver/dialect/SqlLexer.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <sqlite3.h>

int TServerContext::DatabaseIndex(const QString &name) const
{
    for (int i = 0; i < Databases.size(); ++i)
        if (Databases[i].Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

TSession::TSession(TServerContext &context, const QString &peer)
    : m_ctx(context), m_id(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    TSessionInfo info;
    info.SessionId = m_id;
    info.Peer = peer;
    info.Connected = QDateTime::currentDateTime();
    info.Database = m_ctx.Databases.isEmpty() ? QString() : m_ctx.Databases.first().Name;
    m_ctx.Registry->AddSession(info);
}

TSession::~TSession()
{
    try {
        Reset();
    } catch (...) {
        // The connection is going away; the database rolls back on close anyway.
    }
    m_providers.clear();
    m_db.reset();
    m_ctx.Registry->RemoveSession(m_id);
}

void TSession::openDb()
{
    if (m_ctx.Databases.isEmpty()) throw ESqlError(QStringLiteral("The server has no database"));
    auto db = std::make_unique<Database>();
    if (m_ctx.Procedures) db->SetProcedures(m_ctx.Procedures);
    db->SetWorkLimits(m_ctx.WorkLimits);
    db->Open(m_ctx.Databases[m_dbIndex].Path, m_ctx.SqlDir);
    db->SetStopCheck(m_stopCheck, m_stopWhy);
    // Another session's edit lock binds every write of the document, whoever asks for the lock.
    db->SetLockCheck([this](const QString &id) {
        return m_ctx.Registry->LockHolder(m_ctx.Databases.value(m_dbIndex).Name, id, m_id);
    });
    m_db = std::move(db);
    ApplyGuard();
}

void TSession::SetStopCheck(std::function<bool()> check, const QString &why)
{
    m_stopCheck = std::move(check);
    m_stopWhy = why;
    if (m_db) m_db->SetStopCheck(m_stopCheck, m_stopWhy);
}

bool TSession::IsAdmin() const
{
    return LoggedIn && RightsGroups.contains(QLatin1String(kSqlAdministratorsGroup), Qt::CaseInsensitive);
}

// The user's write rights, column rights and readable screens, from the user's own rights rows: the rights of a
// screen as v_UserFormRights combines the user's groups (a right any group grants; the sub-detail rights of the
// groups that grant read), read from the user's rows first (the view would group every user's rights before the
// user's were picked: SQLite does not filter a grouping by NOCASE columns before it groups).
void TSession::readRights(bool formTables, SqlGuardPolicy &g, QSet<int> &readable)
{
    const QString rights = QStringLiteral(
        "WITH r AS MATERIALIZED (SELECT d.Object_Id AS Form_Id, MAX(d.ReadRight = 1) AS ReadRight, "
        "MAX(d.InsertRight = 1) AS InsertRight, MAX(d.EditRight = 1) AS EditRight, MAX(d.DeleteRight = 1) AS "
        "DeleteRight, corvan_subdetails_any(CASE WHEN d.ReadRight = 1 THEN ifnull(d.DataSubDetails, '') END) AS "
        "DataSubDetails FROM N_UserRightsUser u CROSS JOIN N_UserRightsDetail d ON d.Comp_Id = u.Comp_Id AND "
        "d.Master_Id = u.UserRights_Id AND d.ObjectType = 0 WHERE u.Comp_Id = ?1 AND u.User_Id = ?2 GROUP BY "
        "d.Object_Id) ");
    // Each kind of write by its own right: insert for INSERT, edit for UPDATE, delete for DELETE; a detail
    // dataset's table only by the kinds the screen's sub-detail rights leave to it; an S_FormTables row that
    // names a column grants that column alone (and guards it against every other grant). The rows without a table
    // carry the screens the user reads and the kinds each screen grants.
    const SqlResult tables = m_db->Query(
        rights +
            QStringLiteral("SELECT NULL, r.InsertRight, r.EditRight, r.DeleteRight, '', NULL, 0, r.Form_Id, "
                           "r.ReadRight FROM r UNION ALL SELECT q.BaseTable, r.InsertRight, r.EditRight, "
                           "r.DeleteRight, '', CASE WHEN q.Ds_Index > 0 THEN r.DataSubDetails END, q.Ds_Index, "
                           "q.Form_Id, 0 FROM r JOIN S_QueryList q ON q.Form_Id = r.Form_Id WHERE (r.EditRight = 1 OR "
                           "r.InsertRight = 1 OR r.DeleteRight = 1) AND q.BaseTable IS NOT NULL") +
            (formTables ? QStringLiteral(" UNION ALL SELECT t.TableName, r.InsertRight, r.EditRight, r.DeleteRight, "
                                         "t.ColumnName, NULL, 0, NULL, 0 FROM r JOIN S_FormTables t ON t.Form_Id = "
                                         "r.Form_Id WHERE r.EditRight = 1 OR r.InsertRight = 1 OR r.DeleteRight = 1")
                        : QString()),
        {Variant(CompanyId), Variant(UserId)});
    // The datasets that open each table to updates (a screen's own statements: the whole table).
    QHash<QString, QList<QPair<int, int>>> editedBy;
    QSet<QString> editedWhole;
    for (const QList<Variant> &t : tables.rows) {
        int granted = 0;
        if (t[1].ToInt() == 1) granted |= SqlGuardPolicy::InsertRight;
        if (t[2].ToInt() == 1) granted |= SqlGuardPolicy::EditRight;
        if (t[3].ToInt() == 1) granted |= SqlGuardPolicy::DeleteRight;
        if (t[0].IsNull()) {
            if (t[8].ToInt() == 1) readable.insert(t[7].ToInt());
            if (granted != 0) g.formKinds.insert(t[7].ToInt(), granted);
            continue;
        }
        const QString table = VarToStr(t.first()).trimmed().toUpper();
        if (table.isEmpty()) continue;
        granted &= SqlSubDetailKinds(VarToStr(t[5]), t[6].ToInt());
        const QString column = VarToStr(t[4]).trimmed().toUpper();
        if (!column.isEmpty()) {
            g.columnKinds[table + u'.' + column] |= granted & SqlGuardPolicy::EditRight;
            continue;
        }
        if (granted == 0) continue;
        g.writableTables.insert(table);
        g.writeKinds[table] |= granted;
        if ((granted & SqlGuardPolicy::EditRight) == 0) continue;
        if (t[7].IsNull())
            editedWhole.insert(table);
        else
            editedBy[table].append({t[7].ToInt(), t[6].ToInt()});
    }
    // Column rights: a column that every dataset opening its table to updates makes read-only (for every group
    // of the user) is updated by no statement of the session.
    if (editedBy.isEmpty() || RightsGroups.isEmpty()) return;
    QHash<QPair<int, int>, QSet<QString>> readOnly;
    for (const QList<Variant> &c :
         m_db->Query(QStringLiteral("SELECT c.Form_Id, c.DS_Index, upper(trim(c.FieldName)) FROM S_ColumnRights "
                                    "c JOIN N_UserRightsUser u ON u.Comp_Id = c.Comp_Id AND u.UserRights_Id = "
                                    "c.Role_Id WHERE c.Comp_Id = ?1 AND u.User_Id = ?2 AND c.ReadOnly <> 0 "
                                    "GROUP BY c.Form_Id, c.DS_Index, upper(trim(c.FieldName)) HAVING "
                                    "COUNT(DISTINCT upper(c.Role_Id)) = ?3"),
                     {Variant(CompanyId), Variant(UserId), Variant(int(RightsGroups.size()))})
             .rows)
        readOnly[{c[0].ToInt(), c[1].ToInt()}].insert(VarToStr(c[2]));
    for (auto it = editedBy.cbegin(); it != editedBy.cend(); ++it) {
        if (editedWhole.contains(it.key())) continue;
        QSet<QString> columns = readOnly.value(it.value().first());
        for (const auto &ds : it.value()) columns.intersect(readOnly.value(ds));
        for (const QString &c : columns) g.readOnlyColumns.insert(it.key() + u'.' + c);
    }
}

void TSession::ApplyGuard()
{
    SecretScreens.clear();
    if (!m_db) return;
    // Before the login a read answers at most what the login dialog needs; the server's own reads of the user's
    // rights below answer as much as the logged-in session's reads do.
    SqlWorkLimits limits = m_ctx.WorkLimits;
    if (!LoggedIn)
        limits.resultBytes =
            limits.resultBytes > 0 ? std::min(limits.resultBytes, kPreLoginResultBytes) : kPreLoginResultBytes;
    m_db->SetWorkLimits(limits);
    SqlGuardPolicy g;
    g.active = true;
    if (LoggedIn) {
        g.user = UserId;
        g.company = CompanyId;
        g.allCompanies = IsAdmin();
        g.schemaChanges = IsAdmin();
        SqlGuardRelax relax(*m_db);
        // An administrator works for the companies whose administrators' group the user (an active user of that
        // company by the same name) is in: the session's company and those others.
        bool everyCompany = false;
        if (g.allCompanies) {
            g.administeredCompanies.insert(CompanyId.trimmed().toUpper());
            for (const QList<Variant> &c :
                 m_db->Query(QStringLiteral("SELECT r.Comp_Id FROM N_UserRightsUser r JOIN N_Users u ON u.Comp_Id = "
                                            "r.Comp_Id AND u.Id = r.User_Id WHERE r.User_Id = ?1 AND "
                                            "r.UserRights_Id = ?2 AND u.Is_Active = 1"),
                             {Variant(UserId), Variant(QString::fromLatin1(kSqlAdministratorsGroup))})
                     .rows)
                g.administeredCompanies.insert(VarToStr(c.first()).trimmed().toUpper());
            everyCompany = true;
            for (const QList<Variant> &c : m_db->Query(QStringLiteral("SELECT Id FROM N_Company")).rows)
                everyCompany =
                    everyCompany && g.administeredCompanies.contains(VarToStr(c.first()).trimmed().toUpper());
        }
        const SqlResult roles =
            m_db->Query(QStringLiteral("SELECT Value FROM S_ServerOptions WHERE Name = 'SqlScriptRoles'"));
        if (!roles.rows.isEmpty())
            for (const QString &r : VarToStr(roles.rows.first().first()).split(u',', Qt::SkipEmptyParts))
                g.schemaChanges = g.schemaChanges || RightsGroups.contains(r.trimmed(), Qt::CaseInsensitive);
        // The tables the user's groups write: those a dataset of a screen of their write rights saves to, and those
        // the screen's own statements write (S_FormTables, where the database has it). An administrator writes every
        // table (the guard passes an administrator's writes), so its login reads no write rights.
        g.writesByRight = true;
        const bool formTables =
            !m_db->Query(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'S_FormTables'"))
                 .rows.isEmpty();
        QSet<int> readable;   // the screens the user reads (any group grants the read right)
        if (!g.allCompanies) readRights(formTables, g, readable);
        if (formTables)
            for (const QList<Variant> &c : m_db->Query(QStringLiteral("SELECT TableName, ColumnName FROM S_FormTables "
                                                                      "WHERE ColumnName <> ''"))
                                               .rows)
                g.guardedColumns.insert((VarToStr(c[0]).trimmed() + u'.' + VarToStr(c[1]).trimmed()).toUpper());
        // Secret columns: read as NULL but by the server's reads for a screen that uses them (SecretScreens), bound
        // to the session's company. An administrator of some companies only reads them as the screens do (every
        // screen's); one of every company reads them all.
        const bool secrets =
            !m_db->Query(
                     QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'S_SecretColumns'"))
                 .rows.isEmpty();
        if (secrets && !everyCompany) {
            if (g.allCompanies)
                for (const QList<Variant> &c :
                     m_db->Query(QStringLiteral("SELECT DISTINCT Form_Id FROM S_SecretColumns")).rows)
                    readable.insert(c.first().ToInt());
            for (const QList<Variant> &c :
                 m_db->Query(QStringLiteral("SELECT TableName, ColumnName, Form_Id FROM S_SecretColumns")).rows) {
                const QString column = (VarToStr(c[0]).trimmed() + u'.' + VarToStr(c[1]).trimmed()).toUpper();
                g.hiddenColumns.insert(column);
                if (readable.contains(c[2].ToInt())) SecretScreens[c[2].ToInt()].insert(column);
            }
        }
    }
    m_db->SetGuard(g);
}

bool TSession::IsSessionParam(const QString &name)
{
    static const QSet<QString> names = {QStringLiteral("COMP_ID"),    QStringLiteral("COMPANY_ID"),
                                        QStringLiteral("COMPID"),     QStringLiteral("COMPANYID"),
                                        QStringLiteral("USER_ID"),    QStringLiteral("USERID"),
                                        QStringLiteral("BG_ID"),      QStringLiteral("BGID"),
                                        QStringLiteral("BGROUP_ID"),  QStringLiteral("BUSINESSGROUP_ID"),
                                        QStringLiteral("ROLE_ID"),    QStringLiteral("ISADMIN"),
                                        QStringLiteral("LANGUAGE_ID")};
    QString bare = name.trimmed();
    if (bare.startsWith(u'@') || bare.startsWith(u':')) bare = bare.mid(1);
    return names.contains(bare.toUpper());
}

void TSession::AddSessionParams(SqlParams &params) const
{
    const Variant company(CompanyId), user(UserId), group(BGroupId);
    params.add(QStringLiteral("Comp_Id"), company)
        .add(QStringLiteral("Company_Id"), company)
        .add(QStringLiteral("CompId"), company)
        .add(QStringLiteral("CompanyId"), company)
        .add(QStringLiteral("User_Id"), user)
        .add(QStringLiteral("UserId"), user)
        .add(QStringLiteral("Bg_Id"), group)
        .add(QStringLiteral("BgId"), group)
        .add(QStringLiteral("BGroup_Id"), group)
        .add(QStringLiteral("BusinessGroup_Id"), group)
        .add(QStringLiteral("Role_Id"), Variant(RoleId))
        .add(QStringLiteral("isAdmin"), Variant(IsAdmin() ? 1 : 0))
        .add(QStringLiteral("Language_Id"), Variant(Language));
}

Database &TSession::Db()
{
    if (!m_db) openDb();
    return *m_db;
}

void TSession::SelectDatabase(int index)
{
    if (index < 0 || index >= m_ctx.Databases.size()) throw ESqlError(QStringLiteral("Unknown database"));
    if (index == m_dbIndex && m_db) return;
    Reset();
    m_providers.clear();
    m_db.reset();
    m_dbIndex = index;
    m_logins.clear();
    SetLoggedOut();
    m_ctx.Registry->UpdateSession(m_id, [&](TSessionInfo &s) { s.Database = m_ctx.Databases[index].Name; });
}

void TSession::SetLoggedOut()
{
    LoggedIn = false;
    UserId.clear();
    CompanyId.clear();
    BGroupId.clear();
    Language.clear();
    RightsGroups.clear();
    RoleId.clear();
    ApplyGuard();
    m_ctx.Registry->UpdateSession(m_id, [](TSessionInfo &s) {
        s.LoggedIn = false;
        s.UserId.clear();
        s.CompanyId.clear();
        s.BGroupId.clear();
    });
}

void TSession::RememberLogin(const QString &user, const QString &company)
{
    if (LoginCompanyOf(user).isEmpty()) m_logins.append({user, company});
}

QString TSession::LoginCompanyOf(const QString &user) const
{
    for (const auto &l : m_logins)
        if (l.first.compare(user.trimmed(), Qt::CaseInsensitive) == 0) return l.second;
    return QString();
}

QString TSession::LanguageSuffix() const
{
    if (m_suffixKnown && m_suffixFor == Language) return m_suffix;
    QString suffix;
    if (!Language.isEmpty() && m_db) {
        const SqlResult r =
            m_db->Query(QStringLiteral("SELECT Suffix FROM N_Language WHERE Id = ?1"), {Variant(Language)});
        if (!r.rows.isEmpty()) suffix = VarToStr(r.rows.first().first()).trimmed();
    }
    static const QRegularExpression valid(QStringLiteral("^(_[A-Za-z]{2,4})?$"));
    if (!valid.match(suffix).hasMatch()) suffix.clear();
    m_suffixFor = Language;
    m_suffix = suffix;
    m_suffixKnown = m_db != nullptr;
    return suffix;
}

QString TSession::CreateProvider()
{
    QString name;
    do name = QStringLiteral("dsp%1").arg(m_nextProvider++);
    while (m_providers.count(name));
    m_providers.emplace(name, std::make_shared<TServerProvider>(*this, name));
    return name;
}

bool TSession::DeleteProvider(const QString &name)
{
    return m_providers.erase(name) > 0;
}

std::shared_ptr<TServerProvider> TSession::Provider(const QString &name) const
{
    auto it = m_providers.find(name);
    return it == m_providers.end() ? nullptr : it->second;
}

void TSession::Reset()
{
    for (auto &p : m_providers) p.second->Close();
    if (m_db && m_db->InTransaction()) m_db->Rollback();
}

// ---- providers ----------------------------------------------------------------------------------------------------

namespace {

TFieldType typeOf(const QString &decl, const Variant *sample, int &size)
{
    size = 0;
    static const QRegularExpression len(QStringLiteral("\\(\\s*(\\d+)"));
    if (decl.contains(QLatin1String("BLOB"))) return TFieldType::ftBlob;
    if (decl.contains(QLatin1String("CHAR"))) {
        const auto m = len.match(decl);
        size = m.hasMatch() ? m.captured(1).toInt() : 255;
        return TFieldType::ftWideString;
    }
    if (decl.contains(QLatin1String("TEXT")) && !decl.contains(QLatin1String("DATE"))) return TFieldType::ftWideMemo;
    if (decl.contains(QLatin1String("CLOB"))) return TFieldType::ftWideMemo;
    if (decl.contains(QLatin1String("BIT")) || decl.contains(QLatin1String("BOOL"))) return TFieldType::ftBoolean;
    if (decl.contains(QLatin1String("MONEY"))) return TFieldType::ftCurrency;
    if (decl.contains(QLatin1String("DATE")) || decl.contains(QLatin1String("TIME"))) return TFieldType::ftDateTime;
    if (decl.contains(QLatin1String("BIGINT"))) return TFieldType::ftLargeint;
    if (decl.contains(QLatin1String("INT"))) return TFieldType::ftInteger;
    if (decl.contains(QLatin1String("DEC")) || decl.contains(QLatin1String("NUM")) ||
        decl.contains(QLatin1String("REAL")) || decl.contains(QLatin1String("FLOA")) ||
        decl.contains(QLatin1String("DOUB")))
        return TFieldType::ftFloat;
    // An expression that states no type (no CAST, no description): a number is a float whatever its first value
    // (a sum of decimals whose first value is whole stays a decimal), a long text a memo.
    if (sample) {
        if (sample->IsOrdinal() || sample->IsFloat()) return TFieldType::ftFloat;
        if (sample->IsStr() && sample->ToString().size() > 4000) return TFieldType::ftWideMemo;
    }
    size = 255;
    return TFieldType::ftWideString;
}

}   // namespace

TServerProvider::~TServerProvider() = default;

void TServerProvider::SetQuery(const TProviderQuery &q)
{
    Close();
    m_query = q;
    m_boundPlans.clear();
    m_fields.clear();
    m_columns.clear();
    m_projection.clear();
}

void TServerProvider::describe(const SqlCursor &cursor)
{
    m_fields.clear();
    m_columns.clear();
    const QList<Variant> *first = cursor.Peek();
    sqlite3 *db = m_session.Db().Handle();
    const QList<SqlColumn> &cols = cursor.Columns();
    for (int i = 0; i < cols.size(); ++i) {
        const SqlColumn &c = cols[i];
        Column col;
        col.field = c.name;
        col.table = c.table;
        col.column = c.origin;
        col.updatable = !m_query.BaseTable.isEmpty() && !c.origin.isEmpty() &&
            c.table.compare(m_query.BaseTable, Qt::CaseInsensitive) == 0;
        bool notUpdatable = false;
        for (const QString &n : m_query.NotUpdatable)
            notUpdatable = notUpdatable || n.compare(c.name, Qt::CaseInsensitive) == 0;
        if (col.updatable) {
            bool named = false;
            for (const QString &k : m_query.KeyFields) named = named || k.compare(c.name, Qt::CaseInsensitive) == 0;
            int notNull = 0, pk = 0, autoInc = 0;
            const QByteArray t = c.table.toUtf8(), o = c.origin.toUtf8();
            if (!m_query.KeyFields.isEmpty())
                col.key = named;
            else if (sqlite3_table_column_metadata(db, nullptr, t.constData(), o.constData(), nullptr, nullptr,
                                                   &notNull, &pk, &autoInc) == SQLITE_OK)
                col.key = pk != 0;
        }
        TPacketField f;
        f.Name = c.name;
        // A computed field without a stated type takes the numeric type of the column its description names.
        QString decl = c.declType;
        if (decl.isEmpty()) {
            const QStringList origin = m_query.FieldOrigins.value(c.name.toUpper()).split(QLatin1Char('.'));
            const char *type = nullptr;
            if (origin.size() == 2 &&
                sqlite3_table_column_metadata(db, nullptr, origin[0].trimmed().toUtf8().constData(),
                                              origin[1].trimmed().toUtf8().constData(), &type, nullptr, nullptr,
                                              nullptr, nullptr) == SQLITE_OK &&
                type) {
                static const QRegularExpression numeric(QStringLiteral("INT|DEC|NUM|REAL|FLOA|DOUB|MONEY|BIT|BOOL"));
                const QString t = QString::fromUtf8(type).toUpper();
                if (numeric.match(t).hasMatch()) decl = t;
            }
        }
        f.DataType = typeOf(decl, first && i < first->size() ? &(*first)[i] : nullptr, f.Size);
        // A field its description marks as not updatable is neither written nor compared (a key field still
        // finds the record).
        if (col.updatable && notUpdatable && !col.key) col.updatable = false;
        col.compared = col.updatable && !col.key;
        col.money = c.declType.contains(QLatin1String("MONEY"));
        col.date = c.declType.contains(QLatin1String("DATE")) || c.declType.contains(QLatin1String("TIME"));
        col.bytes = f.DataType == TFieldType::ftBlob;
        f.ProviderFlags = col.updatable ? uint8_t(pfInUpdate | pfInWhere | (col.key ? pfInKey : 0)) : uint8_t(0);
        f.Origin = c.origin.isEmpty() ? QString() : c.table + QLatin1Char('.') + c.origin;
        m_fields.append(f);
        m_columns.append(col);
    }
}

TDataPacket TServerProvider::packet(int count, bool withFields)
{
    TDataPacket p;
    if (withFields)
        for (int i : m_projection) p.Fields.append(m_fields[i]);
    if (!m_cursor) {
        p.AllFetched = true;
        return p;
    }
    SqlSecretUnlock unlock(m_session.Db(), m_query.Secrets);
    const QList<QList<Variant>> rows = count == 0 ? QList<QList<Variant>>() : m_cursor->Fetch(count);
    p.Rows.reserve(rows.size());
    const bool all = m_projection.size() == m_fields.size();
    for (const QList<Variant> &r : rows) {
        if (all) {
            p.Rows.append(r);
            continue;
        }
        QList<Variant> out;
        out.reserve(m_projection.size());
        for (int i : m_projection) out.append(r[i]);
        p.Rows.append(std::move(out));
    }
    p.AllFetched = m_cursor->AtEnd();
    if (p.AllFetched) m_cursor.reset();   // ends the statement's read of the database
    return p;
}

TDataPacket TServerProvider::Open(int packetRecords, const QList<TProviderParam> &params,
                                  const QStringList &packetFields)
{
    openCursor(params, packetFields);
    return packet(packetRecords, true);
}

void TServerProvider::openCursor(const QList<TProviderParam> &params, const QStringList &packetFields)
{
    if (!HasQuery())
        throw Exception(QStringLiteral("Provider \"%1\" has no query: set it with RequestData first").arg(m_name));
    m_cursor.reset();
    SqlParams merged = m_query.Params;
    for (const TProviderParam &p : params) {
        if (TSession::IsSessionParam(p.Name)) continue;   // the session's own values stay
        QString bare = p.Name.trimmed();
        if (bare.startsWith(u'@') || bare.startsWith(u':') || bare.startsWith(u'$')) bare = bare.mid(1);
        if (m_query.ServerBound.contains(bare.toUpper()))
            continue;   // so do the filter's and the security filter's values
        bool replaced = false;
        for (auto &nv : merged.named) {
            QString n = nv.first;
            if (n.startsWith(u'@') || n.startsWith(u':')) n = n.mid(1);
            if (n.compare(bare, Qt::CaseInsensitive) == 0) {
                nv.second = p.Value;
                replaced = true;
            }
        }
        if (!replaced) merged.add(bare, p.Value);
    }
    SqlSecretUnlock unlock(m_session.Db(), m_query.Secrets);
    m_cursor = m_session.Db().OpenCursor(m_query.Sql, merged);
    m_openParams = merged;
    describe(*m_cursor);
    // The packet fields name the record key of the client's incremental fetch (every screen sends "Id"), not the
    // columns to send: a screen shows, edits and applies every field of its query. This provider reads an open
    // through one cursor and needs no key to go on, so every field travels whatever they name.
    Q_UNUSED(packetFields);
    m_projection.clear();
    for (int i = 0; i < m_fields.size(); ++i) m_projection.append(i);
}

TDataPacket TServerProvider::GetNextPacket(int count)
{
    if (m_fields.isEmpty() && !m_cursor) throw Exception(QStringLiteral("Provider \"%1\" is not open").arg(m_name));
    return packet(count, false);
}

bool TServerProvider::AllFetched() const
{
    return !m_cursor && !m_dropped;
}

void TServerProvider::Close()
{
    m_cursor.reset();
}

const TServerProvider::Column *TServerProvider::columnOf(const QString &field) const
{
    for (const Column &c : m_columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

namespace {

// A changed or deleted record must be exactly one row; the caller's unit of work undoes anything else.
void checkOne(qint64 rows, const QString &where, int number)
{
    if (rows == 0)
        throw ERecordChanged(QStringLiteral("Record %1: record not found or changed by another user").arg(number));
    if (rows > 1)
        throw ESqlError(QStringLiteral("%1: the key matches %2 records; nothing is changed").arg(where).arg(rows));
}

}   // namespace

void TServerProvider::Apply(const TChangePacket &delta)
{
    if (delta.Records.isEmpty()) return;
    if (m_query.BaseTable.isEmpty())
        throw ESqlError(QStringLiteral("Provider \"%1\" is read-only (its query has no base table)").arg(m_name));
    if (m_columns.isEmpty()) {
        if (!HasQuery()) throw ESqlError(QStringLiteral("Provider \"%1\" has no query").arg(m_name));
        auto cursor = m_session.Db().OpenCursor(m_query.Sql, m_query.Params);
        m_openParams = m_query.Params;
        describe(*cursor);
    }
    // The session's rights on the provider's screen, for every record before anything is written.
    const QString screen = m_query.FormId ? QStringLiteral("screen %1").arg(m_query.FormId)
                                          : QStringLiteral("provider \"%1\"").arg(m_name);
    for (const TChangeRecord &rec : delta.Records) {
        if (rec.Change == TChangeRecord::Inserted && !m_query.CanInsert)
            throw ESqlError(QStringLiteral("Refused: no right to add records in %1").arg(screen));
        if (rec.Change == TChangeRecord::Modified && !m_query.CanEdit)
            throw ESqlError(QStringLiteral("Refused: no right to edit records in %1").arg(screen));
        if (rec.Change == TChangeRecord::Deleted && !m_query.CanDelete)
            throw ESqlError(QStringLiteral("Refused: no right to delete records in %1").arg(screen));
        // A column the user's column rights make read-only is not changed in an existing record, nor given in a new
        // one (it takes the column's default).
        if (rec.Change != TChangeRecord::Deleted)
            for (int i = 0; i < delta.Fields.size(); ++i) {
                const Variant &now = rec.NewValues.value(i);
                if (now.IsEmpty() || (rec.Change == TChangeRecord::Inserted && now.IsNull())) continue;
                if (m_query.ReadOnlyByRights.contains(delta.Fields[i].Name, Qt::CaseInsensitive))
                    throw ESqlError(QStringLiteral("Refused: the field %1 is read-only in %2 (column rights)")
                                        .arg(delta.Fields[i].Name, screen));
            }
    }
    Database &db = m_session.Db();
    // The secret columns the screen reads for its job are compared and written as it read them.
    SqlSecretUnlock unlock(db, m_query.Secrets);
    const QString table = SqlQuoteIdentifier(m_query.BaseTable);
    QList<const Column *> cols;
    for (const TPacketField &f : delta.Fields) cols.append(columnOf(f.Name));
    // A record is found by the whole key: a packet that leaves out a key column would reach every record that
    // shares the rest of it.
    QStringList missingKey;
    for (const Column &k : m_columns)
        if (k.updatable && k.key && !cols.contains(&k)) missingKey << k.field;
    // A table whose rows record who wrote them (C_User_Id) records the session's own user: the value a packet
    // carries is never taken.
    auto isUserStamp = [this](const Column *c) {
        return c->column.compare(QLatin1String("C_User_Id"), Qt::CaseInsensitive) == 0 &&
            (c->table.isEmpty() || c->table.compare(m_query.BaseTable, Qt::CaseInsensitive) == 0);
    };
    bool stampsUser = false;
    if (!m_session.UserId.isEmpty())
        for (const QList<Variant> &c :
             db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {Variant(m_query.BaseTable)}).rows)
            stampsUser =
                stampsUser || VarToStr(c.first()).compare(QLatin1String("C_User_Id"), Qt::CaseInsensitive) == 0;
    int number = 0;
    for (const TChangeRecord &rec : delta.Records) {
        ++number;
        const QString where = QStringLiteral("Provider \"%1\", changed record %2").arg(m_name).arg(number);
        // Rights rows are checked as they are saved: a filter, a field or an XML that cannot be used is refused.
        if (rec.Change != TChangeRecord::Deleted && IsRightsTable(m_query.BaseTable)) {
            QHash<QString, Variant> values;
            for (int i = 0; i < cols.size(); ++i) {
                if (!cols[i]) continue;
                const Variant &now = rec.NewValues.value(i);
                values.insert(cols[i]->column.toUpper(), now.IsEmpty() ? rec.OldValues.value(i) : now);
            }
            const QString fault = RightsRowFault(db, m_query.BaseTable, values);
            if (!fault.isEmpty()) throw ESqlError(QStringLiteral("Refused: %1").arg(fault));
        }
        SqlParams params;
        QStringList keyTerms;
        auto addKey = [&]() {
            if (!missingKey.isEmpty())
                throw ESqlError(QStringLiteral("%1: the key field %2 of the table %3 is not in the change packet")
                                    .arg(where, missingKey.join(QStringLiteral(", ")), m_query.BaseTable));
            for (int i = 0; i < cols.size(); ++i) {
                if (!cols[i] || !cols[i]->updatable || !cols[i]->key) continue;
                const Variant &old = rec.OldValues.value(i);
                if (old.IsNull() || old.IsEmpty()) {
                    keyTerms << SqlQuoteIdentifier(cols[i]->column) + QStringLiteral(" IS NULL");
                } else {
                    params.positional.append(old);
                    keyTerms << QStringLiteral("%1 = ?%2")
                                    .arg(SqlQuoteIdentifier(cols[i]->column))
                                    .arg(params.positional.size());
                }
            }
            if (keyTerms.isEmpty())
                throw ESqlError(
                    QStringLiteral("%1: the table %2 has no key among the fields").arg(where, m_query.BaseTable));
        };
        // The original values of the compared fields: the record is written only as it was read.
        auto addCompared = [&](bool changedOnly) {
            for (int i = 0; i < cols.size(); ++i) {
                if (!cols[i] || !cols[i]->compared) continue;
                if (changedOnly && rec.NewValues.value(i).IsEmpty()) continue;
                const Variant &old = rec.OldValues.value(i);
                if (old.IsEmpty()) continue;
                const QString column = SqlQuoteIdentifier(cols[i]->column);
                if (old.IsNull()) {
                    keyTerms << column + QStringLiteral(" IS NULL");
                    continue;
                }
                params.positional.append(old);
                const int n = int(params.positional.size());
                if (cols[i]->bytes) {   // a text the column holds compares as its UTF-8 bytes, as it is read
                    params.bytes.append(n - 1);
                    keyTerms << QStringLiteral("CAST(%1 AS BLOB) = ?%2").arg(column).arg(n);
                } else if (cols[i]->money)   // read back as Currency: compared at its four decimals
                    keyTerms << QStringLiteral("round(%1, 4) = round(?%2, 4)").arg(column).arg(n);
                else if (cols[i]->date && old.IsDate())   // the stored text may spell a zero time or milliseconds
                    keyTerms << QStringLiteral("(%1 = ?%2 OR %1 = ?%2 || ' 00:00:00' OR %1 = ?%2 || '.000' OR %1 = ?%2 "
                                               "|| ' 00:00:00.000')")
                                    .arg(column)
                                    .arg(n);
                else
                    keyTerms << QStringLiteral("%1 = ?%2").arg(column).arg(n);
            }
        };
        SqlResult r;
        switch (rec.Change) {
        case TChangeRecord::Inserted: {
            QStringList names, marks;
            for (int i = 0; i < cols.size(); ++i) {
                // A field left without a value takes the column's default.
                if (!cols[i] || !cols[i]->updatable || rec.NewValues.value(i).IsEmpty() ||
                    rec.NewValues.value(i).IsNull())
                    continue;
                if (stampsUser && isUserStamp(cols[i])) continue;
                params.positional.append(rec.NewValues[i]);
                if (cols[i]->bytes) params.bytes.append(params.positional.size() - 1);
                names << SqlQuoteIdentifier(cols[i]->column);
                marks << QStringLiteral("?%1").arg(params.positional.size());
            }
            if (names.isEmpty())
                throw ESqlError(
                    QStringLiteral("%1: no field of the table %2 has a value").arg(where, m_query.BaseTable));
            // The row records who made it: the session's own user, whatever the packet says.
            if (stampsUser) {
                params.positional.append(Variant(m_session.UserId));
                names << QStringLiteral("C_User_Id");
                marks << QStringLiteral("?%1").arg(params.positional.size());
            }
            checkLocks(cols, rec, number);
            r = db.Query(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')),
                params);
            checkBound(cols, rec, true, number);
            break;
        }
        case TChangeRecord::Modified: {
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i) {
                if (!cols[i] || !cols[i]->updatable || rec.NewValues.value(i).IsEmpty()) continue;
                // A changed user stamp is the session's own user, whatever the packet says.
                if (stampsUser && isUserStamp(cols[i])) {
                    params.positional.append(Variant(m_session.UserId));
                    sets << QStringLiteral("%1 = ?%2")
                                .arg(SqlQuoteIdentifier(cols[i]->column))
                                .arg(params.positional.size());
                    continue;
                }
                params.positional.append(rec.NewValues[i]);
                if (cols[i]->bytes) params.bytes.append(params.positional.size() - 1);
                sets << QStringLiteral("%1 = ?%2")
                            .arg(SqlQuoteIdentifier(cols[i]->column))
                            .arg(params.positional.size());
            }
            // A record the user's screen does not show is refused even when nothing of it would be written.
            checkLocks(cols, rec, number);
            checkBound(cols, rec, false, number);
            if (sets.isEmpty()) continue;
            addKey();
            if (m_query.UpdateMode != TUpdateMode::WhereKeyOnly)
                addCompared(m_query.UpdateMode == TUpdateMode::WhereChanged);
            r = db.Query(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                             .arg(table, sets.join(QStringLiteral(", ")), keyTerms.join(QStringLiteral(" AND "))),
                         params);
            checkOne(r.rowsAffected, where, number);
            checkBound(cols, rec, true, number);
            break;
        }
        case TChangeRecord::Deleted:
            addKey();
            if (m_query.UpdateMode == TUpdateMode::WhereAll) addCompared(false);
            checkLocks(cols, rec, number);
            checkBound(cols, rec, false, number);
            r = db.Query(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, keyTerms.join(QStringLiteral(" AND "))),
                         params);
            checkOne(r.rowsAffected, where, number);
            break;
        }
    }
}

void TServerProvider::checkBound(const QList<const Column *> &cols, const TChangeRecord &rec, bool after, int number)
{
    if (m_query.BoundSql.isEmpty()) return;
    Database &db = m_session.Db();
    SqlParams params = m_openParams;
    QStringList terms;
    auto addTerm = [&](const QString &field, const Variant &value) {
        const QString name = QStringLiteral("corvan_bound%1").arg(terms.size() + 1);
        if (value.IsNull() || value.IsEmpty()) {
            terms << QStringLiteral("corvan_saved.%1 IS NULL").arg(SqlQuoteIdentifier(field));
            return;
        }
        params.add(name, value);
        terms << QStringLiteral("corvan_saved.%1 = :%2").arg(SqlQuoteIdentifier(field), name);
    };
    if (after && rec.Change == TChangeRecord::Inserted) {
        // The key as the insert left it (a generated key included), read back by the row's id.
        QList<const Column *> keys;
        QStringList names;
        for (const Column *c : cols)
            if (c && c->updatable && c->key) {
                keys << c;
                names << SqlQuoteIdentifier(c->column);
            }
        if (keys.isEmpty()) return;
        const SqlResult row =
            db.Query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = last_insert_rowid()")
                         .arg(names.join(QStringLiteral(", ")), SqlQuoteIdentifier(m_query.BaseTable)));
        if (row.rows.isEmpty()) return;
        for (int i = 0; i < keys.size(); ++i) addTerm(keys[i]->field, row.rows.first()[i]);
    } else {
        for (int i = 0; i < cols.size(); ++i) {
            if (!cols[i] || !cols[i]->updatable || !cols[i]->key) continue;
            const Variant &now = rec.NewValues.value(i);
            addTerm(cols[i]->field, after && !now.IsEmpty() ? now : rec.OldValues.value(i));
        }
    }
    if (terms.isEmpty()) return;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (%1) corvan_saved WHERE %2")
                            .arg(m_query.BoundSql, terms.join(QStringLiteral(" AND ")));
    auto plan = m_boundPlans.find(sql);
    if (plan == m_boundPlans.end())
        plan = m_boundPlans.emplace(sql, std::make_shared<const SqlPlan>(SqlTranslate(sql, db.Procedures()))).first;
    const SqlResult found = db.Run(*plan->second, params);
    if (!found.rows.isEmpty() && found.rows.first().first().ToInt() > 0) return;
    const QString screen = m_query.FormId ? QStringLiteral("screen %1").arg(m_query.FormId)
                                          : QStringLiteral("provider \"%1\"").arg(m_name);
    throw ESqlError(after ? QStringLiteral("Refused: record %1 would leave the rows %2 shows to the user (its query "
                                           "and security filter)")
                                .arg(number)
                                .arg(screen)
                          : QStringLiteral("Refused: record %1 is not among the rows %2 shows to the user (its query "
                                           "and security filter)")
                                .arg(number)
                                .arg(screen));
}

void TServerProvider::checkLocks(const QList<const Column *> &cols, const TChangeRecord &rec, int number)
{
    const QString database = m_session.Context().Databases.value(m_session.DatabaseIndex()).Name;
    QStringList ids;
    for (int i = 0; i < cols.size(); ++i) {
        if (!cols[i] || !cols[i]->updatable) continue;
        const QString column = cols[i]->column.toUpper();
        const bool header = column == QLatin1String("DOC_ID") || column == QLatin1String("DOCUMENT_ID") ||
            column == QLatin1String("HEADER_ID");
        const bool own = cols[i]->key && column == QLatin1String("ID") && rec.Change != TChangeRecord::Inserted;
        if (!header && !own) continue;
        for (const Variant &v : {rec.OldValues.value(i), rec.NewValues.value(i)})
            if (!v.IsNull() && !v.IsEmpty()) ids << VarToStr(v).trimmed();
    }
    for (const QString &id : ids) {
        const QString holder = m_session.Context().Registry->LockHolder(database, id, m_session.Id());
        if (!holder.isEmpty())
            throw ESqlError(QStringLiteral("Refused: record %1: document %2 is being edited by user %3 (its edit lock)")
                                .arg(number)
                                .arg(id, holder));
    }
}

TApplyResult TServerProvider::ApplyUpdates(const TChangePacket &delta, int)
{
    TApplyResult result;
    try {
        SqlUnitOfWork work(m_session.Db());
        Apply(delta);
        work.Commit();
    } catch (const std::exception &e) {
        result.ErrorCount = 1;
        result.Errors.append(ErrorText(e));
        m_session.Context().Log->Error(m_session.Id(), QStringLiteral("apply %1").arg(m_name), ErrorText(e));
    }
    return result;
}
