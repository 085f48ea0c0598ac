#include "appserver/methods/ServerMethods.h"

#include "platform/net/CborVariant.h"
#include "platform/data/DataPacket.h"
#include "platform/rtl/DateUtils.h"
#include "appserver/server/ErrorText.h"
#include "appserver/server/Rights.h"
#include "platform/net/NetErrors.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "appserver/db/SubDetailRights.h"
#include "platform/net/Protocol.h"
#include "appserver/server/ServerLog.h"
#include "appserver/server/ServerRegistry.h"
#include "appserver/server/Session.h"
#include "appserver/dialect/SqlDialect.h"
#include "appserver/db/SqlFilter.h"
#include "appserver/dialect/SqlLexer.h"
#include "platform/net/ServerMethodsCatalogue.h"

#include <QtCore/QCborArray>
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QSysInfo>

namespace {

const QString kPrefix = QString::fromLatin1(kServerClassPrefix);

struct TCall {
    TSession &S;
    const TMethodInfo &M;
    QList<Variant> V;   // one value per parameter: the in/var values on entry, the var/out values on return
    Variant Result;
    QString Why;   // a refusal's reason for the user, sent beside the result (empty: none)

    QString Text(int i) const { return VarToStr(V[i]); }
    int Int(int i) const { return V[i].IsNull() || V[i].IsEmpty() ? 0 : V[i].ToInt(); }
    Database &Db() { return S.Db(); }
    void LogError(const QString &message) { S.Context().Log->Error(S.Id(), QString::fromLatin1(M.Name), message); }
};

using THandler = void (*)(TCall &);

// ---- helpers ------------------------------------------------------------------------------------------------------

Variant rowsOf(const QList<QList<Variant>> &rows)
{
    TVariantArray out;
    out.reserve(rows.size());
    for (const QList<Variant> &r : rows) out.append(Variant(TVariantArray(r)));
    return Variant(out);
}

QString option(Database &db, const QString &name)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT Value FROM S_ServerOptions WHERE Name = ?1"), {Variant(name)});
    return r.rows.isEmpty() ? QString() : VarToStr(r.rows.first().first());
}

// An administrator: a member of the administrators' rights group (never a user's name).
bool isSysAdmin(const TSession &s)
{
    return s.IsAdmin();
}

// A user may change only his own password and favourites; SYSADMIN anyone's.
bool mayActFor(const TSession &s, const QString &userId)
{
    return isSysAdmin(s) || s.UserId.compare(userId.trimmed(), Qt::CaseInsensitive) == 0;
}

// The SQL name of a requested field: "N_Company.Name" and "[Name]" name the result column "Name".
QString columnName(QString f)
{
    f = f.trimmed();
    const qsizetype dot = f.lastIndexOf(u'.');
    if (dot >= 0) f = f.mid(dot + 1);
    if (f.startsWith(u'[') && f.endsWith(u']')) f = f.mid(1, f.size() - 2);
    return f.trimmed();
}

