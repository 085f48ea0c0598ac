// The items' server routine: the nodes of an item-group or product-class tree below a node, which the item list's
// side trees filter by (the filter row `in (SELECT Id FROM fn_GetTreeRecursionItems(...))`). The trees are tables
// of this folder (N_ProductGroup, N_ProductClass: Id, Comp_Id, Parent_Id); the service groups (N_ServiceGroup)
// belong to a package still to come and are read when the database has them.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// fn_GetTreeRecursionItems(company, kind 1 item group | 0 product class | 2 service group, node): rows [Id] of the
// node and of every node below it; none for an unknown node.
SqlResult treeRecursionItems(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetTreeRecursionItems");
    const QString company = RoutineText(args, 0), node = RoutineText(args, 2);
    CheckRoutineCompany(db, routine, company);
    const qint64 kind = RoutineWholeNumber(args, 1, routine, QStringLiteral("tree kind"));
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

void RegisterItemRoutines(ProcedureRegistry &registry);   // ItemRoutines.cpp

CORVAN_SERVER_ROUTINES(registry)
{
    RegisterItemRoutines(registry);
    registry.AddTableFunction(QStringLiteral("fn_GetTreeRecursionItems"), 3, 3, treeRecursionItems);
}
