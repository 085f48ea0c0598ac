// The posting of item charges with their document (ItemChargePosting.h).
#include "ItemChargePosting.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"

using namespace PostingKit;

// Works line by line: checks that the line's shares exist and add up, finds the item entry of each
// share, writes a value entry there and files the share as posted. Checks and writes alternate, so
// a refusal on a later line or share comes after earlier ones were written; the posting must run
// in a transaction that the refusal undoes. The code after each Refuse also counts on it not
// returning.
void PostItemCharges(Database &db, const TPostedDocument &posted, const QString &sourceDoc, const QString &docNo,
                     const QList<TItemChargeLine> &lines, int sign, const QMap<QString, qint64> &lineEntries,
                     const QString &correctedInvoice)
{
    if (!DatabaseHasTable(db, QStringLiteral("D_ItemChargeAssignment"))) return;
    const Variant vCompany(posted.company), vSource(sourceDoc);
    for (const TItemChargeLine &line : lines) {
        // The columns are read by position below (s[0] to s[8]), so the select list and those
        // indexes must change together. Ordering by rowid makes the value entries follow the order
        // of the stored shares.
        const SqlResult shares = db.Query(
            QStringLiteral("SELECT Id, ifnull(trim(AppliesToDocLine_Id), ''), AppliesToItemEntry_Id, AmountToAssign, "
                           "ifnull(Item_Id, ''), Description, UnitCost, QtyToAssign, AppliesToDoc_Id "
                           "FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                           "DocumentLine_Id = ?3 AND SalePurch = 1 ORDER BY rowid"),
            {vCompany, vSource, Variant(line.lineId)});
        // A charge goes into the value of the goods it is spread over: one spread over nothing is not posted.
        if (shares.rows.isEmpty())
            Refuse(db, "err_ItemCharge_NotSpread",
                   QStringLiteral("Ред %1 (%2) на документ %3 е допълнителен разход, който не е разпределен върху "
                                  "стоките: разпределете го (\"Разпределение на доп. разходи за артикул\") и "
                                  "осчетоводете отново. Документът не е осчетоводен."),
                   {QString::number(line.lineNo), line.code, docNo});
        // Summed in whole hundredths, so the comparison is exact: 8.00 and 3.99 against 12.00 is
        // 1199 against 1200 and is refused. The sign is not applied yet; both sides are the
        // document's own amounts.
        qint64 sum = 0;
        for (const auto &s : shares.rows) sum += Hundredths(s[3]);
        if (sum != line.cents)
            Refuse(db, "err_ItemCharge_SharesSum",
                   QStringLiteral("Ред %1 (%2) на документ %3: разпределените суми (%4) не са равни на допълнителния "
                                  "разход (%5)."),
                   {QString::number(line.lineNo), line.code, docNo, MoneyText(sum), MoneyText(line.cents)});
        for (const auto &s : shares.rows) {
            // 0 stands for no entry found and is refused further down. The share's own item is
            // only a fallback, replaced by the item of the entry once that is read.
            qint64 entry = 0;
            QString item = VarToStr(s[4]).trimmed();
            if (!s[2].IsNull()) {
                // The entry named must be a sale of the document's customer in the company, and from a memo one
                // of the invoice it corrects (the entry's own document, or a value entry of it on the entry).
                const SqlResult e = db.Query(
                    QStringLiteral("SELECT e.Id, e.Item_Id, e.EntryType, ifnull(trim(e.Contragent_Id), ''), "
                                   "?3 = '' OR e.Document_Id = ?3 OR EXISTS (SELECT 1 FROM G_ValueEntry v WHERE "
                                   "v.Comp_Id = e.Comp_Id AND v.ItemEntry_Id = e.Id AND v.Document_Id = ?3) "
                                   "FROM G_LItemEntry e WHERE e.Comp_Id = ?1 AND e.Id = ?2"),
                    {vCompany, s[2], Variant(correctedInvoice)});
                // The empty result is tested first because the other conditions read row 0.
                // Without a corrected invoice the last column is true for any entry, so only the
                // entry type and the customer decide.
                if (e.rows.isEmpty() || e.rows[0][2].IsNull() || e.rows[0][2].ToInt() != 1 ||
                    VarToStr(e.rows[0][3]).compare(posted.contragent, Qt::CaseInsensitive) != 0 ||
                    e.rows[0][4].ToInt() == 0)
                    Refuse(db,
                           correctedInvoice.isEmpty() ? "err_ItemCharge_WrongEntry"
                                                      : "err_ItemCharge_NotCorrectedInvoice",
                           correctedInvoice.isEmpty()
                               ? QStringLiteral("Ред %1 (%2) на документ %3: допълнителният разход е разпределен "
                                                "върху складов запис %4, който не е продажба на клиента на "
                                                "документа. Документът не е осчетоводен.")
                               : QStringLiteral("Ред %1 (%2) на документ %3: допълнителният разход е разпределен "
                                                "върху складов запис %4, който не е продажба по коригираната "
                                                "фактура. Документът не е осчетоводен."),
                           {QString::number(line.lineNo), line.code, docNo, VarToStr(s[2])});
                entry = e.rows[0][0].ToInt64();
                item = VarToStr(e.rows[0][1]);
            } else if (lineEntries.contains(VarToStr(s[1]))) {
                // Reached only when the share names no item entry; a share naming both goes to the
                // named entry. The key is the trimmed line id from the query, so lineEntries must
                // hold its ids without surrounding blanks.
                entry = lineEntries.value(VarToStr(s[1]));
                const SqlResult e =
                    db.Query(QStringLiteral("SELECT Item_Id FROM G_LItemEntry WHERE Id = ?1"), {Variant(entry)});
                if (!e.rows.isEmpty()) item = VarToStr(e.rows[0][0]);
            }
            // Catches a share that names neither an entry nor a line, and one whose line is absent
            // from lineEntries because it moved no stock.
            if (entry == 0)
                Refuse(db, "err_ItemCharge_NoEntry",
                       QStringLiteral("Ред %1 (%2) на документ %3: допълнителният разход е разпределен върху запис "
                                      "или ред без складово движение."),
                       {QString::number(line.lineNo), line.code, docNo});
            // A share of 5.00 on a credit memo becomes 500 * -1 = -500, which lowers the sales
            // amount of the receiving entry by 5.00.
            const qint64 cents = sign * Hundredths(s[3]);
            // The quantity is 0 because a charge changes the value of goods already moved, not how
            // many there are.
            WriteValueEntry(db, posted, ItemEntryKind::Sale, entry, item, 0.0, 0, cents);
            // Must be read before the next insert, which would replace the last id with its own.
            const qint64 valueEntry = LastId(db);
            // The posted share keeps its old Id and its amount as saved, without the sign, so a
            // credit memo's 5.00 stays 5.00 here beside a value entry of -5.00. The item entry
            // stored is the one resolved above, also for shares that named only a line.
            db.Query(QStringLiteral("INSERT INTO D_PostItemChargeAssigment (Id, Comp_Id, SalePurch, Document_Id, "
                                    "DocumentLine_Id, PostedDocument_Id, AppliesToDoc_Id, AppliesToItemEntry_Id, "
                                    "ValueEntry_Id, ItemCharge_Id, Item_Id, Description, UnitCost, QtyToAssign, "
                                    "AmountToAssign) VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                                    "?13, ?14)"),
                     {s[0], vCompany, vSource, Variant(line.lineId), Variant(posted.id), s[8], Variant(entry),
                      Variant(valueEntry), Variant(line.code), Variant(item), s[5], s[6], s[7], s[3]});
        }
    }
    // Runs after the loop and by document, not by line, so it clears the document's remaining sale
    // side shares too, even those of lines that were not passed in. Rows of the other side under
    // the same document id stay.
    db.Query(QStringLiteral("DELETE FROM D_ItemChargeAssignment WHERE Comp_Id = ?1 AND Document_Id = ?2 AND "
                            "SalePurch = 1"),
             {vCompany, vSource});
}

// The charges' shares are posted by the documents' routines (PostItemCharges); the folder registers no routine.
CORVAN_SERVER_ROUTINES(registry)
{
    (void)registry;
}
