// The posted sale documents' server routines: the change of a posted document's contragent, which the attribute
// editor of posted documents runs in its transaction before it saves the other attributes.
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// usp_ChangePostDocContragent(company, document, contragent, kind, 0, 0): one row [Result]. The kinds 2 (an invoice),
// 3 (a credit memo) and 20 (a document without a document type) are the posted sale invoices of D_SaleInvoiceHeader.
// The answer 0: the document's contragent, and that of its contragent entries, is the new one. The answer 1: the
// change was refused and nothing written (the company has no such document or no such contragent, or the
// document is annulled). Another kind, or a database without the posted sale invoices, is an error; under a
// session's guard only the session's company.
SqlResult changePostDocContragent(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_ChangePostDocContragent");
    // The attributes of a posted sale invoice: the right to edit them on the posted invoice screens.
    const QString company = CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::EditProps,
                                               {10120, 10121, 10810, 10811})
                                .company;
    const QString document = RoutineText(args, 1), contragent = RoutineText(args, 2);
    const qint64 kind = RoutineWholeNumber(args, 3, routine, QStringLiteral("document kind"));
    if (kind != 2 && kind != 3 && kind != 20)
        throw ESqlError(QStringLiteral("%1: the document kind %2 is none of 2, 3 and 20").arg(routine).arg(kind));
    if (!DatabaseHasTable(db, QStringLiteral("D_SaleInvoiceHeader")))
        throw ESqlError(QStringLiteral("%1: the database keeps no posted sale invoices").arg(routine));
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    auto answer = [&out](int Value) {
        out.rows.append({Variant(Value)});
        return out;
    };
    const SqlResult doc =
        db.Query(QStringLiteral("SELECT ifnull(Annulled, 0) FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {Variant(company), Variant(document)});
    if (doc.rows.isEmpty() || doc.rows.first().first().ToInt() != 0) return answer(1);
    if (contragent.isEmpty() ||
        (DatabaseHasTable(db, QStringLiteral("N_Contragent")) &&
         db.Query(QStringLiteral("SELECT 1 FROM N_Contragent WHERE Comp_Id = ?1 AND Id = ?2"),
                  {Variant(company), Variant(contragent)})
             .rows.isEmpty()))
        return answer(1);
    db.Query(QStringLiteral("UPDATE D_SaleInvoiceHeader SET Contragent_Id = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
             {Variant(company), Variant(document), Variant(contragent)});
    // The document's receivable follows its contragent.
    if (DatabaseHasTable(db, QStringLiteral("G_ContragentEntry")))
        db.Query(
            QStringLiteral("UPDATE G_ContragentEntry SET Contragent_Id = ?3 WHERE Comp_Id = ?1 AND Document_Id = ?2"),
            {Variant(company), Variant(document), Variant(contragent)});
    return answer(0);
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_ChangePostDocContragent"), 6, 6, changePostDocContragent);
}
