// The customer edition's message routines.
//
// usp_AddSMSToCntrCRM_Tarvessa: one sent message in the customer's CRM history (C_CntrCRM_Tarvessa). Nine values
// for an SMS (company, customer, phone, text, user, business group, request address, message id, 0) or six for an
// e-mail (company, customer, body, user, business group, 1). The customer must be one of the company's; a session
// writes only its own company's history.
//
// usp_GenerateCntrToSendSMS_Tarvessa(company, from yyyymmdd, to yyyymmdd, business group, user, kind): rebuilds
// the user's list of the bulk SMS screen (C_CntrSMSList_Tarvessa) from the customers' vehicles whose annual
// inspection (kind 0, "ГТП") or liability insurance (kind 1, "ГО") ends within the window, with a ready reminder
// text in Latin letters (the gateway takes no Cyrillic). Bad arguments are an error naming them; nothing changes.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QDate>

namespace {

// The screens that send messages to customers: their edit right, for the session's own user (CheckRoutineCaller).
RoutineCaller checkUser(Database &db, const QString &routine, const QString &company, const QString &user)
{
    if (user.isEmpty()) throw ESqlError(QStringLiteral("%1: no user given").arg(routine));
    return CheckRoutineCaller(db, routine, company, user, RoutineRight::Edit, {180100, 180101, 180102});
}

void checkCustomer(Database &db, const QString &routine, const QString &company, const QString &customer)
{
    if (db.Query(QStringLiteral("SELECT 1 FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(customer)})
            .rows.isEmpty())
        throw ESqlError(QStringLiteral("%1: no customer \"%2\"").arg(routine, customer));
}

Variant orNull(const QString &s)
{
    return s.isEmpty() ? Variant::Null() : Variant(s);
}

SqlResult addSmsToCrm(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AddSMSToCntrCRM_Tarvessa");
    if (args.size() != 6 && args.size() != 9)
        throw ESqlError(QStringLiteral("%1: 6 or 9 values expected, %2 given").arg(routine).arg(args.size()));
    const bool sms = args.size() == 9;
    const QString company = RoutineText(args, 0), customer = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    // The texts as sent: not trimmed.
    auto raw = [&args](int i) { return args.at(i).IsNull() ? QString() : args.at(i).ToString(); };
    const int kind = int(RoutineWholeNumber(args, sms ? 8 : 5, routine, QStringLiteral("kind")));
    if (kind != (sms ? 0 : 1))
        throw ESqlError(
            QStringLiteral("%1: kind %2 does not go with %3 values").arg(routine).arg(kind).arg(args.size()));
    const QString user = checkUser(db, routine, company, RoutineText(args, sms ? 4 : 3)).user;
    checkCustomer(db, routine, company, customer);
    db.Query(QStringLiteral("INSERT INTO C_CntrCRM_Tarvessa (Comp_Id, Contragent_Id, Phone, Body, User_Id, "
                            "BusinessGroup_Id, Request, Message_Id, Kind, C_datetime) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                            "?7, ?8, ?9, strftime('%Y%m%d %H:%M:%S', 'now', 'localtime'))"),
             {Variant(company), Variant(customer), sms ? orNull(RoutineText(args, 2)) : Variant::Null(),
              Variant(raw(sms ? 3 : 2)), Variant(user), orNull(RoutineText(args, sms ? 5 : 4)),
              sms ? orNull(raw(6)) : Variant::Null(), sms ? orNull(RoutineText(args, 7)) : Variant::Null(),
              Variant(kind)});
    return SqlResult();
}

QDate dateArg(const QList<Variant> &args, int i, const QString &routine, const QString &what)
{
    const QDate d = QDate::fromString(RoutineText(args, i), QStringLiteral("yyyyMMdd"));
    if (!d.isValid())
        throw ESqlError(
            QStringLiteral("%1: the %2 \"%3\" is no date yyyymmdd").arg(routine, what, RoutineText(args, i)));
    return d;
}

SqlResult generateList(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_GenerateCntrToSendSMS_Tarvessa");
    const RoutineCaller caller = checkUser(db, routine, RoutineText(args, 0), RoutineText(args, 4));
    const QString company = caller.company, user = caller.user;
    const QDate from = dateArg(args, 1, routine, QStringLiteral("first day"));
    const QDate to = dateArg(args, 2, routine, QStringLiteral("last day"));
    if (to < from) throw ESqlError(QStringLiteral("%1: the window ends before it begins").arg(routine));
    const qint64 kind = RoutineWholeNumber(args, 5, routine, QStringLiteral("kind"));
    if (kind != 0 && kind != 1)
        throw ESqlError(QStringLiteral("%1: kind %2 is neither 0 nor 1").arg(routine).arg(kind));
    const QString column = kind == 0 ? QStringLiteral("t.InspectionDate") : QStringLiteral("t.InsuranceDate");
    const QString what = kind == 0 ? QStringLiteral("GTP") : QStringLiteral("GO");
    db.Query(QStringLiteral("DELETE FROM C_CntrSMSList_Tarvessa WHERE Comp_Id = ?1 AND User_Id = ?2"),
             {Variant(company), Variant(user)});
    db.Query(
        QStringLiteral(
            "INSERT INTO C_CntrSMSList_Tarvessa (Comp_Id, User_Id, marked, ContactPerson, ContactPhone, ContactEmail, "
            "PhoneCurr, EmailCurr, SMSText, Contragent_id) "
            "SELECT ?1, ?2, 1, c.Name, c.PhoneNo, c.E_Mail, "
            "CASE WHEN c.PhoneNo LIKE '3598________' OR c.PhoneNo LIKE '3599________' THEN 1 ELSE 0 END, "
            "CASE WHEN COALESCE(c.E_Mail, '') <> '' THEN 1 ELSE 0 END, "
            "'Napomnyane: %2 na avtomobil ' || t.RegNo || ' iztiche na ' || substr(%1, 7, 2) || '.' || substr(%1, 5, "
            "2) || '.' "
            "|| substr(%1, 1, 4) || '.', c.Id "
            "FROM C_CntrVehicleTerms_Tarvessa t INNER JOIN N_Contragent c ON c.Comp_Id = t.Comp_Id AND c.Id = "
            "t.Contragent_Id WHERE t.Comp_Id = ?1 AND substr(%1, 1, 8) BETWEEN ?3 AND ?4 ORDER BY c.Name, t.RegNo")
            .arg(column, what),
        {Variant(company), Variant(user), Variant(from.toString(QStringLiteral("yyyyMMdd"))),
         Variant(to.toString(QStringLiteral("yyyyMMdd")))});
    return SqlResult();
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_AddSMSToCntrCRM_Tarvessa"), 6, 9, addSmsToCrm);
    registry.AddProcedure(QStringLiteral("usp_GenerateCntrToSendSMS_Tarvessa"), 6, 6, generateList);
}
