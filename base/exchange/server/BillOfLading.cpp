// usp_AnnulBillOfLading(company, waybill, business group, user, kind): a courier's waybill annulled in the books,
// inside the caller's transaction (the courier screens commit it only once the courier has annulled it too). One row
// [Result, DocumentNo, ErrMsg]: 1 and the documents' numbers when the waybill was taken off them; 0 and the reason
// (in DocumentNo, the text the screens show, and in ErrMsg) when no document of the company carries it, and nothing
// is written. Kind 1 is a transfer shipment (D_TransferShipmentHeader): its waybill number, courier, courier request
// and print address are cleared, under the annul right of the posted shipments (10420, 10421). The other kinds
// belong to the packages of their documents and are refused here by name.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"
#include "base/server/PostingKit.h"

namespace {

using PostingKit::Answer;
using PostingKit::Message;

SqlResult annulReply(int result, const QString &text, const QString &error)
{
    return Answer({QStringLiteral("Result"), QStringLiteral("DocumentNo"), QStringLiteral("ErrMsg")},
                  {Variant(result), Variant(text), Variant(error)});
}

SqlResult annulTransferShipmentWaybill(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulBillOfLading");
    if (!DatabaseHasTable(db, QStringLiteral("D_TransferShipmentHeader")))
        throw ESqlError(QStringLiteral("%1: this database keeps no transfer shipments").arg(routine));
    const RoutineCaller caller = CheckRoutineCaller(db, routine, RoutineText(args, 0), RoutineText(args, 3),
                                                    RoutineRight::Annul, {10420, 10421});
    const QString waybill = RoutineText(args, 1);
    if (waybill.isEmpty()) {
        const QString why =
            Message(db, "err_AnnulBillOfLading_NoNumber", QStringLiteral("Няма номер на товарителница."));
        return annulReply(0, why, why);
    }
    const SqlResult docs = db.Query(QStringLiteral("SELECT Id, DocumentNo FROM D_TransferShipmentHeader "
                                                   "WHERE Comp_Id = ?1 AND BillOfLading = ?2 ORDER BY DocumentNo"),
                                    {Variant(caller.company), Variant(waybill)});
    if (docs.rows.isEmpty()) {
        const QString why = Message(db, "err_AnnulBillOfLading_NoDocument",
                                    QStringLiteral("Няма експедиция по трансфер с товарителница %1."), {waybill});
        return annulReply(0, why, why);
    }
    QStringList numbers;
    for (const QList<Variant> &r : docs.rows) numbers << VarToStr(r[1]).trimmed();
    db.Query(QStringLiteral("UPDATE D_TransferShipmentHeader SET BillOfLading = NULL, BillOfLadingType = 0, "
                            "CourierWasRequested = 0, EcontBOLPrintURLAddress = NULL "
                            "WHERE Comp_Id = ?1 AND BillOfLading = ?2"),
             {Variant(caller.company), Variant(waybill)});
    return annulReply(1, numbers.join(QStringLiteral(", ")), QString());
}

SqlResult annulBillOfLading(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulBillOfLading");
    const qint64 kind = RoutineWholeNumber(args, 4, routine, QStringLiteral("document kind"));
    if (kind == 1) return annulTransferShipmentWaybill(db, args);
    throw ESqlError(
        QStringLiteral("%1: the waybills of document kind %2 are not kept on this server").arg(routine).arg(kind));
}

}   // namespace

// Called by the folder's registration (Basket.cpp).
void RegisterBillOfLadingRoutines(ProcedureRegistry &registry)
{
    registry.AddProcedure(QStringLiteral("usp_AnnulBillOfLading"), 5, 5, annulBillOfLading);
}