QStringList splitFields(const QString &fields)
{
    QStringList out;
    for (const QString &f : fields.split(u',', Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty()) out.append(f.trimmed());
    return out;
}

// The screen's parameter list: [[name, value], ...] or Null.
void addScreenParams(const Variant &list, SqlParams &params)
{
    if (list.IsNull() || list.IsEmpty()) return;
    if (!list.IsArray()) throw Exception(QStringLiteral("The parameter list is not an array of [name, value] pairs"));
    for (const Variant &pair : list.Elements()) {
        if (!pair.IsArray() || pair.Elements().size() != 2 || !pair.Elements()[0].IsStr())
            throw Exception(QStringLiteral("The parameter list is not an array of [name, value] pairs"));
        QString name = pair.Elements()[0].ToString().trimmed();
        if (name.startsWith(u'@') || name.startsWith(u':')) name = name.mid(1);
        if (!SqlIsPlainIdentifier(name)) throw Exception(QStringLiteral("\"%1\" is not a parameter name").arg(name));
        if (TSession::IsSessionParam(name))
            continue;   // the session's company, group, user, role and language are the session's own
        params.add(name, pair.Elements()[1]);
    }
}

// The session's own values, which stored queries may name (@Comp_Id, @User_Id, @Bg_Id, @isAdmin, @Language_Id, ...);
// the caller cannot send these (addScreenParams leaves them out).
void addSessionParams(const TSession &s, SqlParams &params)
{
    s.AddSessionParams(params);
}

// The rights of the session's user on a screen, from all the user's rights groups (SYSADMIN: all, no security
// filter).
TFormRights formRights(TSession &s, int formId)
{
    return UserFormRights(s.Db(), s.CompanyId, s.UserId, s.IsAdmin(), formId);
}

// The screens every logged-in user reads on the login path: the menu tree (its query applies the rights itself) and
// the user's own settings row.
bool isSessionScreen(int formId)
{
    return formId == 103 || formId == 487;
}

// The filter rows of the rights' security filter, with the session's values for the placeholders.
Variant securityFilterRows(const TSession &s, const QString &text)
{
    return SecurityFilterRows(text, {s.CompanyId, s.BGroupId, s.UserId});
}

// A stored security filter that cannot filter the screen: refused, naming the rights group and the screen (the
// first group whose own filter fails; else the error as it came).
[[noreturn]] void refuseStoredFilter(TSession &s, int formId, int dsIndex, const TFormRights &rights,
                                     const QString &error)
{
    for (const TGroupFilter &g : rights.Filters) {
        const QString fault = SecurityFilterFault(s.Db(), formId, dsIndex, g.Filter);
        if (!fault.isEmpty())
            throw Exception(
                QStringLiteral("Refused: the security filter of rights group %1 on screen %2 cannot be used "
                               "(%3)")
                    .arg(g.Group)
                    .arg(formId)
                    .arg(fault));
    }
    throw Exception(error);
}

// ---- session and login --------------------------------------------------------------------------------------------

void logIn(TCall &c)
{
    TSession &s = c.S;
    const QString user = c.Text(0).trimmed(), digest = c.Text(1).trimmed(), bg = c.Text(2).trimmed(),
                  comp = c.Text(3).trimmed(), lang = c.Text(4).trimmed();
    const bool wasIn = s.LoggedIn;
    const QString oldUser = s.UserId;
    s.SetLoggedOut();
    c.V[5] = Variant(QString());
    c.V[7] = Variant::Null();
    Database &db = c.Db();
    // The digest comparison is the only statement that may read the stored digests; it answers a Boolean.
    const SqlResult u = s.Relaxed([&] {
        return db.Query(
            QStringLiteral("SELECT Is_Active, NULL, SessionCount, lower(LoginPass) = lower(?3) AND length(?3) = 32 "
                           "FROM N_Users WHERE Id = ?1 AND Comp_Id = ?2"),
            {Variant(user), Variant(comp), Variant(digest)});
    });
    auto refuse = [&](int code) {
        c.Result = Variant(code);
        // A refusal can repeat without end (a client trying names): counted per user and answer, not written each time.
        s.Context().Log->Failure(QStringLiteral("LogIn %1 %2").arg(code).arg(TServerLog::Clip(user)),
                                 QStringLiteral("[%1] LogIn of %2 (company %3) refused with %4%5")
                                     .arg(s.Id(), TServerLog::Clip(user), TServerLog::Clip(comp))
                                     .arg(code)
                                     .arg(wasIn ? QStringLiteral("; %1 is logged out").arg(oldUser) : QString()));
    };
    if (u.rows.isEmpty() || u.rows.first()[3].ToInt() != 1) return refuse(-1);
    const QList<Variant> &row = u.rows.first();
    if (row[0].ToInt() == 0) return refuse(-5);
    if (bg.isEmpty()) {
        // Only an administrator (of the administrators' rights group) works without a business group.
        if (!UserRightsGroups(db, comp, user).contains(QLatin1String(kSqlAdministratorsGroup), Qt::CaseInsensitive))
            return refuse(-4);
    } else if (db.Query(QStringLiteral("SELECT 1 FROM R_UserBusinessGroups WHERE Comp_Id = ?1 AND User_Id = ?2 AND "
                                       "BusinessGroup_Id = ?3"),
                        {Variant(comp), Variant(user), Variant(bg)})
                   .rows.isEmpty()) {
        return refuse(-4);
    }
    if (!lang.isEmpty() &&
        db.Query(QStringLiteral("SELECT 1 FROM N_Language WHERE Id = ?1"), {Variant(lang)}).rows.isEmpty())
        return refuse(-4);
    const int maxSessions = row[2].IsNull() ? 0 : row[2].ToInt();
    if (maxSessions > 0 && s.Context().Registry->LoggedInCount(user, comp) >= maxSessions) return refuse(-6);

    // The stored spelling of the ids.
    const SqlResult ids = db.Query(QStringLiteral("SELECT Id, Comp_Id FROM N_Users WHERE Id = ?1 AND Comp_Id = ?2"),
                                   {Variant(user), Variant(comp)});
    s.LoggedIn = true;
    s.UserId = VarToStr(ids.rows.first()[0]);
    s.CompanyId = VarToStr(ids.rows.first()[1]);
    s.BGroupId = bg;
    s.Language = lang.isEmpty() ? QStringLiteral("BUL") : lang;
    s.RightsGroups = UserRightsGroups(db, s.CompanyId, s.UserId);
    s.RoleId = s.RightsGroups.join(u',');
    s.RememberLogin(s.UserId, s.CompanyId);
    s.ApplyGuard();
    QString computer, winUser;
    if (c.V[6].IsArray()) {
        const TVariantArray &x = c.V[6].Elements();
        computer = x.size() > 0 ? VarToStr(x[0]) : QString();
        winUser = x.size() > 1 ? VarToStr(x[1]) : QString();
    }
    s.Context().Registry->UpdateSession(s.Id(), [&](TSessionInfo &i) {
        i.LoggedIn = true;
        i.UserId = s.UserId;
        i.CompanyId = s.CompanyId;
        i.BGroupId = s.BGroupId;
        i.Language = s.Language;
        i.Computer = computer;
        i.WindowsUser = winUser;
    });
    c.V[5] = Variant(s.RoleId);
    // Settings: [activity interval s, timer mode]; the update elements only when the server names a client version.
    TVariantArray conf{Variant(option(db, QStringLiteral("WakeUpTime")).toInt()),
                       Variant(option(db, QStringLiteral("CheckEShopOrders")).toInt())};
    const QString version = option(db, QStringLiteral("ClientVersion"));
    if (!version.isEmpty()) {
        for (const char *key : {"UpdateSource", "UpdateFolder", "UpdatePassword", "UpdateUser"})
            conf.append(Variant(option(db, QString::fromLatin1(key))));
        conf.append(Variant(
            option(db, QStringLiteral("UpdateAsk")).isEmpty() ? 1 : option(db, QStringLiteral("UpdateAsk")).toInt()));
        conf.append(Variant(version));
        // Element 8: the SHA-256 digest of the update folder's manifest, so the client checks the downloaded files
        // against what this logged-in connection says, not only against the FTP server.
        conf.append(Variant(option(db, QStringLiteral("UpdateManifestSha256")).trimmed().toLower()));
    }
    c.V[7] = Variant(conf);
    c.Result = Variant(0);
}

void registerClient(TCall &c)
{
    c.V[0] = Variant(c.S.Id());
    c.V[3] = Variant(QString());
    const QString client = c.Text(1), version = c.Text(2);
    c.S.Context().Registry->UpdateSession(c.S.Id(), [&](TSessionInfo &i) {
        i.ClientId = client;
        i.ClientVersion = version;
    });
    c.Result = Variant(0);
}

void updateClientInterface(TCall &c)
{
    // The client names where it takes the server's commands (its callback channel); kept in the session list.
    const QString version = c.Text(1), intf = VarToStr(c.V[0]);
    c.S.Context().Registry->UpdateSession(c.S.Id(), [&](TSessionInfo &i) {
        i.ClientVersion = version;
        i.ClientInterface = intf;
    });
    c.V[2] = Variant(QString());
    c.Result = Variant(0);
}

void checkConnection(TCall &c)
{
    c.Result = Variant(true);
}
void getSessionId(TCall &c)
{
    c.Result = Variant(c.S.Id());
}

// The catalog a connection text names ("Initial Catalog=X;" or "Database=X;").
QString catalogOf(const QString &connStr)
{
    static const QRegularExpression re(QStringLiteral("(?:^|;)\\s*(?:Initial\\s+Catalog|Database)\\s*=\\s*([^;]*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(connStr);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

void setDBCustomConnection(TCall &c)
{
    if (c.Int(1) == 0) {
        c.S.SelectDatabase(0);
        c.Result = Variant(0);
        return;
    }
    const int index = c.S.Context().DatabaseIndex(catalogOf(c.Text(0)));
    if (index < 0) {
        c.Result = Variant(-1);
        return;
    }
    c.S.SelectDatabase(index);
    c.Result = Variant(0);
}

void testClientDBConnection(TCall &c)
{
    c.Result = Variant(c.Int(1) == 0 || c.S.Context().DatabaseIndex(catalogOf(c.Text(0))) >= 0 ? 1 : 0);
}

void getConnectionString(TCall &c)
{
    // The catalog only: the server's connection to its databases carries no secret to hand out.
    c.Result = Variant(QStringLiteral("Data Source=%1;Initial Catalog=%2;")
                           .arg(QSysInfo::machineHostName(), c.S.Context().Databases[c.S.DatabaseIndex()].Name));
}

void getServerName(TCall &c)
{
    const QString name = option(c.Db(), QStringLiteral("ServerName"));
    c.Result = Variant(name.isEmpty() ? QSysInfo::machineHostName() : name);
}

void getLogFileName(TCall &c)
{
    c.Result = Variant(c.S.Context().Log->Path());
}

void listInto(TCall &c, int slot, const QString &sql, const SqlParams &params)
{
    c.V[slot] = rowsOf(c.Db().Query(sql, params).rows);
    c.Result = Variant(0);
}

void getCompaniesList(TCall &c)
{
    listInto(c, 0, QStringLiteral("SELECT Id, Name FROM N_Company WHERE Active = 1 ORDER BY Id"), {});
}

void getBGroupsList(TCall &c)
{
    listInto(c, 1, QStringLiteral("SELECT Id, Name FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Active = 1 ORDER BY Id"),
             {Variant(c.Text(0).trimmed())});
}

void getUsersList(TCall &c)
{
    const QString group = c.Text(0).trimmed(), comp = c.Text(1).trimmed();
    if (group.isEmpty())
        listInto(c, 2, QStringLiteral("SELECT Id, AuthenticationType FROM N_Users WHERE Comp_Id = ?1 ORDER BY Id"),
                 {Variant(comp)});
    else
        listInto(c, 2,
                 QStringLiteral("SELECT u.Id, u.AuthenticationType FROM N_Users u "
                                "JOIN R_UserBusinessGroups g ON g.Comp_Id = u.Comp_Id AND g.User_Id = u.Id "
                                "WHERE u.Comp_Id = ?1 AND g.BusinessGroup_Id = ?2 ORDER BY u.Id"),
                 {Variant(comp), Variant(group)});
}

void getLanguagesList(TCall &c)
{
    listInto(c, 0, QStringLiteral("SELECT Id, Name FROM N_Language ORDER BY SortOrder, Id"), {});
}

void changePassword(TCall &c)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    const QString pass = c.Text(0).trimmed(), user = c.Text(1).trimmed(), oldPass = c.Text(2).trimmed();
    if (!digest.match(pass).hasMatch() || !mayActFor(c.S, user)) {
        c.Result = Variant(-1);
        return;
    }
    // The digests never leave the server, so the old password is checked here: SYSADMIN sets any password of its
    // company without it, every other user changes only his own and only with it (-2 when it is wrong).
    if (!isSysAdmin(c.S)) {
        const SqlResult known = c.S.Relaxed([&] {
            return c.Db().Query(QStringLiteral("SELECT COUNT(*) FROM N_Users WHERE Id = ?1 AND Comp_Id = ?2 "
                                               "AND lower(LoginPass) = lower(?3)"),
                                {Variant(user), Variant(c.S.CompanyId), Variant(oldPass)});
        });
        if (!digest.match(oldPass).hasMatch() || known.rows.isEmpty() || known.rows.first().value(0).ToInt() != 1) {
            c.Result = Variant(-2);
            return;
        }
    }
    // The one writer of the digests: the guard refuses the column to everything else.
    const SqlResult r = c.S.Relaxed([&] {
        return c.Db().Query(QStringLiteral("UPDATE N_Users SET LoginPass = ?1 WHERE Id = ?2 AND Comp_Id = ?3"),
                            {Variant(pass.toLower()), Variant(user), Variant(c.S.CompanyId)});
    });
    c.Result = Variant(r.rowsAffected == 1 ? 0 : -1);
}

void setLastRegisteredActivity(TCall &c)
{
    const double when = c.V[0].ToDouble();
    c.S.Context().Registry->UpdateSession(c.S.Id(), [&](TSessionInfo &i) { i.LastActivity = when; });
}

void noOrders(TCall &c)
{
    c.V[0] = Variant::Null();
    c.Result = Variant(0);
}

void saveEMailHistory(TCall &c)
{
    SqlGuardRelax relax(c.Db());   // the mail history is the server's own record: only this method writes it
    c.Db().Query(QStringLiteral("INSERT INTO S_EMailHistory (Comp_Id, User_Id, MailTo, MailFrom, Subject, Message, "
                                "AttachedFiles, C_DateTime) "
                                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
                 {Variant(c.S.CompanyId), Variant(c.S.UserId), c.V[0], c.V[1], c.V[2], c.V[3], c.V[4], Variant(Now())});
    c.Result = Variant(0);
}

// The session list and pushes to other clients are administration: a session id is what registers a callback
// channel, so only an administrator sees them or sends to another session, and only to the sessions of the
// companies he administers (those whose administrators' group he is in).
bool administersSession(TCall &c, const TSessionInfo &i)
{
    return i.LoggedIn && SqlAdministers(c.Db().Guard(), i.CompanyId);
}

void getConnectedClientsDetails(TCall &c)
{
    if (!isSysAdmin(c.S)) throw Exception(QStringLiteral("Only SYSADMIN may list the connected clients"));
    TVariantArray rows;
    for (const TSessionInfo &i : c.S.Context().Registry->Sessions())
        if (administersSession(c, i))
            rows.append(Variant(TVariantArray{Variant(i.SessionId), Variant(i.ClientId), Variant(i.UserId),
                                              Variant(i.CompanyId), Variant(i.BGroupId), Variant(i.Computer),
                                              Variant(i.Peer), Variant(i.ClientVersion)}));
    c.V[0] = Variant(rows);
}

void sendMessageToSomeClient(TCall &c)
{
    if (!isSysAdmin(c.S)) throw Exception(QStringLiteral("Only SYSADMIN may send messages to other clients"));
    const QString target = c.Text(0).trimmed();
    for (const TSessionInfo &i : c.S.Context().Registry->Sessions())
        if (i.SessionId == target && !administersSession(c, i))
            throw Exception(
                QStringLiteral("Сесия %1 е на фирма „%2“, която не администрирате: съобщението не е изпратено.")
                    .arg(target, i.CompanyId));
    // The message as the client's callback reads it: an object whose first pair is the text, the second the level.
    QCborMap arg;
    arg.insert(QStringLiteral("Message"), c.Text(2));
    arg.insert(QStringLiteral("Arg"), QString::number(c.Int(3)));
    c.Result = Variant(c.S.Context().Registry->Push(target, c.Text(1).trimmed(), arg));
}

// The server's automation calls into a client (docs/protocol.md 6.2): a push {"command": name, "params": [...]} on
// the channel of the session. The client checks the arguments and answers an error naming what is wrong.
void sendCommandToClient(TCall &c)
{
    if (!isSysAdmin(c.S)) throw Exception(QStringLiteral("Only SYSADMIN may send commands to clients"));
    static const QStringList known = {QStringLiteral("WakeUpClient"), QStringLiteral("NotifyClient"),
                                      QStringLiteral("Disconnect"), QStringLiteral("ManageeShopOrders")};
    const QString command = c.Text(1).trimmed();
    if (!known.contains(command))
        throw Exception(
            QStringLiteral("Unknown client command \"%1\" (known: %2)").arg(command, known.join(QStringLiteral(", "))));
    QCborArray params;
    if (c.V[2].IsArray()) {
        for (const Variant &v : c.V[2].Elements()) params.append(VariantToCbor(v));
    } else if (!c.V[2].IsNull() && !c.V[2].IsEmpty()) {
        throw Exception(QStringLiteral("The parameters of a client command are an array"));
    }
    QCborMap arg;
    arg.insert(QStringLiteral("command"), command);
    arg.insert(QStringLiteral("params"), params);
    c.Result = Variant(c.S.Context().Registry->Push(c.Text(0).trimmed(), QString(), arg));
}

// ---- texts, descriptions, settings, favourites --------------------------------------------------------------------

void getConstants(TCall &c)
{
    auto p = c.S.Provider(c.Text(0));
    if (!p) {
        c.Result = Variant(-1);
        return;
    }
    const QString suffix = c.S.LanguageSuffix();
    const QString caption =
        suffix.isEmpty() ? QStringLiteral("Caption") : QStringLiteral("ISNULL(Caption%1, Caption)").arg(suffix);
    TProviderQuery q;
    switch (c.Int(1)) {
    case 1:
        q.Sql = QStringLiteral("SELECT Id, %1 AS Caption FROM S_Constants").arg(caption);
        q.BaseTable = QStringLiteral("S_Constants");
        break;
    case 2:
        q.Sql = QStringLiteral("SELECT ClassName, ComponentClassName, ComponentName, %1 AS Caption FROM S_Captions")
                    .arg(caption);
        q.BaseTable = QStringLiteral("S_Captions");
        break;
    default:
        c.Result = Variant(-1);
        return;
    }
    // The text tables are written by administrators only.
    q.CanEdit = q.CanInsert = q.CanDelete = c.S.IsAdmin();
    q.UpdateMode = TUpdateMode::WhereKeyOnly;
    p->SetQuery(q);
    c.Result = Variant(0);
}

void getFormsDescription(TCall &c)
{
    const bool eng = c.S.LanguageSuffix() == QLatin1String("_ENG");
    const SqlResult r = c.Db().Query(
        QStringLiteral(
            "SELECT CASE WHEN ?3 = 1 AND f.Caption_ENG IS NOT NULL THEN f.Caption_ENG ELSE f.Caption END, f.FormClass, "
            "f.CaptionFields, NULL, ifnull(q.Id, 0), f.CaptionMl, q.BaseTable, ifnull(q.Ds_Index, ?2), q.FormFilter, "
            "q.OrderBy, q.LineColors, ifnull(q.SingleColorApply, '0') "
            "FROM S_FormList f LEFT JOIN S_QueryList q ON q.Form_Id = f.Id AND q.Ds_Index = ?2 WHERE f.Id = ?1"),
        {Variant(c.Text(0).trimmed()), Variant(c.Int(1)), Variant(eng ? 1 : 0)});
    c.V[2] = r.rows.isEmpty() ? Variant::Null() : rowsOf(r.rows);
    c.Result = Variant(int(r.rows.size()));
}

const char *const kFieldColumns =
    "FieldName, Caption, FieldType, Required, Updatable, Visible, Filterable, ReadOnly, CopyField, CaptionML, "
    "DisplayFormat, Origin, FieldIndex, FieldFilter, DefaultValue, OptionCaption, SelectorDesc, OptionCaptionML, "
    "FlowFieldDescr, DefaultColumn";

// The 20-column description rows of a stored query, in field order; Null when it has none.
Variant fieldRows(Database &db, int sqlId)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT %1 FROM S_FieldList WHERE SQL_ID = ?1 ORDER BY FieldIndex, Id")
                                     .arg(QLatin1String(kFieldColumns)),
                                 {Variant(sqlId)});
    return r.rows.isEmpty() ? Variant::Null() : rowsOf(r.rows);
}

int queryId(Database &db, int formId, int dsIndex)
{
    const SqlResult r = db.Query(QStringLiteral("SELECT Id FROM S_QueryList WHERE Form_Id = ?1 AND Ds_Index = ?2"),
                                 {Variant(formId), Variant(dsIndex)});
    return r.rows.isEmpty() ? -1 : r.rows.first().first().ToInt();
}

void getFieldsDescription(TCall &c)
{
    const int id = queryId(c.Db(), c.Int(0), c.Int(1));
    c.V[2] = id < 0 ? Variant::Null() : fieldRows(c.Db(), id);
    if (id >= 0 && c.S.LoggedIn)
        ApplyColumnRights(c.V[2],
                          UserColumnRights(c.Db(), c.S.CompanyId, c.S.UserId, c.S.IsAdmin(), c.Int(0), c.Int(1)));
    c.Result = Variant(id < 0 ? -1 : 0);
}

void getQueryID(TCall &c)
{
    c.Result = Variant(queryId(c.Db(), c.Int(0), c.Int(1)));
}

// "'DEMO','IVAN'" -> DEMO, IVAN
QStringList quotedIds(const QString &text)
{
    QStringList out;
    for (QString part : text.split(u',', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.size() >= 2 && part.startsWith(u'\'') && part.endsWith(u'\''))
            part = part.mid(1, part.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
        out.append(part);
    }
    return out;
}

// The client sends the settings of every user who logged in during its run (a change of user keeps the earlier
// records), each record of the company of that user's first login. A session writes the rows of the users who
// logged in on it; SYSADMIN also those of other users of the current company. The rows are independent: a row the
// session may not write (an earlier user after a reconnection) or that does not exist is left out and makes the
// answer -1, the others are stored.
void updateUserSettings(TCall &c)
{
    const QStringList users = quotedIds(c.Text(1));
    if (!c.V[0].IsArray() || c.V[0].Elements().size() != users.size()) {
        c.LogError(QStringLiteral("the settings list does not match the user list"));
        c.Result = Variant(-1);
        return;
    }
    QStringList refused;
    try {
        Database &db = c.Db();
        // The rows written are those of the session's users (checked here), also of an earlier login's company.
        SqlGuardRelax relax(db);
        SqlUnitOfWork work(db);
        for (int i = 0; i < users.size(); ++i) {
            QString company = c.S.LoginCompanyOf(users[i]);
            if (company.isEmpty() && isSysAdmin(c.S)) company = c.S.CompanyId;
            if (company.isEmpty()) {
                refused << QStringLiteral("%1 (did not log in on this session)").arg(users[i]);
                continue;
            }
            const SqlResult r = db.Query(
                QStringLiteral("UPDATE s_UserSettings SET Settings = ?1, C_User_Id = ?4, C_DateTime = ?5 "
                               "WHERE Id = ?2 AND Comp_Id = ?3"),
                {c.V[0].Elements()[i], Variant(users[i]), Variant(company), Variant(c.S.UserId), Variant(Now())});
            if (r.rowsAffected != 1)
                refused << QStringLiteral("%1 (no settings row in company %2)").arg(users[i], company);
        }
        work.Commit();
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e) + QStringLiteral(" (no settings were stored)"));
        c.Result = Variant(-1);
        return;
    }
    if (!refused.isEmpty())
        c.LogError(QStringLiteral("settings not stored for %1").arg(refused.join(QStringLiteral(", "))));
    c.Result = Variant(refused.isEmpty() ? 0 : -1);
}

// The answer is the favourite's position among the user's favourites (their order on the server): a screen that
// already is a favourite keeps its place and takes the new caption (the caller renames the node at that position);
// a new one goes to the end, at the position the caller gives (the number of favourites it shows), where the
// caller adds it. The caller keeps the answer in 8 bits, so it is a position, never a record id.
void addNodeToFavoritesTree(TCall &c)
{
    const QString user = c.Text(3).trimmed();
    if (!mayActFor(c.S, user)) {
        c.Result = Variant(-1);
        return;
    }
    Database &db = c.Db();
    const QString caption = c.Text(0);
    const int formId = c.Int(1), wanted = qMax(0, c.Int(2));
    SqlUnitOfWork work(db);
    const SqlResult rows =
        db.Query(QStringLiteral("SELECT Id, FormID FROM S_FavoritesTree WHERE Comp_Id = ?1 AND User_Id = ?2 "
                                "ORDER BY Parent_Id, SubIndex, Id"),
                 {Variant(c.S.CompanyId), Variant(user)});
    for (int i = 0; i < rows.rows.size(); ++i)
        if (rows.rows[i][1].ToInt() == formId) {
            db.Query(QStringLiteral("UPDATE S_FavoritesTree SET Caption = ?1 WHERE Id = ?2"),
                     {Variant(caption), rows.rows[i][0]});
            work.Commit();
            c.Result = Variant(i);
            return;
        }
    const int position = qMax(wanted, int(rows.rows.size()));
    db.Query(QStringLiteral("INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, Parent_Id, SubIndex) "
                            "VALUES (?1, ?2, ?3, ?4, 0, (SELECT ifnull(max(SubIndex) + 1, 0) FROM S_FavoritesTree "
                            "WHERE Comp_Id = ?1 AND User_Id = ?2))"),
             {Variant(c.S.CompanyId), Variant(user), Variant(formId), Variant(caption)});
    work.Commit();
    c.Result = Variant(position);
}

void deleteNodeFromFavoritesTree(TCall &c)
{
    if (!mayActFor(c.S, c.Text(2))) {
        c.Result = Variant(-1);
        return;
    }
    const SqlResult r = c.Db().Query(
        QStringLiteral(
            "DELETE FROM S_FavoritesTree WHERE Comp_Id = ?1 AND User_Id = ?2 AND FormID = ?3 AND Caption = ?4"),
        {Variant(c.S.CompanyId), Variant(c.Text(2).trimmed()), Variant(c.Int(1)), Variant(c.Text(0))});
    c.Result = Variant(int(r.rowsAffected));
}

void updateFavoritesTreeView(TCall &c)
{
    const QString user = c.Text(1).trimmed();
    if (!mayActFor(c.S, user)) {
        c.Result = Variant(-1);
        return;
    }
    const Variant &rows = c.V[0];
    if (!rows.IsNull() && !rows.IsEmpty() && !rows.IsArray())
        throw Exception(QStringLiteral("The favourites are not an array of [FormID, caption, index] rows"));
    Database &db = c.Db();
    SqlUnitOfWork work(db);
    db.Query(QStringLiteral("DELETE FROM S_FavoritesTree WHERE Comp_Id = ?1 AND User_Id = ?2"),
             {Variant(c.S.CompanyId), Variant(user)});
    if (rows.IsArray())
        for (const Variant &r : rows.Elements()) {
            if (!r.IsArray() || r.Elements().size() < 3)
                throw Exception(QStringLiteral("A favourite is not a [FormID, caption, index] row"));
            const TVariantArray &e = r.Elements();
            db.Query(QStringLiteral("INSERT INTO S_FavoritesTree (Comp_Id, User_Id, FormID, Caption, Parent_Id, "
                                    "SubIndex) VALUES (?1, ?2, ?3, ?4, 0, ?5)"),
                     {Variant(c.S.CompanyId), Variant(user), Variant(e[0].ToInt()), Variant(VarToStr(e[1])),
                      Variant(e[2].ToInt())});
        }
    work.Commit();
    c.Result = Variant(1);
}

// ---- data access --------------------------------------------------------------------------------------------------

bool isPreLoginTable(const QString &table)
{
    return table.compare(QLatin1String("S_Constants"), Qt::CaseInsensitive) == 0 ||
        table.compare(QLatin1String("S_Captions"), Qt::CaseInsensitive) == 0;
}

// The condition of a read of a screen's query: the read right of the screen (the screens of the login path and
// FormIDs that are no screen of the catalogue excepted: such queries have no rights of their own), and the filter's
// condition joined with the right's security filter, whose values go to params. Raises "Refused: ..." when the
// role may not read the screen.
QString screenReadCondition(TSession &s, int formId, int dsIndex, const TFormRights &rights, const SqlFilter &filter,
                            SqlParams &params)
{
    const bool screen =
        !s.Db().Query(QStringLiteral("SELECT 1 FROM S_FormList WHERE Id = ?1"), {Variant(formId)}).rows.isEmpty();
    if (!rights.Read && !isSessionScreen(formId) && screen)
        throw Exception(QStringLiteral("Refused: user %1 has no right to view screen %2").arg(s.UserId).arg(formId));
    SqlFilter security;
    try {
        security = SqlBuildFilter(securityFilterRows(s, rights.SecurityFilter), QStringLiteral("sec"));
    } catch (const std::exception &e) {
        refuseStoredFilter(s, formId, dsIndex, rights, ErrorText(e));
    }
    params.append(security.params);
    if (security.condition.isEmpty()) return filter.condition;
    if (filter.condition.isEmpty()) return security.condition;
    return QStringLiteral("(%1) AND (%2)").arg(filter.condition, security.condition);
}

// A plain read of a table (RequestValue with ID 0) reads the secret columns of that table that a screen the user
// reads uses for its job (its settings: the SMTP account, the partners' logins), bound to the session's own rows: the
// table's company (Comp_Id, or the Id of a company setup "C_..."), and for a user's own secrets (the mail accounts,
// the user's record) the session's user. The table must come first and be named once, the fields must name a secret
// column, and the texts hold no sub-query or table function: else nothing is unlocked (the columns read as NULL).
// Returns the columns unlocked; condition takes the bound's condition, params its values.
QSet<QString> secretReadScope(TSession &s, const QString &table, const QString &fields, QString &condition,
                              SqlParams &params)
{
    if (s.SecretScreens.isEmpty()) return {};
    SqlTokens from, named;
    try {
        from = SqlTokenize(table);
        named = SqlTokenize(fields);
    } catch (const std::exception &) {
        return {};
    }
    if (from.isEmpty() || !from.first().isIdentifier()) return {};
    const QString base = from.first().text;
    int instances = 0;
    for (const SqlTokens *list : {&from, &named})
        for (qsizetype i = 0; i < list->size(); ++i) {
            const SqlToken &t = (*list)[i];
            if (t.isWord("SELECT") ||
                (t.kind == SqlToken::Word && t.text.startsWith(QLatin1String("fn_"), Qt::CaseInsensitive)))
                return {};
            const bool qualifier = i + 1 < list->size() && (*list)[i + 1].isOp(".");
            if (t.isIdentifier() && !qualifier && t.text.compare(base, Qt::CaseInsensitive) == 0) ++instances;
        }
    if (instances != 1) return {};
    const QString prefix = base.toUpper() + u'.';
    QSet<QString> unlock;
    for (const QSet<QString> &columns : s.SecretScreens)
        for (const QString &col : columns) {
            if (!col.startsWith(prefix)) continue;
            const QString name = col.mid(prefix.size());
            bool asked = false;
            for (const SqlToken &t : named)
                asked = asked || t.isOp("*") || (t.isIdentifier() && t.text.compare(name, Qt::CaseInsensitive) == 0);
            if (asked) unlock.insert(col);
        }
    if (unlock.isEmpty()) return {};
    QStringList columns;
    for (const QList<Variant> &r :
         s.Db().Query(QStringLiteral("SELECT upper(name) FROM pragma_table_info(?1)"), {Variant(base)}).rows)
        columns << VarToStr(r.first());
    const QString t = SqlQuoteIdentifier(base);
    QStringList terms;
    if (columns.contains(QStringLiteral("COMP_ID")))
        terms << QStringLiteral("%1.Comp_Id = :corvan_secret_company").arg(t);
    else if (base.startsWith(QLatin1String("C_"), Qt::CaseInsensitive) && columns.contains(QStringLiteral("ID")))
        terms << QStringLiteral("%1.Id = :corvan_secret_company").arg(t);
    if (base.compare(QLatin1String("N_EMailAccount"), Qt::CaseInsensitive) == 0)
        terms << QStringLiteral("%1.User_Id = :corvan_secret_user").arg(t);
    else if (base.compare(QLatin1String("N_Users"), Qt::CaseInsensitive) == 0)
        terms << QStringLiteral("%1.Id = :corvan_secret_user").arg(t);
    params.add(QStringLiteral("corvan_secret_company"), Variant(s.CompanyId));
    params.add(QStringLiteral("corvan_secret_user"), Variant(s.UserId));
    condition = terms.join(QStringLiteral(" AND "));
    return unlock;
}

void requestValue(TCall &c)
{
    const int id = c.Int(0);
    const QString table = c.Text(1).trimmed(), fields = c.Text(2).trimmed();
    const bool all = c.V[5].ToBool();
    if (!c.S.LoggedIn) {
        // Before login only the texts of the login dialog: a plain read of S_Constants or S_Captions columns.
        bool ok = id == 0 && isPreLoginTable(table) && !fields.isEmpty();
        QSet<QString> seen;
        for (const QString &f : splitFields(fields)) {
            ok = ok && SqlIsPlainIdentifier(f);
            // A column named twice only multiplies the answer.
            if (ok && seen.contains(f.toUpper()))
                throw Exception(QStringLiteral("Refused: the column %1 is named twice in a read before the login")
                                    .arg(TServerLog::Clip(f)));
            seen.insert(f.toUpper());
        }
        if (!ok) throw Exception(QStringLiteral("Log in first"));
    }
    c.V[4] = Variant::Null();
    try {
        const SqlFilter filter = SqlBuildFilter(c.V[3], QStringLiteral("flt"), c.S.Context().MaxInValues);
        QString select;
        QStringList wanted;
        SqlParams params = filter.params;
        if (id == 0) {
            if (fields.isEmpty() || table.isEmpty())
                throw Exception(QStringLiteral("RequestValue with ID 0 needs a table and fields"));
            select = QStringLiteral("SELECT %1 FROM %2").arg(fields, table);
        } else if (id > 0) {
            // A selector's count of a stored query stands for the list it counts: the same read right and security
            // filter, so a typed value never fills a record with a row the user's list hides.
            const SqlResult q = c.Db().Query(
                QStringLiteral("SELECT SQLText, Form_Id, Ds_Index FROM S_QueryList WHERE Id = ?1"), {Variant(id)});
            if (q.rows.isEmpty()) throw Exception(QStringLiteral("There is no stored query %1").arg(id));
            select = VarToStr(q.rows.first().first());
            wanted = splitFields(fields);
            const int formId = q.rows.first()[1].ToInt();
            const TFormRights rights = formRights(c.S, formId);
            const QString condition =
                screenReadCondition(c.S, formId, q.rows.first()[2].ToInt(), rights, filter, params);
            if (!condition.isEmpty() || !filter.orderBy.isEmpty())
                select = SqlComposeSelect(select, condition, filter.orderBy);
            addSessionParams(c.S, params);
        } else {
            select = table;
            wanted = splitFields(fields);
        }
        // The secret columns a plain read may take, and the rows it is bound to then.
        QSet<QString> secrets;
        QString condition = filter.condition;
        if (id == 0) {
            QString bound;
            secrets = secretReadScope(c.S, table, fields, bound, params);
            if (!bound.isEmpty())
                condition = condition.isEmpty() ? bound : QStringLiteral("(%1) AND (%2)").arg(condition, bound);
        }
        if (id <= 0 && (!condition.isEmpty() || !filter.orderBy.isEmpty()))
            select = SqlComposeSelect(select, condition, filter.orderBy);
        SqlResult r;
        SqlSecretUnlock unlock(c.Db(), secrets);
        if (id == 0) {
            // The table and field texts may join and call table functions, but they make one SELECT: a second
            // statement (after ";" or without it, as batches allow) or an exec is refused, not run.
            const SqlPlan plan = SqlTranslate(select, c.Db().Procedures());
            if (plan.statements.size() != 1 || plan.statements.first().kind != SqlPlanStatement::Statement ||
                !plan.statements.first().returnsRows)
                throw Exception(
                    QStringLiteral("RequestValue with ID 0 reads one SELECT; the table or field text holds more"));
            r = c.Db().Run(plan, params);
        } else {
            r = c.Db().Execute(select, params);
        }
        QList<int> take;
        for (const QString &f : wanted) {
            const int i = r.columnIndex(columnName(f));
            if (i < 0) throw Exception(QStringLiteral("The result has no column \"%1\"").arg(f));
            take.append(i);
        }
        QList<QList<Variant>> rows;
        for (QList<Variant> &row : r.rows) {
            if (take.isEmpty()) {
                rows.append(std::move(row));
                continue;
            }
            QList<Variant> out;
            for (int i : take) out.append(row[i]);
            rows.append(std::move(out));
        }
        if (!rows.isEmpty()) {
            if (all)
                c.V[4] = rowsOf(rows);
            else if (rows.first().size() == 1)
                c.V[4] = rows.first().first();
            else
                c.V[4] = Variant(TVariantArray(rows.first()));
        }
        c.Result = Variant(int(rows.size()));
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e));
        c.V[4] = Variant::Null();
        c.Result = Variant(-1);
        // A routine the client's own statement runs says why it refused: the screen shows it beside its message.
        if (id < 0) c.Why = ErrorText(e);
    }
}

