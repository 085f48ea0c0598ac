/*
 * Answers one read-only table function: the default fields and values stored for a company and a
 * screen. The company is checked before the screen id is read and before a table is touched, and
 * both reach the query as parameters.
 */
#include "appserver/db/ScreenRoutines.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

SqlResult defaultValueField(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_DefaultValueField");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const qint64 form = RoutineWholeNumber(args, 1, routine, QStringLiteral("screen id"));
    // A database made before the table existed keeps no defaults: no row, as for a screen without them.
    if (!DatabaseHasTable(db, QStringLiteral("S_DocumentDefaults"))) {
        SqlResult none;
        // The names and their order repeat the SELECT below, so a caller reading columns by name
        // or by position works the same with or without the table; change both together.
        for (const char *name : {"DocSubTypeFld", "Contragentfld", "PayMethodFld", "PaymentTermsFld", "DocSubTypeValue",
                                 "ContragentValue", "PayMethodValue", "PaymentTermsValue"})
            none.columns.append({QString::fromLatin1(name), QString(), QString(), QString()});
        return none;
    }
    return db.Query(
        QStringLiteral("SELECT DocSubTypeFld, Contragentfld, PayMethodFld, PaymentTermsFld, DocSubTypeValue, "
                       "ContragentValue, PayMethodValue, PaymentTermsValue FROM S_DocumentDefaults "
                       "WHERE Comp_Id = ?1 AND Form_Id = ?2"),
        {Variant(company), Variant(form)});
}

}   // namespace

void RegisterScreenRoutines(ProcedureRegistry &r)
{
    r.AddTableFunction(QStringLiteral("fn_DefaultValueField"), 2, 2, defaultValueField);
}
