// The server routines the demo database and the client rely on.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include "platform/rtl/DateUtils.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore5Compat/QTextCodec>

namespace {

QString text(const QList<Variant> &args, int i)
{
    return VarToStr(args.value(i)).trimmed();
}

// Under the guard of a session that is not an administrator's, the rows of the session's own user and company only.
bool guardRefuses(const Database &db, const QString &value, const QString &own)
{
    return db.GuardEnforced() && value.compare(own, Qt::CaseInsensitive) != 0 && !SqlAdministers(db.Guard(), value);
}

// Whether the series numbers posted documents: a company's posting series (C_PostingSetup.PostingSeries_Id) or a
// sub-document's own posted series (N_SubDocument.Post_Series_Id), where the database keeps them.
bool postedSeries(Database &db, const QString &series)
{
    static const struct {
        const char *table, *column;
    } holders[] = {{"C_PostingSetup", "PostingSeries_Id"}, {"N_SubDocument", "Post_Series_Id"}};
    for (const auto &h : holders) {
        const QString table = QString::fromLatin1(h.table), column = QString::fromLatin1(h.column);
        if (db.Query(QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = ?1").arg(table),
                     {Variant(column)})
                .rows.isEmpty())
            continue;
        if (!db.Query(QStringLiteral("SELECT 1 FROM %1 WHERE trim(%2) = trim(?1) LIMIT 1").arg(table, column),
                      {Variant(series)})
                 .rows.isEmpty())
            return true;
    }
    return false;
}

// usp_GetUserSettings(user, company): the user's settings row [Id, Comp_Id, Settings, UserActions]; a user of the
// company who has none gets an empty one.
SqlResult getUserSettings(Database &db, const QList<Variant> &args)
{
    const QString user = text(args, 0), company = text(args, 1);
    CheckRoutineCaller(db, QStringLiteral("usp_GetUserSettings"), company, user, RoutineRight::None, {});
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
    // The numbers of posted documents are drawn by their postings only (a routine that has checked its caller): a
    // number drawn apart would leave a gap in the posted series.
    if (db.GuardEnforced() && !db.RoutineCallerChecked(true) && postedSeries(db, series))
        throw ESqlError(
            QStringLiteral("Refused: the numbering series %1 numbers posted documents; only their posting draws it")
                .arg(series));
    CheckRoutineCaller(db, QStringLiteral("usp_GetNextSerieNo"), company, QString(), RoutineRight::None, {});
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

// fn_GetCurrRate(currency, kind, date): the rate of the currency on the day for the session's company: the amount of
// the company's local currency one unit is worth (N_CurrencyRate, the row of the latest StartingDate on or before the
// day); 1 for the local currency itself, 0 when the company has no rate of it then. The date is a date value or a text
// "yyyymmdd", "yyyy-mm-dd" or "dd.mm.yyyy" (a time after it allowed); empty, today. The kind is not used: a company
// keeps one rate per currency and day.
Variant getCurrRate(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetCurrRate");
    const QString company = db.Guard().company;
    if (company.isEmpty()) throw ESqlError(QStringLiteral("%1: the session has no company").arg(routine));
    const QString currency = text(args, 0);
    const Variant &date = args.value(2);
    QString day;
    if (date.IsNull() || date.IsEmpty() || VarToStr(date).trimmed().isEmpty()) {
        day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    } else if (date.IsDate() || date.IsNumeric()) {
        int y = 0, m = 0, d = 0;
        DecodeDate(date.ToDateTime(), y, m, d);
        day = QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
    } else {
        static const QRegularExpression compact(QStringLiteral("^(\\d{8})([ T].*)?$"));
        static const QRegularExpression dashed(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})([ T].*)?$"));
        static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})( .*)?$"));
        const QString t = VarToStr(date).trimmed();
        if (const auto c = compact.match(t); c.hasMatch())
            day = c.captured(1);
        else if (const auto h = dashed.match(t); h.hasMatch())
            day = h.captured(1) + h.captured(2) + h.captured(3);
        else if (const auto p = dotted.match(t); p.hasMatch())
            day = p.captured(3) + p.captured(2).rightJustified(2, u'0') + p.captured(1).rightJustified(2, u'0');
        if (!QDate::fromString(day, QStringLiteral("yyyyMMdd")).isValid())
            throw ESqlError(QStringLiteral("%1: \"%2\" is no date").arg(routine, t));
    }
    const SqlResult local =
        db.Query(QStringLiteral("SELECT Currency_LCY FROM C_CompanySetup WHERE Id = ?1"), {Variant(company)});
    if (!local.rows.isEmpty() && VarToStr(local.rows[0][0]).trimmed().compare(currency, Qt::CaseInsensitive) == 0)
        return Variant(1.0);
    const SqlResult r =
        db.Query(QStringLiteral("SELECT Rate FROM N_CurrencyRate WHERE Comp_Id = ?1 AND Currency_Id = ?2 "
                                "AND substr(StartingDate, 1, 8) <= ?3 ORDER BY StartingDate DESC LIMIT 1"),
                 {Variant(company), Variant(currency), Variant(day)});
    return Variant(r.rows.isEmpty() ? 0.0 : r.rows[0][0].ToDouble());
}

}   // namespace

void RegisterStandardRoutines(ProcedureRegistry &r)
{
    r.SetRegistrant(ProcedureRegistry::Core());
    r.AddProcedure(QStringLiteral("usp_GetUserSettings"), 2, 2, getUserSettings);
    r.AddProcedure(QStringLiteral("usp_GetNextSerieNo"), 2, 2, getNextSerieNo);
    r.AddTableFunction(QStringLiteral("fn_GetFormsToStart"), 3, 3, getFormsToStart);
    r.AddScalarFunction(QStringLiteral("fn_TreeOwnerKey"), 3, 3, treeOwnerKey);
    r.AddScalarFunction(QStringLiteral("fn_GetCurrRate"), 3, 3, getCurrRate);
    // Then those of the packages; a name two of them register is kept once and recorded as a conflict, which
    // stops the creation of a database (Database::Open).
    RegisterPackageRoutines(r);
    r.SetRegistrant(QString());
}