void requestData(TCall &c)
{
    c.V[6] = Variant::Null();
    try {
        auto p = c.S.Provider(c.Text(2));
        if (!p) throw Exception(QStringLiteral("Provider \"%1\" not found").arg(c.Text(2)));
        Database &db = c.Db();
        const SqlResult q = db.Query(
            QStringLiteral(
                "SELECT Id, SQLText, BaseTable, KeyFields FROM S_QueryList WHERE Form_Id = ?1 AND Ds_Index = ?2"),
            {Variant(c.Int(0)), Variant(c.Int(1))});
        if (q.rows.isEmpty())
            throw Exception(QStringLiteral("Screen %1 has no query for dataset %2").arg(c.Int(0)).arg(c.Int(1)));
        const QList<Variant> &row = q.rows.first();
        // The read right of the screen (the screens of the login path excepted), and its security filter.
        const int formId = c.Int(0);
        const TFormRights rights = formRights(c.S, formId);
        // A query of a FormID that is no screen of the catalogue has no rights of its own: the client reads such
        // queries for the screens that show them (reloads of a screen's lists).
        const SqlFilter filter = SqlBuildFilter(c.V[3], QStringLiteral("flt"), c.S.Context().MaxInValues);
        SqlParams security;
        const QString condition = screenReadCondition(c.S, formId, c.Int(1), rights, filter, security);
        const QString order = c.Text(4).trimmed().isEmpty() ? filter.orderBy : SqlCheckOrderBy(c.Text(4));
        TProviderQuery pq;
        pq.Sql = VarToStr(row[1]);
        if (!condition.isEmpty() || !order.isEmpty()) pq.Sql = SqlComposeSelect(pq.Sql, condition, order);
        SqlTranslate(pq.Sql, db.Procedures());   // a query that does not translate fails here, not at the open
        // A security filter naming a column the query does not have fails here, naming the rights group.
        if (!rights.SecurityFilter.isEmpty()) {
            const QString fault = StatementFault(db, pq.Sql);
            if (!fault.isEmpty()) refuseStoredFilter(c.S, formId, c.Int(1), rights, fault);
        }
        pq.Params = filter.params;
        pq.Params.append(security);
        // What an apply may write: the rows of the screen's own query and the rights' security filter (the client's
        // filter is the user's choice, not a bound). Administrators have no such bound.
        if (!c.S.IsAdmin()) {
            const SqlFilter bound =
                SqlBuildFilter(securityFilterRows(c.S, rights.SecurityFilter), QStringLiteral("sec"));
            pq.BoundSql =
                bound.condition.isEmpty() ? VarToStr(row[1]) : SqlComposeSelect(VarToStr(row[1]), bound.condition);
        }
        pq.FormId = formId;
        pq.DsIndex = c.Int(1);
        // A detail dataset takes the kinds of write the screen's sub-detail rights leave to it.
        const int kinds = c.S.IsAdmin() ? 7 : SqlSubDetailKinds(rights.SubDetails, c.Int(1));
        pq.CanEdit = rights.Edit && (kinds & SqlGuardPolicy::EditRight) != 0;
        pq.CanInsert = rights.Insert && (kinds & SqlGuardPolicy::InsertRight) != 0;
        pq.CanDelete = rights.Delete && (kinds & SqlGuardPolicy::DeleteRight) != 0;
        // The secret columns the screen uses for its job: its own query reads them (bound to the session's rows).
        pq.Secrets = c.S.SecretScreens.value(formId);
        for (const QList<Variant> &f :
             db.Query(QStringLiteral("SELECT FieldName, Updatable, Origin FROM S_FieldList WHERE SQL_ID = ?1"),
                      {row[0]})
                 .rows) {
            const QString field = VarToStr(f[0]).trimmed();
            if (VarToStr(f[1]).trimmed() == QLatin1String("0")) pq.NotUpdatable << field;
            if (!f[2].IsNull()) pq.FieldOrigins.insert(field.toUpper(), VarToStr(f[2]).trimmed());
        }
        // The user's column rights: their read-only columns are not changed by an apply, and they mark the
        // descriptions.
        const QHash<QString, TColumnRight> columnRights =
            UserColumnRights(db, c.S.CompanyId, c.S.UserId, c.S.IsAdmin(), formId, c.Int(1));
        for (auto it = columnRights.cbegin(); it != columnRights.cend(); ++it)
            if (it->ReadOnly) pq.ReadOnlyByRights << it.key();
        // The values the server binds (filter rows, security filter, the session's own) are never the client's: a
        // provider's open may set the screen's parameters only.
        for (const auto &nv : pq.Params.named) pq.ServerBound.insert(nv.first.toUpper());
        SqlParams session;
        addSessionParams(c.S, session);
        for (const auto &nv : session.named) pq.ServerBound.insert(nv.first.toUpper());
        addScreenParams(c.V[5], pq.Params);
        pq.Params.append(session);   // screens send no parameters unless their query needs more
        pq.BaseTable = VarToStr(row[2]).trimmed();
        if (!pq.BaseTable.isEmpty() && !SqlIsPlainIdentifier(pq.BaseTable))
            throw Exception(QStringLiteral("The base table \"%1\" of query %2 is not a table name")
                                .arg(pq.BaseTable)
                                .arg(row[0].ToInt()));
        for (const QString &k : VarToStr(row[3]).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
            if (!k.trimmed().isEmpty()) pq.KeyFields.append(k.trimmed());
        p->SetQuery(pq);
        if (c.Int(7) == 1) {
            c.V[6] = fieldRows(db, row[0].ToInt());
            ApplyColumnRights(c.V[6], columnRights);
        }
        c.Result = Variant(0);
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e));
        c.Result = Variant(-1);
    }
}

