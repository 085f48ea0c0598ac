/*
 * Implements two routines that check the caller's company before they touch any data, and
 * registers them by name. One reads a screen's defaults straight from a table; the other holds no
 * calculation itself but finds the procedure of the document's kind in the registry and passes the
 * call on.
 */
#include "DocumentRoutines.h"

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
        // The names and their order must match the SELECT below, so that callers see the same
        // columns whether or not the table exists.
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

// The routine a kind's package registers for the recalculation of its documents.
QString recalcRoutineOf(qint64 kind)
{
    return QStringLiteral("srv_RecalcDocument_%1").arg(kind);
}

SqlResult recalcDocument(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_RecalcDocument");
    const QString document = RoutineText(args, 0), company = RoutineText(args, 1);
    CheckRoutineCompany(db, routine, company);
    if (document.isEmpty()) throw ESqlError(QStringLiteral("%1: no document given").arg(routine));
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("document kind"));
    // Looked up at each call, so packages may register in any order. Kind 3 looks for
    // srv_RecalcDocument_3; a negative kind skips the lookup and ends in the error below, as does
    // a name registered as something other than a procedure.
    const SqlRoutineEntry *entry = kind >= 0 ? db.Procedures().Find(recalcRoutineOf(kind)) : nullptr;
    if (!entry || entry->kind != SqlRoutineKind::Procedure)
        throw ESqlError(QStringLiteral("%1: the server does not recalculate documents of kind %2 (no %3); document %4 "
                                       "was left as it is")
                            .arg(routine)
                            .arg(kind)
                            .arg(kind >= 0 ? recalcRoutineOf(kind) : QStringLiteral("such kind"), document));
    // The argument order turns round here: this routine receives the document first, the kind's
    // procedure expects the company first.
    return db.CallProcedure(entry->name, {Variant(company), Variant(document)});
}

}   // namespace

void AddDocumentRoutines(ProcedureRegistry &registry)
{
    registry.AddTableFunction(QStringLiteral("fn_DefaultValueField"), 2, 2, defaultValueField);
    registry.AddProcedure(QStringLiteral("usp_RecalcDocument"), 3, 3, recalcDocument);
}
