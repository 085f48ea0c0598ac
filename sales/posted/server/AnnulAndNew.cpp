// The re-creation of a posted sale invoice as an editable sale invoice, which the posted invoice card runs before it
// annuls the old one ("Анулиране и преиздаване").
#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

namespace {

// usp_AnnulAndNewInvoice(company, invoice): one row [Result, Id]. Result 1 and the Id of a new sale invoice
// (D_SaleHeader, DocumentType 2, without a number) that copies the posted invoice's header and lines, for the user to
// correct and post again; Result -1 and no Id (nothing written) for an invoice the company does not have or one
// annulled already. Needs the annulment right of the posted invoice screens, as the session's own user, in its
// company. The new document is the session user's; the old invoice is annulled by the caller afterwards.
SqlResult annulAndNewInvoice(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_AnnulAndNewInvoice");
    const RoutineCaller caller =
        CheckRoutineCaller(db, routine, RoutineText(args, 0), QString(), RoutineRight::Annul, {10120, 10121});
    const QString invoice = RoutineText(args, 1);
    SqlResult out;
    out.columns.append({QStringLiteral("Result"), QStringLiteral("INTEGER"), QString(), QString()});
    out.columns.append({QStringLiteral("Id"), QString(), QString(), QString()});
    const Variant company(caller.company), old(invoice);
    const SqlResult was =
        db.Query(QStringLiteral("SELECT ifnull(Annulled, 0) FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
                 {company, old});
    if (was.rows.isEmpty() || was.rows.first().first().ToInt() != 0) {
        out.rows.append({Variant(-1), Variant::Null()});
        return out;
    }
    const Variant id(VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]));
    const Variant now(VarToStr(db.Query(QStringLiteral("SELECT strftime('%Y%m%d %H:%M:%S', 'now')")).rows[0][0]));
    const Variant user(caller.user);
    db.Query(QStringLiteral(
                 "INSERT INTO D_SaleHeader (Id, Comp_Id, DocumentType, BusinessGroup_Id, DocumentDate, Contragent_Id, "
                 "PayMethod_Id, DirectPay, PriceIncludingVAT, Currency_Id, CurrencyFactor, DocSubType_Id, "
                 "GenBusPostGroup_Id, VATBusPostGroup_Id, PayTerm_Id, DueDate, TotalValue, VatValue, TotalVat, "
                 "TotalValue_LCY, VATValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, Comment, ReasonNotCalcVAT, "
                 "C_User_Id, C_Datetime, C_Businessgroup_Id) "
                 "SELECT ?3, Comp_Id, 2, BusinessGroup_Id, DocumentDate, Contragent_Id, PayMethod_Id, DirectPay, "
                 "PriceIncludingVAT, Currency_Id, CurrencyFactor, DocSubType_Id, GenBusPostGroup_Id, "
                 "VATBusPostGroup_Id, PayTerm_Id, DueDate, ifnull(TotalValue, TotalValue_LCY), "
                 "ifnull(TotalVAT, TotalVAT_LCY) - ifnull(TotalValue, TotalValue_LCY), ifnull(TotalVAT, TotalVAT_LCY), "
                 "TotalValue_LCY, TotalVAT_LCY - TotalValue_LCY, TotalVAT_LCY, DoNotIncInVATLedger, Comment, "
                 "ReasonNotCalcVAT, ?4, ?5, BusinessGroup_Id "
                 "FROM D_SaleInvoiceHeader WHERE Comp_Id = ?1 AND Id = ?2"),
             {company, old, id, user, now});
    db.Query(QStringLiteral(
                 "INSERT INTO D_SaleLine (Id, Comp_Id, Master_Id, Line_No, Type, Code, Description, Measure_Id, "
                 "Quantity, Quantity_Base, UnitPrice, OriginalPrice, UnitPrice_LCY, LineDiscount, OriginalDiscount, "
                 "VATPercent, TotalValue, VATBaseAmount, VATValue, TotalVAT, TotalValue_LCY, VatValue_LCY, "
                 "TotalVAT_LCY, UnitCost_LCY, VATProdPostGroup_Id, AccountDimension_Id, JobEntry_Id, C_User_Id, "
                 "C_Datetime) "
                 "SELECT ?3 || '-' || l.Line_No || '-' || l.rowid, l.Comp_Id, ?3, l.Line_No, l.Type, l.Code, "
                 "l.Description, l.Measure_Id, l.Quantity, l.Quantity, l.UnitPrice_LCY, l.UnitPrice_LCY, "
                 "l.UnitPrice_LCY, l.LineDiscount, l.LineDiscount, l.VATPercent, ifnull(l.TotalValue, "
                 "l.TotalValue_LCY), ifnull(l.VATBaseAmount, l.TotalValue_LCY), "
                 "round(l.TotalValue_LCY * l.VATPercent / 100, 2), "
                 "l.TotalValue_LCY + round(l.TotalValue_LCY * l.VATPercent / 100, 2), l.TotalValue_LCY, "
                 "round(l.TotalValue_LCY * l.VATPercent / 100, 2), "
                 "l.TotalValue_LCY + round(l.TotalValue_LCY * l.VATPercent / 100, 2), l.UnitCost_LCY, "
                 "l.VATProdPostGroup_Id, l.AccountDimension_Id, l.JobEntry_Id, ?4, ?5 "
                 "FROM D_SaleInvoiceLine l WHERE l.Comp_Id = ?1 AND l.Master_Id = ?2 ORDER BY l.Line_No"),
             {company, old, id, user, now});
    out.rows.append({Variant(1), id});
    return out;
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_AnnulAndNewInvoice"), 2, 2, annulAndNewInvoice);
}