void createDynamicProvider(TCall &c)
{
    c.V[0] = Variant(c.S.CreateProvider());
    c.Result = Variant(0);
}

void deleteDynamicProvider(TCall &c)
{
    c.Result = Variant(c.S.DeleteProvider(c.Text(0)) ? 0 : -1);
}

// The numbers a saving screen asks for in UpdateClientData's OwnerData: rows [series, field, record id, table,
// company, business group] (TfBaseEdit::GetOwnerData), one per record whose number-series field is empty. Each is
// drawn from its series for the business group (usp_GetNextSerieNo, which keeps a session to its company's series)
// and written into the field of the record of the session's company while it is still empty, in the caller's unit
// of work. A row without a table names none of the field's origin: the base table of a provider of the call that
// has the column and the record is meant. The table must be the base table of a provider of the call and the field
// one of its columns, else the save fails; a row without a series draws nothing (the field stays empty).
void applyOwnerNumbers(TCall &c, const Variant &owner, const QStringList &baseTables)
{
    if (owner.IsNull() || owner.IsEmpty()) return;
    if (!owner.IsArray()) throw Exception(QStringLiteral("The numbering requests are not an array"));
    Database &db = c.Db();
    auto columnsOf = [&db](const QString &table) {
        QStringList names;
        for (const QList<Variant> &col :
             db.Query(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {Variant(table)}).rows)
            names << VarToStr(col.first()).toUpper();
        return names;
    };
    for (const Variant &row : owner.Elements()) {
        const QList<Variant> v = row.IsArray() ? row.Elements() : QList<Variant>();
        if (v.size() < 6)
            throw Exception(QStringLiteral("A numbering request is not [series, field, id, table, company, group]"));
        const QString series = VarToStr(v[0]).trimmed(), field = VarToStr(v[1]).trimmed(),
                      id = VarToStr(v[2]).trimmed(), group = VarToStr(v[5]).trimmed();
        QString table = VarToStr(v[3]).trimmed();
        if (series.isEmpty()) continue;
        if (!SqlIsPlainIdentifier(field))
            throw Exception(QStringLiteral("The numbering request names no plain field: %1").arg(field));
        if (table.isEmpty())
            for (const QString &t : baseTables)
                if (SqlIsPlainIdentifier(t) && columnsOf(t).contains(field.toUpper()) &&
                    !db.Query(QStringLiteral("SELECT 1 FROM \"%1\" WHERE Id = ?1").arg(t), {Variant(id)})
                         .rows.isEmpty()) {
                    table = t;
                    break;
                }
        if (!SqlIsPlainIdentifier(table))
            throw Exception(
                QStringLiteral("The numbering request of %1 names no plain table: \"%2\"").arg(field, table));
        // Only a table the call changes through its providers (whose screens' rights the apply has checked).
        if (!baseTables.contains(table, Qt::CaseInsensitive))
            throw Exception(
                QStringLiteral("The numbering request names %1, which the save does not change").arg(table));
        const QStringList columns = columnsOf(table);
        if (!columns.contains(field.toUpper()))
            throw Exception(QStringLiteral("The table %1 has no column %2 to number").arg(table, field));
        const bool hasCompany = columns.contains(QStringLiteral("COMP_ID"));
        // A number another record of the company holds already in the field (typed, or drawn before the series
        // was reset) is passed over: the series gives its next one.
        const QString taken = QStringLiteral("SELECT 1 FROM \"%1\" WHERE \"%2\" = ?1 AND Id <> ?2%3 LIMIT 1")
                                  .arg(table, field, hasCompany ? QStringLiteral(" AND Comp_Id = ?3") : QString());
        QString number;
        for (int tries = 0;; ++tries) {
            const SqlResult next =
                db.CallProcedure(QStringLiteral("usp_GetNextSerieNo"), {Variant(series), Variant(group)});
            number = VarToStr(next.rows.value(0).value(0));
            if (number.isEmpty()) throw Exception(QStringLiteral("The series %1 gave no number").arg(series));
            SqlParams probe{Variant(number), Variant(id)};
            if (hasCompany) probe.positional.append(Variant(c.S.CompanyId));
            if (db.Query(taken, probe).rows.isEmpty()) break;
            if (tries >= 10000)
                throw Exception(QStringLiteral("The series %1 has no free number for %2").arg(series, field));
        }
        // Names checked above; every value bound.
        const QString sql =
            QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?1 WHERE Id = ?2 AND ifnull(trim(\"%2\"), '') = ''%3")
                .arg(table, field, hasCompany ? QStringLiteral(" AND Comp_Id = ?3") : QString());
        SqlParams params{Variant(number), Variant(id)};
        if (hasCompany) params.positional.append(Variant(c.S.CompanyId));
        db.Query(sql, params);
    }
}

// The reason of a refused save as the user reads it: which field or which rule, in Bulgarian. A field is named by
// its caption in the screens of the providers' queries (else by its name); a text the database's own rules raise
// in Bulgarian goes as it is; anything else is named as the server's answer.
QString saveRefusal(TCall &c, const QString &error, const QList<int> &forms)
{
    // The caption of a field in the providers' screens, empty when it has none.
    auto captionOf = [&](QString field) {
        const qsizetype dot = field.lastIndexOf(u'.');
        if (dot >= 0) field = field.mid(dot + 1);
        field = field.trimmed();
        QStringList ids;
        for (int f : forms) ids << QString::number(f);
        if (ids.isEmpty() || !SqlIsPlainIdentifier(field)) return QString();
        const SqlResult r =
            c.Db().Query(QStringLiteral("SELECT f.Caption FROM S_FieldList f JOIN S_QueryList q ON q.Id = f.SQL_ID "
                                        "WHERE q.Form_Id IN (%1) AND f.FieldName = ?1 AND f.Caption GLOB '*[А-я]*' "
                                        "ORDER BY q.Ds_Index, q.Id LIMIT 1")
                             .arg(ids.join(u',')),
                         {Variant(field)});
        return r.rows.isEmpty() ? QString() : VarToStr(r.rows.first().first()).trimmed();
    };
    auto caption = [&](const QString &field) {
        const QString known = captionOf(field);
        return QStringLiteral("„%1“").arg(known.isEmpty() ? field.mid(field.lastIndexOf(u'.') + 1).trimmed() : known);
    };
    // The company's own column is left out: a save never changes the session's company.
    auto captions = [&](const QString &list) {
        QStringList out;
        for (const QString &f : list.split(u',', Qt::SkipEmptyParts))
            if (!f.trimmed().endsWith(QLatin1String("Comp_Id"), Qt::CaseInsensitive)) out << caption(f);
        return out.join(QStringLiteral(", "));
    };
    // A rule's expression with its field names given as their captions ("Rate > 0" reads "„Курс“ > 0").
    auto rule = [&](const QString &expression) {
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z_]\\w*\\b"));
        static const QRegularExpression sqlWord(
            QStringLiteral("^(AND|OR|NOT|IN|IS|NULL|LIKE|BETWEEN|ifnull|length|trim|abs|coalesce)$"),
            QRegularExpression::CaseInsensitiveOption);
        QString out;
        qsizetype at = 0;
        for (auto it = word.globalMatch(expression); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            out += expression.mid(at, w.capturedStart() - at);
            const QString known = sqlWord.match(w.captured()).hasMatch() ? QString() : captionOf(w.captured());
            out += known.isEmpty() ? w.captured() : QStringLiteral("„%1“").arg(known);
            at = w.capturedEnd();
        }
        return out + expression.mid(at);
    };
    static const QRegularExpression notNull(QStringLiteral("NOT NULL constraint failed: ([\\w.]+)"));
    static const QRegularExpression unique(QStringLiteral("UNIQUE constraint failed: ([\\w., ]+)"));
    static const QRegularExpression check(QStringLiteral("CHECK constraint failed: (.+)"));
    static const QRegularExpression right(
        QStringLiteral("Refused: no right to (add|edit|delete) records in screen (\\d+)"));
    static const QRegularExpression column(QStringLiteral("Refused: the field (\\w+) is read-only in screen (\\d+)"));
    static const QRegularExpression lock(
        QStringLiteral("Refused: record \\d+: document (\\S+) is being edited by user (.+) \\(its edit lock\\)"));
    static const QRegularExpression bound(QStringLiteral("Refused: record (\\d+) (would leave|is not among) the rows"));
    static const QRegularExpression cyrillic(QStringLiteral("[А-я]"));
    QRegularExpressionMatch m;
    if ((m = notNull.match(error)).hasMatch())
        return QStringLiteral("Полето %1 трябва да бъде попълнено.").arg(caption(m.captured(1)));
    if ((m = unique.match(error)).hasMatch())
        return QStringLiteral("Вече има запис със същата стойност на %1; стойността трябва да е единствена.")
            .arg(captions(m.captured(1)));
    if ((m = check.match(error)).hasMatch())
        return QStringLiteral("Записът не спазва правилото %1.").arg(rule(m.captured(1).trimmed()));
    if (error.contains(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral("Записът сочи към запис, който го няма, или други записи сочат към него.");
    if ((m = right.match(error)).hasMatch()) {
        const QString what = m.captured(1) == QLatin1String("add") ? QStringLiteral("да добавяте")
            : m.captured(1) == QLatin1String("edit")               ? QStringLiteral("да променяте")
                                                                   : QStringLiteral("да изтривате");
        return QStringLiteral("Нямате право %1 записи в екран %2.").arg(what, m.captured(2));
    }
    if ((m = column.match(error)).hasMatch())
        return QStringLiteral("Полето %1 е само за четене за вас в екран %2 (права по колони).")
            .arg(caption(m.captured(1)), m.captured(2));
    if ((m = lock.match(error)).hasMatch())
        return QStringLiteral("Документът се редактира в момента от потребител %1.").arg(m.captured(2).trimmed());
    if ((m = bound.match(error)).hasMatch())
        return QStringLiteral("Запис %1 е извън записите, които екранът ви показва (неговата заявка и филтърът "
                              "по права).")
            .arg(m.captured(1));
    if (cyrillic.match(error).hasMatch()) return error;
    return QStringLiteral("Сървърът отказа записа: %1").arg(error);
}

void updateClientData(TCall &c)
{
    const Variant &list = c.V[0];
    if (list.IsNull() || list.IsEmpty()) {
        c.Result = Variant(0);
        return;
    }
    QList<int> forms;   // the screens of the providers: their captions name a refused field
    try {
        if (!list.IsArray()) throw Exception(QStringLiteral("The change-packet list is not an array"));
        // Decode and check everything before anything is written.
        QList<QPair<std::shared_ptr<TServerProvider>, TChangePacket>> work;
        for (const Variant &e : list.Elements()) {
            if (!e.IsArray() || e.Elements().size() != 2 || !e.Elements()[0].IsStr())
                throw Exception(QStringLiteral("A change-packet element is not [provider name, change packet]"));
            const QString name = e.Elements()[0].ToString();
            auto p = c.S.Provider(name);
            if (!p) throw Exception(QStringLiteral("Provider \"%1\" not found").arg(name));
            work.append({p, ChangePacketFromVariant(e.Elements()[1])});
        }
        for (const auto &w : work) forms << w.first->Query().FormId;
        SqlUnitOfWork unit(c.Db());
        QStringList baseTables;
        for (const auto &w : work) {
            w.first->Apply(w.second);
            baseTables << w.first->BaseTable();
        }
        applyOwnerNumbers(c, c.V[1], baseTables);
        unit.Commit();
        c.Result = Variant(0);
    } catch (const ERecordChanged &e) {
        // A record another session changed or deleted since it was read: its own answer, so that the client can
        // offer to read the record again.
        c.LogError(ErrorText(e) + QStringLiteral(" (nothing was saved)"));
        c.Result = Variant(-2);
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e) + QStringLiteral(" (nothing was saved)"));
        c.Result = Variant(-1);
        // The user is told why: the reason goes beside the result.
        try {
            c.Why = saveRefusal(c, ErrorText(e), forms);
        } catch (const std::exception &) {
            c.Why = QStringLiteral("Сървърът отказа записа: %1").arg(ErrorText(e));
        }
    }
}

