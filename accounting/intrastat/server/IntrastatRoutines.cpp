// The Intrastat journal's server routine:
//   fn_GetIntrastatDeclarationInfo(company, user, batch, row type): one row, the header of the declaration of the
//     batch's lines of that flow: the company (N_Company: Bulstat as EIK of type 0, name, address, city, post code
//     of its city, phone, fax), the person preparing it (the user's employee: name, address, city and its post
//     code, phone, mobile, e-mail), the next declaration number (C_GLSetup.IntrastatDeclarationNo + 1), the
//     batch's period "mmyyyy" and its name ("март 2024"), the function 0 (regular), the row type, and the sums of
//     the lines' net mass, invoiced and statistical values and their count. An unknown batch of the company is an
//     error. Under a session's guard only the session's company.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

const char *const kColumns[] = {
    "CompBulstat",   "CompEIKtype",    "CompName",      "CompAddress",     "CompCity",       "CompPostCode",
    "CompPhone",     "CompFaxNo",      "EmployeeName",  "EmployeeAddress", "EmployeeCity",   "EmployeePostCode",
    "EmployeePhone", "EmployeeMobile", "EmployeeEmail", "DeclarationNo",   "AccPeriod",      "AccPeriodName",
    "Function",      "RowType",        "TotalMass",     "TotalAmount",     "StatisticVAlue", "LinesCount"};

const char *const kMonths[] = {"януари", "февруари", "март",      "април",    "май",     "юни",
                               "юли",    "август",   "септември", "октомври", "ноември", "декември"};

QString text(const SqlResult &r, int column)
{
    return r.rows.isEmpty() ? QString() : VarToStr(r.rows[0][column]);
}

SqlResult declarationInfo(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetIntrastatDeclarationInfo");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    for (const char *table : {"G_IntrastatDeclaration", "G_LJournalBatch", "C_GLSetup"})
        if (!DatabaseHasTable(db, QString::fromLatin1(table)))
            throw ESqlError(QStringLiteral("%1: the database keeps no table %2").arg(routine, QLatin1String(table)));
    const QString user = RoutineText(args, 1), batch = RoutineText(args, 2);
    const qint64 rowType = RoutineWholeNumber(args, 3, routine, QStringLiteral("row type"));
    const SqlResult period =
        db.Query(QStringLiteral("SELECT ifnull(AccPeriod, '') FROM G_LJournalBatch WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(batch)});
    if (period.rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: the company has no batch \"%2\"").arg(routine, batch));
    const bool cities = DatabaseHasTable(db, QStringLiteral("N_City"));
    const SqlResult comp = db.Query(
        cities ? QStringLiteral("SELECT ifnull(c.Bulstat, ''), c.Name, ifnull(c.Address, ''), ifnull(c.City, ''), "
                                "ifnull((SELECT PostCode FROM N_City WHERE Id = c.City_Id), ''), ifnull(c.Phone, ''), "
                                "ifnull(c.FaxNo, '') FROM N_Company c WHERE c.Id = ?1")
               : QStringLiteral("SELECT ifnull(c.Bulstat, ''), c.Name, ifnull(c.Address, ''), ifnull(c.City, ''), "
                                "'', ifnull(c.Phone, ''), ifnull(c.FaxNo, '') FROM N_Company c WHERE c.Id = ?1"),
        {Variant(company)});
    const SqlResult person = db.Query(
        cities ? QStringLiteral("SELECT e.Name, ifnull(e.Address, ''), ifnull((SELECT Name FROM N_City WHERE Id = "
                                "e.City_Id), ''), ifnull((SELECT PostCode FROM N_City WHERE Id = e.City_Id), ''), "
                                "ifnull(e.Phone, ''), ifnull(e.Mobile, ''), ifnull(e.e_mail, '') FROM N_Users u JOIN "
                                "N_Employee e ON e.Comp_Id = u.Comp_Id AND e.Id = u.Employee_Id WHERE u.Comp_Id = ?1 "
                                "AND u.Id = ?2")
               : QStringLiteral("SELECT e.Name, ifnull(e.Address, ''), '', '', ifnull(e.Phone, ''), "
                                "ifnull(e.Mobile, ''), ifnull(e.e_mail, '') FROM N_Users u JOIN N_Employee e ON "
                                "e.Comp_Id = u.Comp_Id AND e.Id = u.Employee_Id WHERE u.Comp_Id = ?1 AND u.Id = ?2"),
        {Variant(company), Variant(user)});
    const SqlResult number = db.Query(
        QStringLiteral("SELECT CAST(ifnull(CAST(IntrastatDeclarationNo AS INTEGER), 0) + 1 AS TEXT) FROM C_GLSetup "
                       "WHERE Id = ?1"),
        {Variant(company)});
    const SqlResult sums = db.Query(
        QStringLiteral("SELECT round(total(Weight), 3), round(total(Value_LCY), 2), round(total(StatValue_LCY), 2), "
                       "count(*) FROM G_IntrastatDeclaration WHERE Comp_Id = ?1 AND JournalBatch_Id = ?2 AND "
                       "RowType = ?3"),
        {Variant(company), Variant(batch), Variant(rowType)});
    const QString accPeriod = text(period, 0);
    QString periodName;
    const int month = accPeriod.left(2).toInt();
    if (accPeriod.size() == 6 && month >= 1 && month <= 12)
        periodName = QString::fromUtf8(kMonths[month - 1]) + u' ' + accPeriod.mid(2);
    QList<Variant> row;
    row << Variant(text(comp, 0)) << Variant(0);
    for (int i = 1; i < 7; ++i) row << Variant(text(comp, i));
    for (int i = 0; i < 7; ++i) row << Variant(text(person, i));
    row << Variant(number.rows.isEmpty() ? QStringLiteral("1") : text(number, 0)) << Variant(accPeriod)
        << Variant(periodName) << Variant(0) << Variant(rowType) << sums.rows[0][0] << sums.rows[0][1]
        << sums.rows[0][2] << sums.rows[0][3];
    SqlResult out;
    for (const char *c : kColumns) out.columns.append({QString::fromLatin1(c), QString(), QString(), QString()});
    out.rows.append(row);
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetIntrastatDeclarationInfo"), 4, 4, declarationInfo);
}
