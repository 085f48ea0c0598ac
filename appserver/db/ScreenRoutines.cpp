#include "db/ScreenRoutines.h"

#include "db/Database.h"
#include "db/ProcedureRegistry.h"
#include "db/RoutineChecks.h"

namespace {

// A whole number given as a number or as its text ("410", 410); the routine's error otherwise.
qint64 wholeNumber(const QList<Variant> &args, int i, const QString &routine, const QString &what)
{
    bool ok = false;
    const qint64 n = RoutineText(args, i).toLongLong(&ok);
    if (!ok)
        throw ESqlError(
            QStringLiteral("%1: the %2 \"%3\" is no whole number").arg(routine, what, RoutineText(args, i)));
    return n;
}

SqlResult defaultValueField(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_DefaultValueField");
    const QString company = RoutineText(args, 0);
    CheckRoutineCompany(db, routine, company);
    const qint64 form = wholeNumber(args, 1, routine, QStringLiteral("screen id"));
    // A database made before the table existed keeps no defaults: no row, as for a screen without them.
    if (!DatabaseHasTable(db, QStringLiteral("S_DocumentDefaults"))) {
        SqlResult none;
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

SqlResult treeRecursionItems(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetTreeRecursionItems");
    const QString company = RoutineText(args, 0), node = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    const qint64 kind = wholeNumber(args, 1, routine, QStringLiteral("tree kind"));
    QString table;
    switch (kind) {
    case 0:
        table = QStringLiteral("N_ProductClass");
        break;
    case 1:
        table = QStringLiteral("N_ProductGroup");
        break;
    case 2:
        table = QStringLiteral("N_ServiceGroup");
        break;
    default:
        throw ESqlError(QStringLiteral("%1: no tree of kind %2 (1 item groups, 0 product classes, 2 service groups)")
                            .arg(routine)
                            .arg(kind));
    }
    if (!DatabaseHasTable(db, table))
        throw ESqlError(QStringLiteral("%1: the database keeps no %2").arg(routine, table));
    // UNION (not UNION ALL) visits each node once, so a parent link that loops back ends the walk.
    return db.Query(
        QStringLiteral("WITH RECURSIVE below(Id) AS (SELECT Id FROM %1 WHERE Comp_Id = ?1 AND Id = ?2 "
                       "UNION SELECT c.Id FROM %1 c JOIN below b ON c.Parent_Id = b.Id WHERE c.Comp_Id = ?1) "
                       "SELECT Id FROM below ORDER BY Id")
            .arg(table),
        {Variant(company), Variant(node)});
}

}   // namespace

void RegisterScreenRoutines(ProcedureRegistry &r)
{
    r.AddTableFunction(QStringLiteral("fn_DefaultValueField"), 2, 2, defaultValueField);
    r.AddTableFunction(QStringLiteral("fn_GetTreeRecursionItems"), 3, 3, treeRecursionItems);
}
