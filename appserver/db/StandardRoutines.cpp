// The server routines the demo database and the client rely on.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"

#include <QtCore5Compat/QTextCodec>

namespace {

QString text(const QList<Variant> &args, int i)
{
    return VarToStr(args.value(i)).trimmed();
}

// Under the guard of a session that is not an administrator's, the rows of the session's own user and company only.
bool guardRefuses(const Database &db, const QString &value, const QString &own)
{
    return db.GuardEnforced() && !db.Guard().allCompanies && value.compare(own, Qt::CaseInsensitive) != 0;
}

// usp_GetUserSettings(user, company): the user's settings row [Id, Comp_Id, Settings, UserActions]; a user of the
// company who has none gets an empty one.
SqlResult getUserSettings(Database &db, const QList<Variant> &args)
{
    const QString user = text(args, 0), company = text(args, 1);
    if (guardRefuses(db, user, db.Guard().user) || guardRefuses(db, company, db.Guard().company))
        throw ESqlError(
            QStringLiteral(
                "Refused: usp_GetUserSettings for user %1 of company %2 (a session reads its own user's settings)")
                .arg(user, company));
    const SqlResult known =
        db.Query(QStringLiteral("SELECT 1 FROM N_Users WHERE Id = ?1 AND Comp_Id = ?2"), {user, company});
    if (known.rows.isEmpty())
        throw ESqlError(QStringLiteral("usp_GetUserSettings: no user %1 in company %2").arg(user, company));
    db.Query(
        QStringLiteral(
            "INSERT OR IGNORE INTO s_UserSettings (Id, Comp_Id, Settings, C_Businessgroup_Id, C_User_Id, C_DateTime) "
            "VALUES (?1, ?2, '', NULL, ?1, getdate())"),
        {user, company});
    return db.Query(QStringLiteral("SELECT s.Id, s.Comp_Id, s.Settings, a.UserActions FROM s_UserSettings s "
                                   "LEFT JOIN s_UserActions a ON a.Id = s.Id AND a.Comp_Id = s.Comp_Id "
                                   "WHERE s.Id = ?1 AND s.Comp_Id = ?2"),
                    {user, company});
}

// usp_GetNextSerieNo(series, business group): draws the next number of a numbering series for a business group of
// the series' company; one row [NewNo] with the prefix and the number padded to the series' length. Under a guard,
// only a series of the session's company.
SqlResult getNextSerieNo(Database &db, const QList<Variant> &args)
{
    const QString series = text(args, 0), group = text(args, 1);
    const SqlResult s =
        db.Query(QStringLiteral("SELECT Prefix, NoLength, Active, Comp_Id FROM N_Series WHERE Id = ?1"), {series});
    if (s.rows.isEmpty()) throw ESqlError(QStringLiteral("The numbering series %1 does not exist").arg(series));
    const QString company = VarToStr(s.rows[0][3]).trimmed();
    if (guardRefuses(db, company, db.Guard().company))
        throw ESqlError(QStringLiteral("Refused: the numbering series %1 belongs to another company").arg(series));
    if (s.rows[0][2].ToInt() == 0) throw ESqlError(QStringLiteral("The numbering series %1 is not active").arg(series));
    if (db.Query(QStringLiteral("SELECT 1 FROM N_BusinessGroup WHERE Comp_Id = ?1 AND Id = ?2"), {company, group})
            .rows.isEmpty())
        throw ESqlError(
            QStringLiteral("The business group \"%1\" does not exist in company %2 of the numbering series %3")
                .arg(group, company, series));
    db.Query(QStringLiteral("INSERT INTO N_SeriesNo (Serie_Id, BusinessGroup_Id, LastNo) "
                            "SELECT ?1, ?2, StartNo FROM N_Series WHERE Id = ?1 "
                            "ON CONFLICT (Serie_Id, BusinessGroup_Id) DO UPDATE SET LastNo = LastNo + 1"),
             {series, group});
    const SqlResult n = db.Query(
        QStringLiteral("SELECT LastNo FROM N_SeriesNo WHERE Serie_Id = ?1 AND BusinessGroup_Id = ?2"), {series, group});
    const qint64 number = n.rows.first().first().ToInt64();
    const QString prefix = VarToStr(s.rows[0][0]);
    const int width = qMax(0, s.rows[0][1].IsNull() ? 0 : s.rows[0][1].ToInt() - int(prefix.size()));
    SqlResult out;
    out.columns.append({QStringLiteral("NewNo"), QString(), QString(), QString()});
    out.rows.append({Variant(prefix + QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')))});
    return out;
}

// fn_GetFormsToStart(company, business group, user): the screens that open after login, as rows
// [Form_id, Filter, ShowModal, BaseTable].
SqlResult getFormsToStart(Database &db, const QList<Variant> &args)
{
    return db.Query(
        QStringLiteral("SELECT f.Form_Id AS Form_id, f.Filter, f.ShowModal, q.BaseTable FROM S_FormsToStart f "
                       "LEFT JOIN S_QueryList q ON q.Form_Id = f.Form_Id AND q.Ds_Index = 0 "
                       "WHERE f.Comp_Id = ?1 AND (f.BusinessGroup_Id IS NULL OR f.BusinessGroup_Id = ?2) "
                       "AND (f.User_Id IS NULL OR f.User_Id = ?3) ORDER BY f.Id"),
        {text(args, 0), text(args, 1), text(args, 2)});
}

// fn_TreeOwnerKey(user, company, business group): the owner key of a menu-tree row: the user code's character
// codes in Windows-1251, each in decimal followed by "_", then company, "_", business group (AB, 1, 2 -> 65_66_1_2).
Variant treeOwnerKey(Database &, const QList<Variant> &args)
{
    static QTextCodec *codec = QTextCodec::codecForName("Windows-1251");
    const QByteArray bytes = codec ? codec->fromUnicode(VarToStr(args.value(0))) : VarToStr(args.value(0)).toLatin1();
    QString key;
    for (char c : bytes) key += QString::number(uchar(c)) + u'_';
    return Variant(key + VarToStr(args.value(1)) + u'_' + VarToStr(args.value(2)));
}

}   // namespace

void RegisterStandardRoutines(ProcedureRegistry &r)
{
    r.SetRegistrant(ProcedureRegistry::Core());
    r.AddProcedure(QStringLiteral("usp_GetUserSettings"), 2, 2, getUserSettings);
    r.AddProcedure(QStringLiteral("usp_GetNextSerieNo"), 2, 2, getNextSerieNo);
    r.AddTableFunction(QStringLiteral("fn_GetFormsToStart"), 3, 3, getFormsToStart);
    r.AddScalarFunction(QStringLiteral("fn_TreeOwnerKey"), 3, 3, treeOwnerKey);
    // Then those of the packages; a name two of them register is kept once and recorded as a conflict, which
    // stops the creation of a database (Database::Open).
    RegisterPackageRoutines(r);
    r.SetRegistrant(QString());
}
