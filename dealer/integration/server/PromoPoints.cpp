// The dealer edition's server routine of promotion points: the points records a posted document earned, which
// the client sends to the importer one by one.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// fn_GetPromoPointRecordsFromInvoice_VKLD(company, document, kind): the rows [ItemTotalValue, LaborTotalValue,
// PromoOffer_Id, Points, DocumentNo, DocumentDate, PromoCard] of the document's points records (kind 0 sale
// invoice, 1 service order), in the order they were written; none for a document without records.
SqlResult promoPointRecords(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("fn_GetPromoPointRecordsFromInvoice_VKLD");
    const QString company = RoutineText(args, 0), document = RoutineText(args, 1);
    const qint64 kind = RoutineWholeNumber(args, 2, routine, QStringLiteral("the document kind"));
    CheckRoutineCompany(db, routine, company);
    if (!DatabaseHasTable(db, QStringLiteral("D_PromoPointRecordsVKLD")))
        throw ESqlError(QStringLiteral("%1: the database keeps no D_PromoPointRecordsVKLD").arg(routine));
    return db.Query(QStringLiteral("SELECT ItemTotalValue, LaborTotalValue, PromoOffer_Id, Points, DocumentNo, "
                                   "DocumentDate, PromoCard FROM D_PromoPointRecordsVKLD "
                                   "WHERE Comp_Id = ?1 AND Document_Id = ?2 AND DocumentKind = ?3 ORDER BY Id"),
                    {Variant(company), Variant(document), Variant(kind)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddTableFunction(QStringLiteral("fn_GetPromoPointRecordsFromInvoice_VKLD"), 3, 3, promoPointRecords);
}