void flowFields(TCall &c)
{
    c.Result = Variant(0);
}

void executeSQLScript(TCall &c)
{
    try {
        c.Db().Execute(c.Text(0));
        c.Result = Variant(0);
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e));
        c.Result = Variant(-1);
        // The result says only that the batch failed; why goes to the session's own channel as an error message
        // (protocol.md 6.1), which the client shows in its server-message window.
        QCborMap arg;
        arg.insert(QStringLiteral("Message"), QStringLiteral("Скриптът не е изпълнен: ") + ErrorText(e));
        arg.insert(QStringLiteral("Arg"), QStringLiteral("-1"));
        c.S.Context().Registry->Push(c.S.Id(), QString(), arg);
    }
}

void executeStoredProcedure(TCall &c)
{
    try {
        QList<Variant> args;
        if (c.V[1].IsArray())
            args = c.V[1].Elements();
        else if (!c.V[1].IsNull() && !c.V[1].IsEmpty())
            args.append(c.V[1]);
        c.Db().CallProcedure(c.Text(0).trimmed(), args);
        c.Result = Variant(0);
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e));
        c.Result = Variant(-1);
    }
}

template <void (Database::*Op)()> void transaction(TCall &c)
{
    c.V[0] = Variant(QString());
    try {
        (c.Db().*Op)();
        c.Result = Variant(0);
    } catch (const std::exception &e) {
        c.V[0] = Variant(ErrorText(e));
        c.Result = Variant(-1);
    }
}

