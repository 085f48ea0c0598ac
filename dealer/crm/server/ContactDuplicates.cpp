// The dealer edition's duplicate check of a contact's save: the other contacts of the company that share a phone,
// an e-mail address or the Bulstat/personal number with the contact being saved.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// fn_CheckDublicateContactFields_Vostrel(company, contact, mobile, home phone, e-mail, other e-mail, Bulstat/EGN,
// client kind): rows [Cont_Id, Cont_Name, Field] of the company's other contacts (Id other than `contact`) with
//   - a phone (mobile or home) equal to the given mobile ("Мобилен телефон") or home phone ("Домашен телефон"),
//   - an e-mail address (either of the two) equal to the given e-mail ("E-mail") or other e-mail ("Друг e-mail"),
//   - the same Bulstat/EGN ("Булстат/ЕГН"),
// compared without blanks around them and without letter case; empty values and the placeholder "N/A" match
// nothing. The client kind changes nothing. Ordered by field, then contact.
SqlResult duplicateContactFields(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_CheckDublicateContactFields_Vostrel");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    if (!DatabaseHasTable(db, QStringLiteral("N_CRMContacts")))
        throw ESqlError(QStringLiteral("%1: the database keeps no N_CRMContacts").arg(routine));
    auto value = [&args](int i) {
        const QString v = RoutineText(args, i).trimmed();
        return v.compare(QLatin1String("N/A"), Qt::CaseInsensitive) == 0 ? QString() : v;
    };
    return db.Query(
        QStringLiteral("WITH v(Ord, Field, Val, Kind) AS (VALUES (1, 'Мобилен телефон', ?3, 'P'), (2, 'Домашен "
                       "телефон', ?4, 'P'), "
                       "(3, 'E-mail', ?5, 'E'), (4, 'Друг e-mail', ?6, 'E'), (5, 'Булстат/ЕГН', ?7, 'B')) "
                       "SELECT c.Id AS Cont_Id, "
                       "TRIM(TRIM(COALESCE(c.FirstName, '') || ' ' || COALESCE(c.MiddleName, '')) || ' ' || "
                       "COALESCE(c.LastName, '')) AS Cont_Name, v.Field AS Field "
                       "FROM v JOIN N_CRMContacts c ON c.Comp_Id = ?1 AND c.Id <> ?2 AND v.Val <> '' AND ("
                       "(v.Kind = 'P' AND (TRIM(c.Phone_Mobile) = v.Val COLLATE NOCASE OR TRIM(c.Phone_Home) = v.Val "
                       "COLLATE NOCASE)) "
                       "OR (v.Kind = 'E' AND (TRIM(c.EMail) = v.Val COLLATE NOCASE OR TRIM(c.EMail_Other) = v.Val "
                       "COLLATE NOCASE)) "
                       "OR (v.Kind = 'B' AND TRIM(c.BulstatEGN) = v.Val COLLATE NOCASE)) "
                       "ORDER BY v.Ord, c.Id"),
        {Variant(company), Variant(RoutineText(args, 1)), Variant(value(2)), Variant(value(3)), Variant(value(4)),
         Variant(value(5)), Variant(value(6))});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_CheckDublicateContactFields_Vostrel"), 8, 8, duplicateContactFields);
}