void getServereDate(TCall &c)
{
    c.Result = Variant(Now());
}

// ---- locks and numbering ------------------------------------------------------------------------------------------

QString databaseName(TCall &c)
{
    return c.S.Context().Databases[c.S.DatabaseIndex()].Name;
}

void checkOutDocument(TCall &c)
{
    c.V[2] = Variant(QString());
    const QString doc = c.Text(0).trimmed();
    if (doc.isEmpty()) {
        c.Result = Variant(0);
        return;
    }
    QString holder;
    const int r = c.S.Context().Registry->CheckOut(databaseName(c), doc, c.S.Id(), c.S.UserId, holder);
    c.V[2] = Variant(holder);
    c.Result = Variant(r);
}

void checkInDocument(TCall &c)
{
    c.Result = Variant(c.S.Context().Registry->CheckIn(databaseName(c), c.Text(0), c.S.Id()) ? 0 : -1);
}

void getNextSerieNo(TCall &c)
{
    c.V[2] = Variant(QString());
    try {
        const SqlResult r = c.Db().CallProcedure(QStringLiteral("usp_GetNextSerieNo"),
                                                 {Variant(c.Text(0).trimmed()), Variant(c.Text(1).trimmed())});
        c.V[2] = r.rows.first().first();
        c.Result = Variant(0);
    } catch (const std::exception &e) {
        c.LogError(ErrorText(e));
        c.Result = Variant(-1);
    }
}

void getAbsoluteNoSerie_Id(TCall &c)
{
    // A company's own setting ("AbsoluteNoSerie_Id.<company>") before the server-wide one; only a series of the company.
    Database &db = c.Db();
    QString id = option(db, QStringLiteral("AbsoluteNoSerie_Id.") + c.S.CompanyId);
    if (id.isEmpty()) id = option(db, QStringLiteral("AbsoluteNoSerie_Id"));
    const bool ours = !id.isEmpty() &&
        !db.Query(QStringLiteral("SELECT 1 FROM N_Series WHERE Id = ?1 AND Comp_Id = ?2 AND Active = 1"),
                  {Variant(id), Variant(c.S.CompanyId)})
             .rows.isEmpty();
    c.Result = Variant(ours ? id : QString());
}

// ---- posting and annulment ----------------------------------------------------------------------------------------

// A posting, an annulment or a figure whose work no package of this server does yet: refused naming the method, so
// that no caller takes it as done (nothing is written, and the client's call raises with the text). A package serves
// the method by registering its routine srv_<Method> (packageMethod).
void notAvailable(TCall &c)
{
    throw Exception(QStringLiteral("%1 is not available on this server").arg(QString::fromLatin1(c.M.Name)));
}

// The ids of the lines a provider of the session holds over Table (its query as the screen last opened it).
enum class TProviderLines { Read, NotOfTable, NoIds };
TProviderLines providerLineIds(TCall &c, QLatin1String Table, TVariantArray &Ids)
{
    const std::shared_ptr<TServerProvider> p = c.S.Provider(c.Text(0).trimmed());
    if (!p || !p->HasQuery() || p->BaseTable().compare(Table, Qt::CaseInsensitive) != 0)
        return TProviderLines::NotOfTable;
    const SqlResult lines = c.Db().Execute(p->Query().Sql, p->Query().Params);
    const int idColumn = lines.columnIndex(QStringLiteral("Id"));
    if (idColumn < 0) return TProviderLines::NoIds;
    for (const QList<Variant> &row : lines.rows) Ids.append(row[idColumn]);
    return TProviderLines::Read;
}

// The line ids of a journal's provider for its posting; false, logged and answered -1, when it holds none.
bool journalLineIds(TCall &c, QLatin1String Table, const QString &What, TVariantArray &Ids)
{
    switch (providerLineIds(c, Table, Ids)) {
    case TProviderLines::Read:
        return true;
    case TProviderLines::NotOfTable:
        c.LogError(QStringLiteral("provider \"%1\" holds no %2; nothing was posted").arg(c.Text(0), What));
        break;
    case TProviderLines::NoIds:
        c.LogError(QStringLiteral("provider \"%1\" gives no line ids; nothing was posted").arg(c.Text(0)));
        break;
    }
    c.Result = Variant(-1);
    return false;
}

// PostPayJournal(ProvName, out outCreatedDocs): the journal lines the provider holds (its query as the screen last
// opened it: the lines of its batch) are posted by the base package's usp_PostPayJournal, all or nothing; its answer
// is the method's. A provider the session does not have, or one that holds no journal lines, answers -1 and posts
// nothing.
void postPayJournal(TCall &c)
{
    c.V[1] = Variant::Null();
    TVariantArray ids;
    if (!journalLineIds(c, QLatin1String("G_LJournalLine"), QStringLiteral("journal lines"), ids)) return;
    const SqlResult r = c.Db().CallProcedure(
        QStringLiteral("usp_PostPayJournal"),
        {Variant(c.S.CompanyId), Variant(c.S.BGroupId), Variant(c.S.UserId), Variant(c.S.Id()), Variant(ids)});
    c.V[1] = r.rows.value(0).value(1);
    c.Result = Variant(r.rows.value(0).value(0).ToInt());
}

// PostItemJournal(ProvName, JournalType, out outCreatedDocs): the item journal lines the provider holds (its query as
// the screen last opened it: the lines of its batch) are posted by the inventory package's usp_PostItemJournal of the
// journal type, all or nothing; its answer is the method's. A provider the session does not have, or one that holds
// no item journal lines, answers -1 and posts nothing; without the package's routine the method is refused as not
// available.
void postItemJournal(TCall &c)
{
    c.V[2] = Variant::Null();
    if (!c.Db().Procedures().Find(QStringLiteral("usp_PostItemJournal"))) {
        notAvailable(c);
        return;
    }
    TVariantArray ids;
    if (!journalLineIds(c, QLatin1String("G_ItemJournalLine"), QStringLiteral("item journal lines"), ids)) return;
    const SqlResult r = c.Db().CallProcedure(QStringLiteral("usp_PostItemJournal"),
                                             {Variant(c.S.CompanyId), Variant(c.S.BGroupId), Variant(c.S.UserId),
                                              Variant(c.S.Id()), Variant(c.Int(1)), Variant(ids)});
    c.V[2] = r.rows.value(0).value(1);
    c.Result = Variant(r.rows.value(0).value(0).ToInt());
}

// PostFAJournal(ProvName, GLIntegr, out outResult): the fixed-asset journal lines the provider holds (its query as
// the screen last opened it: the lines of its batch) are posted by the fixed-asset package's srv_PostFAJournal, all
// or nothing; a ProvName that names no provider of the session of fixed-asset journal lines is handed to the routine
// as it is (a batch's id or line ids). Without the routine the method is refused as not available.
void postFAJournal(TCall &c)
{
    const QString routine = QStringLiteral("srv_PostFAJournal");
    if (!c.Db().Procedures().Find(routine)) {
        notAvailable(c);
        return;
    }
    c.V[2] = Variant::Null();
    Variant lines(c.Text(0).trimmed());
    TVariantArray ids;
    if (providerLineIds(c, QLatin1String("G_FAJournalLine"), ids) != TProviderLines::NotOfTable) lines = Variant(ids);
    const SqlResult r = c.Db().CallProcedure(
        routine,
        {Variant(c.S.CompanyId), Variant(c.S.BGroupId), Variant(c.S.UserId), Variant(c.S.Id()), lines, c.V[1]});
    c.V[2] = r.rows.value(0).value(1);
    c.Result = Variant(r.rows.value(0).value(0).ToInt());
}

// ---- prices, dues, receipts: the stand-in keeps no prices, stock or dues ------------------------------------------

void getCurrencyRate(TCall &c)
{
    // The company's rate of the currency on the day (fn_GetCurrRate: 1 for the local currency; -1 = no rate).
    const SqlResult r = c.Db().Query(QStringLiteral("SELECT fn_GetCurrRate(?1, ?2, ?3)"),
                                     {Variant(c.Text(0).trimmed()), Variant(c.Int(2)),
                                      c.V[1].IsNull() || c.V[1].IsEmpty() ? Variant() : Variant(c.V[1].ToDateTime())});
    const double rate = r.rows.isEmpty() ? 0.0 : r.rows.first().first().ToDouble();
    c.V[3] = Variant(rate > 0 ? rate : 0.0);
    c.Result = Variant(rate > 0 ? 0 : -1);
}

// The unit costs of a sale document of the session's company, by the sales package's usp_CheckItemUnitCost: 1 a
// line sells below its cost, 0 none does, -1 the check could not be made (logged: no such document, no sale
// documents, a server without the package's routine).
void checkItemUnitCost(TCall &c)
{
    const QString routine = QStringLiteral("usp_CheckItemUnitCost");
    int r = -1;
    if (!c.Db().Procedures().Find(routine)) {
        c.LogError(QStringLiteral("The server has no %1: it keeps no sale documents").arg(routine));
    } else {
        try {
            const SqlResult answer = c.Db().CallProcedure(
                routine, {Variant(c.S.CompanyId), Variant(c.Text(0).trimmed()), Variant(c.Int(1))});
            if (answer.rows.size() == 1 && !answer.rows[0].isEmpty())
                r = answer.rows[0][0].ToInt();
            else
                c.LogError(QStringLiteral("%1 answered %2 rows").arg(routine).arg(answer.rows.size()));
        } catch (const std::exception &e) {
            c.LogError(QString::fromUtf8(e.what()));
        }
    }
    c.Result = Variant(r);
}

// Line prices from the item card of the session's company (N_Item of the items package), for a server without the
// prices package's routines (srv_GetSaleLinePrice and the others apply its price and discount rows). The request's item code and the document's currency factor sit at the given
// places of its array; -1 (logged) for an unknown item, a request that is no array, or a database without items.
struct TItemAnswer {
    bool found = false;
    double unitPrice = 0, lastDirectCost = 0, unitCost = 0, factor = 1;
};
TItemAnswer itemOfRequest(TCall &c, int itemAt, int factorAt)
{
    TItemAnswer a;
    const Variant &in = c.V[0];
    if (!VarIsArray(in) || VarArrayHighBound(in) - VarArrayLowBound(in) < qMax(itemAt, factorAt)) {
        c.LogError(QStringLiteral("the request is no array of the line's values"));
        return a;
    }
    const int lo = VarArrayLowBound(in);
    const QString item = VarToStr(in[lo + itemAt]).trimmed();
    if (factorAt >= 0) {
        bool ok = false;
        const double f = VarToStr(in[lo + factorAt]).toDouble(&ok);
        a.factor = ok && f > 0 ? f : 1;
    }
    if (!DatabaseHasTable(c.Db(), QStringLiteral("N_Item"))) {
        c.LogError(QStringLiteral("the database keeps no items"));
        return a;
    }
    const SqlResult r = c.Db().Query(QStringLiteral("SELECT UnitPrice, LastDirectCost, UnitCost FROM N_Item "
                                                    "WHERE Comp_Id = ?1 AND Id = ?2"),
                                     {Variant(c.S.CompanyId), Variant(item)});
    if (r.rows.isEmpty()) {
        c.LogError(QStringLiteral("no item %1 in company %2").arg(item, c.S.CompanyId));
        return a;
    }
    a.found = true;
    a.unitPrice = r.rows[0][0].ToDouble();
    a.lastDirectCost = r.rows[0][1].ToDouble();
    a.unitCost = r.rows[0][2].ToDouble();
    return a;
}

// Sale price (request: contragent, item, unit, quantity, date, base quantity, VAT groups, prices with VAT, currency
// factor, ...): the item's unit price in the document's currency; every item may take a discount.
void getSaleLinePrice(TCall &c)
{
    const TItemAnswer a = itemOfRequest(c, 1, 9);
    c.V[1] = Variant(a.found ? a.unitPrice / a.factor : 0.0);
    c.V[2] = Variant(a.found ? 1 : 0);
    c.Result = Variant(a.found ? 0 : -1);
}
// Sale discount: no discount rules are kept (0), the item's unit cost, no maximum.
void getSaleLineDiscount(TCall &c)
{
    const TItemAnswer a = itemOfRequest(c, 1, -1);
    c.V[1] = Variant(0.0);
    c.V[2] = Variant(a.found ? a.unitCost : 0.0);
    c.V[3] = Variant(0.0);
    c.Result = Variant(a.found ? 0 : -1);
}
// Purchase price (request: vendor, item, unit, quantity, date, base quantity, VAT groups, prices with VAT, currency
// factor, ...): the item's last direct cost in the document's currency.
void getPurchLinePrice(TCall &c)
{
    const TItemAnswer a = itemOfRequest(c, 1, 9);
    c.V[1] = Variant(a.found ? a.lastDirectCost / a.factor : 0.0);
    c.Result = Variant(a.found ? 0 : -1);
}

void noData(TCall &c)   // the documented "nothing found / not used" answer: -1, outputs empty
{
    for (int i = 0; i < c.M.ParamCount(); ++i)
        if (c.M.Params[i].Dir == TParamDir::Out)
            c.V[i] = c.M.Params[i].Kind == TParamKind::Variant ? Variant::Null() : Variant();
    c.Result = Variant(-1);
}

// ---- methods a package serves ------------------------------------------------------------------------------------

// A method whose work belongs to a package (the posting of a kind of document, its counts and receipts, and every
// method without a handler of the server's own) is served by the package's routine "srv_<Method>" when one is
// registered, so a package serves a method by registering the routine, never by an entry of the table. The routine
// is called with the session's company, business group, user and session id followed by the method's in and var
// parameters in wire order, as one unit of work (all or nothing). It answers one row: the method's result, then one
// value per var or out parameter in wire order. A routine that raises refuses with its reason: nothing is written
// and the error reaches the client with the text. Without the routine the method answers as Fallback does.
template <THandler Fallback> void packageMethod(TCall &c)
{
    const QString routine = QStringLiteral("srv_") + QString::fromLatin1(c.M.Name);
    if (!c.Db().Procedures().Find(routine)) {
        Fallback(c);
        return;
    }
    QList<Variant> args{Variant(c.S.CompanyId), Variant(c.S.BGroupId), Variant(c.S.UserId), Variant(c.S.Id())};
    int answers = 1;
    for (int i = 0; i < c.M.ParamCount(); ++i) {
        if (c.M.Params[i].Dir != TParamDir::Out) args.append(c.V[i]);
        if (c.M.Params[i].Dir != TParamDir::In) ++answers;
    }
    const SqlResult r = c.Db().CallProcedure(routine, args);
    if (r.rows.size() != 1 || r.rows.first().size() < answers)
        throw Exception(QStringLiteral("%1 answered %2 rows of %3 values; one row of %4 values was expected")
                            .arg(routine)
                            .arg(r.rows.size())
                            .arg(r.rows.isEmpty() ? 0 : r.rows.first().size())
                            .arg(answers));
    const QList<Variant> &row = r.rows.first();
    int k = 1;
    for (int i = 0; i < c.M.ParamCount(); ++i)
        if (c.M.Params[i].Dir != TParamDir::In) c.V[i] = row[k++];
    c.Result = Variant(row[0].IsNull() || row[0].IsEmpty() ? -1 : row[0].ToInt());
}

// ---- the table ----------------------------------------------------------------------------------------------------

struct TEntry {
    const char *name;
    THandler handler;
    bool preLogin;
};

const TEntry kEntries[] = {
    // data access
    {"RequestValue", requestValue, true},
    {"RequestData", requestData, false},
    {"CreateDynamicProvider", createDynamicProvider, false},
    {"DeleteDynamicProvider", deleteDynamicProvider, false},
    {"UpdateClientData", updateClientData, false},
    {"DisableFlowFields", flowFields, false},
    {"EnableFlowFields", flowFields, false},
    {"ExecuteSQLScript", executeSQLScript, false},
    {"ExecuteStoredProcedure", executeStoredProcedure, false},
    {"BeginTransaction", transaction<&Database::BeginTransaction>, false},
    {"CommitTransaction", transaction<&Database::Commit>, false},
    {"RollbackTransaction", transaction<&Database::Rollback>, false},
    {"GetServereDate", getServereDate, false},
    // session, administration, metadata, user settings
    {"LogIn", logIn, true},
    {"RegisterClient", registerClient, false},
    {"UpdateClientInterface", updateClientInterface, false},
    {"CheckConnection", checkConnection, true},
    {"GetSessionId", getSessionId, true},
    {"SetDBCustomConnection", setDBCustomConnection, true},
    {"TestClientDBConnection", testClientDBConnection, true},
    {"GetConnectionString", getConnectionString, true},
    {"Get_ServerName", getServerName, true},
    {"GetLogFileName", getLogFileName, false},
    {"GetCompaniesList", getCompaniesList, true},
    {"GetBGroupsList", getBGroupsList, true},
    {"GetUsersList", getUsersList, true},
    {"GetLanguagesList", getLanguagesList, true},
    {"ChangePassword", changePassword, false},
    {"ChangeEShopPassword", packageMethod<noData>, false},
    {"Set_LastRegisteredActivity", setLastRegisteredActivity, false},
    {"GetEShopOrders", noOrders, false},
    {"GetSecondeShopOrders", noOrders, false},
    {"DeleteCompany", packageMethod<noData>, false},
    {"CopyCompany", packageMethod<noData>, false},
    {"CopyTables", packageMethod<noData>, false},
    {"SaveEMailHistory", saveEMailHistory, false},
    {"GetConnectedClientsDetails", getConnectedClientsDetails, false},
    {"SendMessageToSomeClient", sendMessageToSomeClient, false},
    {"SendCommandToClient", sendCommandToClient, false},
    {"GetConstants", getConstants, false},
    {"GetFormsDescription", getFormsDescription, false},
    {"GetFieldsDescription", getFieldsDescription, false},
    {"GetQueryID", getQueryID, false},
    {"UpdateUserSettings", updateUserSettings, false},
    {"AddNodeToFavoritesTree", addNodeToFavoritesTree, false},
    {"DeleteNodeFromFavoritesTree", deleteNodeFromFavoritesTree, false},
    {"UpdateFavoritesTreeView", updateFavoritesTreeView, false},
    // locks, numbering, conversion, counts
    {"CheckOutDocument", checkOutDocument, false},
    {"CheckInDocument", checkInDocument, false},
    {"GetNextSerieNo", getNextSerieNo, false},
    {"GetAbsoluteNoSerie_Id", getAbsoluteNoSerie_Id, false},
    {"ConvertSaleOffer", packageMethod<noData>, false},
    {"ConvertPurchOffer", packageMethod<noData>, false},
    {"GetCountOfDocs", packageMethod<noData>, false},
    {"GetCountOfDocsSalesHystory", packageMethod<noData>, false},
    // posting and annulment
    {"PostSale", packageMethod<notAvailable>, false},
    {"PostSaleOrder", packageMethod<notAvailable>, false},
    {"PostSaleCrMemo", packageMethod<notAvailable>, false},
    {"PostGlobalDoc", packageMethod<notAvailable>, false},
    {"ReplaceDocsFromGlobal", packageMethod<notAvailable>, false},
    {"DeleteGlobalDoc", packageMethod<notAvailable>, false},
    {"AnnulDocument", packageMethod<notAvailable>, false},
    {"AnnulGlobalDoc", packageMethod<notAvailable>, false},
    {"PostPurchase", packageMethod<notAvailable>, false},
    {"PostPurchaseTarvessa", packageMethod<notAvailable>, false},
    {"PostPurchOrder", packageMethod<notAvailable>, false},
    {"PostPurchCrMemo", packageMethod<notAvailable>, false},
    {"PostPurchProtocol", packageMethod<notAvailable>, false},
    {"AnnulPurchProtocol", packageMethod<notAvailable>, false},
    {"PostTransfer", packageMethod<notAvailable>, false},
    {"PostItemJournal", postItemJournal, false},
    {"PostCondemnProtocol", packageMethod<notAvailable>, false},
    {"PostRevisionCheck", packageMethod<notAvailable>, false},
    {"PostServiceOrder", packageMethod<notAvailable>, false},
    {"PostServiceOrderTarvessa", packageMethod<notAvailable>, false},
    {"AnnulServiceOrder", packageMethod<notAvailable>, false},
    {"PostResourceJnl", packageMethod<notAvailable>, false},
    {"PostPayJournal", postPayJournal, false},
    {"AnnulJournal", packageMethod<notAvailable>, false},
    {"PostProtocol", packageMethod<notAvailable>, false},
    {"AnnulProtocol", packageMethod<notAvailable>, false},
    {"PostFundsTransfer", packageMethod<notAvailable>, false},
    {"PostFAJournal", postFAJournal, false},
    {"AnnulFAJournal", packageMethod<notAvailable>, false},
    {"PostJobJournal", packageMethod<notAvailable>, false},
    {"PostLeasing", packageMethod<notAvailable>, false},
    {"PostLeasingLoan", packageMethod<notAvailable>, false},
    {"PostProduction", packageMethod<notAvailable>, false},
    {"FiscalCheckPrinted", packageMethod<notAvailable>, false},
    {"InvoiceFiscalCheckPrinted", packageMethod<notAvailable>, false},
    // prices, dues, item and partner data, receipts
    {"GetCurrencyRate", getCurrencyRate, false},
    {"GetSaleLinePrice", packageMethod<getSaleLinePrice>, false},
    {"GetSaleLineDiscount", packageMethod<getSaleLineDiscount>, false},
    {"GetPurchLinePrice", packageMethod<getPurchLinePrice>, false},
    {"GetPurchLineDiscount", packageMethod<notAvailable>, false},
    {"GetItemParams", packageMethod<notAvailable>, false},
    {"GetContragentParams", packageMethod<noData>, false},
    {"GetContragentDue", packageMethod<noData>, false},
    {"GetContragentPurchDue", packageMethod<noData>, false},
    {"GetFreeQtyByBG", packageMethod<noData>, false},
    {"CheckItemUnitCost", checkItemUnitCost, false},
    {"ItemCostCorrection", packageMethod<notAvailable>, false},
    {"RequestFiscalPrinterData", packageMethod<noData>, false},
    {"RequestFiscalPrinterDataNotInvoiced", packageMethod<noData>, false},
    // the catalogue's other methods: no caller of this system uses them yet; a package that serves one adds its
    // srv_<Method>
    {"InitDSBuf", packageMethod<noData>, false},
    {"GetNextRecordNo", packageMethod<noData>, false},
    {"TestDbConnection", packageMethod<noData>, false},
    {"Get_LastRegisteredActivity", packageMethod<noData>, false},
    {"GetComp_ID", packageMethod<noData>, false},
    {"GetBGroup_ID", packageMethod<noData>, false},
    {"GetConfigOptions", packageMethod<noData>, false},
    {"SetConfigOptions", packageMethod<noData>, false},
    {"RemoveClient", packageMethod<noData>, false},
    {"WebRequest", packageMethod<noData>, false},
    {"dsGetFieldsBeforeOpen", packageMethod<noData>, false},
    {"ProviderOnGetTableName", packageMethod<noData>, false},
    {"ProviderAfterGetRecords", packageMethod<noData>, false},
    {"ProviderBeforeGetRecords", packageMethod<noData>, false},
    {"DSServerModuleDestroy", packageMethod<noData>, false},
    {"DSServerModuleCreate", packageMethod<noData>, false},
    {"GetPostingInfo", packageMethod<noData>, false},
    {"GetPostingDataValues", packageMethod<noData>, false},
    {"GetMakeGL", packageMethod<noData>, false},
    {"CheckSaleDocumentMaxDate", packageMethod<noData>, false},
    {"RelocataAttachedFiles", packageMethod<noData>, false},
    {"PostItemCharge", packageMethod<noData>, false},
    {"PostSaleOrderShip", packageMethod<noData>, false},
    {"PostSaleOrderReturn", packageMethod<noData>, false},
    {"PostSaleOrderRejection", packageMethod<noData>, false},
    {"MovePostSaleOrder", packageMethod<noData>, false},
    {"PostPurchOrderReceipt", packageMethod<noData>, false},
    {"PostPurchOrderReturn", packageMethod<noData>, false},
    {"PostPurchOrderRejection", packageMethod<noData>, false},
    {"PostPurchOrderInvoice", packageMethod<noData>, false},
    {"PostPurchOrderReceiptAndInvoice", packageMethod<noData>, false},
    {"MovePostPurchOrder", packageMethod<noData>, false},
    {"MakeTransfer", packageMethod<noData>, false},
    {"PostItemJournalByFilter", packageMethod<noData>, false},
    {"PostItemJrnl_SL", packageMethod<noData>, false},
    {"PostDiffProtocolZUV", packageMethod<noData>, false},
    {"PostServiceOrderBrenvik", packageMethod<noData>, false},
    {"PostServicOrderTarvessa", packageMethod<noData>, false},
    {"PostServiceOrderTarvessaStandard", packageMethod<noData>, false},
    {"PostPayJournalByFilter", packageMethod<noData>, false},
    {"PostLeasingInterStandart", packageMethod<noData>, false},
    {"PostLeasingBGStandart", packageMethod<noData>, false},
    {"SetReusableGroup_Id", packageMethod<noData>, false},
    // the contragents' ledger and linked groups: without the contragents' package nothing is applied or linked
    {"ApplyCntrEntries", packageMethod<noData>, false},
    {"SetLinkedContragentsGroup", packageMethod<noData>, false},
    {"CalcAvrPrice", packageMethod<noData>, false},
    {"CheckSaleContragentParams", packageMethod<noData>, false},
    {"GetTourRoomPrice", packageMethod<noData>, false},
};

struct TTable {
    QHash<QString, const TMethodInfo *> methods;
    QHash<QString, const TEntry *> entries;
    TTable()
    {
        for (int i = 0; i < kServerMethodCount; ++i)
            methods.insert(QString::fromLatin1(ServerMethod(i).Name), &ServerMethod(i));
        for (const TEntry &e : kEntries) {
            Q_ASSERT(methods.contains(QString::fromLatin1(e.name)));
            entries.insert(QString::fromLatin1(e.name), &e);
        }
    }
};

const TTable &table()
{
    static const TTable t;
    return t;
}

QCborValue encodeOut(TParamKind k, const Variant &v)
{
    switch (k) {
    case TParamKind::Text:
        return QCborValue(VarToStr(v));
    case TParamKind::Variant:
        return VariantToCbor(v);
    case TParamKind::Object:
    case TParamKind::DataSet:
    case TParamKind::JSONObject:
    case TParamKind::None:
        return QCborValue(nullptr);
    default:
        if (v.IsNull() || v.IsEmpty()) return EncodeTyped(k, Variant(0));
        return EncodeTyped(k, v);
    }
}

QString nameOf(const QString &methodText)
{
    return methodText.startsWith(kPrefix) ? methodText.mid(kPrefix.size()) : QString();
}

}   // namespace

const TMethodInfo *FindServerMethod(const QString &methodText)
{
    return table().methods.value(nameOf(methodText), nullptr);
}

QStringList ImplementedServerMethods()
{
    QStringList out;
    for (const TEntry &e : kEntries) out.append(QString::fromLatin1(e.name));
    return out;
}

QStringList PreLoginServerMethods()
{
    QStringList out;
    for (const TEntry &e : kEntries)
        if (e.preLogin) out.append(QString::fromLatin1(e.name));
    return out;
}

QCborMap CallServerMethod(TSession &session, quint64 id, const QString &methodText, const QCborValue &params)
{
    const TMethodInfo *m = FindServerMethod(methodText);
    if (!m) return MakeError(id, QStringLiteral("Server method %1 not found").arg(methodText));
    const TEntry *entry = table().entries.value(QString::fromLatin1(m->Name), nullptr);
    if (!entry) return MakeError(id, QStringLiteral("%1 is not available on this server").arg(methodText));
    if (!entry->preLogin && !session.LoggedIn) return MakeError(id, QStringLiteral("Log in first"));
    const int n = m->ParamCount();
    if (!params.isArray() || params.toArray().size() != n)
        return MakeError(id, QStringLiteral("%1 takes %2 parameters").arg(methodText).arg(n));
    const QCborArray pa = params.toArray();
    TCall call{session, *m, {}, {}};
    call.V.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TParamInfo &p = m->Params[i];
        if (p.Dir == TParamDir::Out || p.Kind == TParamKind::Object || p.Kind == TParamKind::DataSet) {
            call.V.append(Variant());
            continue;
        }
        try {
            call.V.append(DecodeTyped(p.Kind, pa.at(i)));
        } catch (const Exception &e) {
            return MakeError(id,
                             QStringLiteral("Parameter %1 (%2) of %3: %4")
                                 .arg(i)
                                 .arg(QLatin1String(p.Name), methodText, e.Message()));
        }
    }
    try {
        entry->handler(call);
    } catch (const std::exception &e) {
        return MakeError(id, ErrorText(e));
    }
    QCborArray outs;
    for (int i = 0; i < n; ++i) {
        const TParamInfo &p = m->Params[i];
        outs.append(p.Dir == TParamDir::In ? QCborValue(QCborSimpleType::Undefined) : encodeOut(p.Kind, call.V[i]));
    }
    QCborMap answer = MakeMessage(Msg::KResult, id);
    answer.insert(Msg::Params, outs);
    if (m->Result != TParamKind::None) answer.insert(Msg::Result, encodeOut(m->Result, call.Result));
    if (!call.Why.isEmpty()) answer.insert(Msg::Why, call.Why);
    return answer;
}
