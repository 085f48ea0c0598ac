// The posting of item journals on the stand-in server: usp_PostItemJournal, the routine behind the server method
// PostItemJournal(ProvName, JournalType, out outCreatedDocs). The server method reads the lines the journal's provider
// holds and calls the routine with the session's company, business group, user and session id, the journal type and
// the line ids, inside one unit of work: a refusal raises with its reason (the texts of this folder's rows.sql) and
// leaves every table as it was.
//
// The journal types: 0 item journal posts each line as a stock movement of its entry type (0 purchase and 2 positive
// adjustment bring the quantity in, 1 sale and 3 negative adjustment take it out); 2 physical inventory journal posts
// each line's difference between the counted and the book quantity (Quantity, counted - book) as a positive (above
// 0) or negative (below 0) adjustment, a line whose count agrees with the books going to the archive with no entry;
// 3 revaluation journal posts each line as a change of the value of the stock its line holds, with no quantity.
// Each type posts under the finish right of its own screen: 790 the item journal, 641 the physical inventory
// journal, 640 the revaluation journal.
// Every line goes into the posted document of its journal document number (one posted number per document number of
// the batch, from the line's posted series, else its series), moves to the archive (G_ItemJrnlLine_Archive, the same
// id, the posted number and document) and leaves the journal.
//
// Values: a line's quantity in the item's base unit is QtyPerUnit x Quantity; an incoming line's cost is its unit cost
// (per line unit; its unit amount when no unit cost is set) x Quantity; an outgoing line's cost its unit cost x
// Quantity, else the item card's unit cost x the base quantity; a sale's sales amount is its Amount. A physical
// inventory line's cost is its unit cost, else its unit amount, else the item card's unit cost, times the difference
// (the base difference for the card's cost), going in or out by the difference's sign. A revaluation
// changes the store's value of the item by InventoryValue_Revalued - InventoryValue_Calculated (each the unit cost x
// Quantity where the line leaves it 0). All to the cent, half away from zero.
#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

namespace {

using namespace PostingKit;

// The screen whose finish right posts a journal type.
QList<int> journalForms(int type)
{
    switch (type) {
    case 2:
        return {641};
    case 3:
        return {640};
    default:
        return {790};
    }
}

struct TItemLine {
    QString id, item, description, documentNo, series, store;
    QString day;
    int lineNo = 0, entryType = 0;
    qint64 quantity = 0, perUnit = 1000, base = 0;   // thousandths
    qint64 unitAmount = 0, unitCost = 0;             // ten-thousandths
    qint64 amount = 0;                               // cents
    qint64 itemCost = 0;                             // the item card's unit cost, ten-thousandths
    qint64 valueCalculated = 0, valueRevalued = 0;   // cents
    qint64 costCalculated = 0, costRevalued = 0;     // ten-thousandths
    bool knownItem = false;
};

QStringList lineIds(const Variant &v)
{
    QStringList ids;
    if (v.IsArray()) {
        for (const Variant &e : v.Elements())
            if (!VarToStr(e).trimmed().isEmpty()) ids << VarToStr(e).trimmed();
    } else {
        for (const QString &s : VarToStr(v).split(u',', Qt::SkipEmptyParts))
            if (!s.trimmed().isEmpty()) ids << s.trimmed();
    }
    ids.removeDuplicates();
    return ids;
}

// Thousandths x ten-thousandths as cents.
qint64 costOf(qint64 thousandths, qint64 tenThousandths)
{
    return DivRound(__int128(thousandths) * tenThousandths, 100000);
}

QString lineName(const TItemLine &l)
{
    return QStringLiteral("%1 (%2)").arg(l.lineNo).arg(l.item.isEmpty() ? QStringLiteral("-") : l.item);
}

// usp_PostItemJournal(company, bgroup, user, session, JournalType, line ids): one row [1, created documents]: per
// posted line [archive id, posted number], then one empty element (the client reads all rows but the last); [0, Null]
// when none of the ids is a line of the company's journal of that type left to post (posted already: a second click
// or another client). Refused, with nothing written: a user without the finish right of the journal's screen, a
// journal type other than 0, 2 and 3, a line without an item or with an item the company does not have, an entry type
// other than 0 to 3, a line without a quantity (a revaluation line without a changed value), a line dated in the
// company's closed period or on a text that names no day, a line with no numbering series, a store going below 0 where
// the company does not allow it.
SqlResult postItemJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("usp_PostItemJournal");
    const qint64 type = RoutineWholeNumber(args, 4, routine, QStringLiteral("JournalType"));
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, journalForms(int(type)));
    const QString company = caller.company, session = RoutineText(args, 1), user = caller.user;
    if (type != 0 && type != 2 && type != 3)
        Refuse(db, "err_PostItemJournal_Type",
               QStringLiteral("Непознат вид журнал: %1 (0 журнал артикули, 2 физическа инвентаризация, 3 преоценка)."),
               {QString::number(type)});
    const QStringList ids = lineIds(args.value(5));
    const Variant vCompany(company);

    // The lines of the company's journals of the type among the ids, in batch and line order.
    QList<TItemLine> lines;
    for (const QString &id : ids) {
        const SqlResult r = db.Query(
            QStringLiteral(
                "SELECT l.Id, ifnull(l.Item_Id, ''), ifnull(l.Description, ifnull(i.Description, '')), "
                "ifnull(l.DocumentNo, ''), ifnull(nullif(trim(ifnull(l.Post_Series_Id, '')), ''), "
                "ifnull(l.Series_Id, '')), ifnull(l.BusinessGroup_Id, ''), l.PostingDate, l.Line_No, l.EntryType, "
                "l.Quantity, l.QtyPerUnit, l.UnitAmount, l.UnitCost, l.Amount, ifnull(i.UnitCost, 0), "
                "l.InventoryValue_Calculated, l.InventoryValue_Revalued, l.UnitCost_Calculated, l.UnitCost_Revalued, "
                "i.Id IS NOT NULL "
                "FROM G_ItemJournalLine l JOIN G_ItemJournalBatch b ON b.Id = l.Batch_Id "
                "LEFT JOIN N_Item i ON i.Comp_Id = l.Comp_Id AND i.Id = l.Item_Id "
                "WHERE l.Comp_Id = ?1 AND l.Id = ?2 AND b.JournalType = ?3"),
            {vCompany, Variant(id), Variant(type)});
        if (r.rows.isEmpty()) continue;
        const QList<Variant> &v = r.rows[0];
        TItemLine l;
        l.id = VarToStr(v[0]);
        l.item = VarToStr(v[1]).trimmed();
        l.description = VarToStr(v[2]);
        l.documentNo = VarToStr(v[3]).trimmed();
        l.series = VarToStr(v[4]).trimmed();
        l.store = VarToStr(v[5]).trimmed();
        if (l.store.isEmpty()) l.store = session;
        l.lineNo = v[7].ToInt();
        l.day = DayOf(db, v[6], QStringLiteral("Датата на ред %1 на журнала").arg(l.lineNo));
        if (l.day.isEmpty()) l.day = Today(db);
        l.entryType = v[8].ToInt();
        l.quantity = Thousandths(v[9]);
        l.perUnit = Thousandths(v[10]);
        l.base = DivRound(__int128(l.quantity) * l.perUnit, 1000);
        l.unitAmount = TenThousandths(v[11]);
        l.unitCost = TenThousandths(v[12]);
        l.amount = Hundredths(v[13]);
        l.itemCost = TenThousandths(v[14]);
        l.costCalculated = TenThousandths(v[17]);
        l.costRevalued = TenThousandths(v[18]);
        const qint64 valueCalculated = Hundredths(v[15]), valueRevalued = Hundredths(v[16]);
        l.valueCalculated = valueCalculated != 0 ? valueCalculated : costOf(l.quantity, l.costCalculated);
        l.valueRevalued = valueRevalued != 0 ? valueRevalued : costOf(l.quantity, l.costRevalued);
        l.knownItem = v[19].ToInt() == 1;
        lines << l;
    }
    if (lines.isEmpty()) return Answer({Variant(0), Variant::Null()});

    // Each line checked before anything is written.
    QMap<QString, QList<TStockTaken>> taken;   // per store, what the lines take out
    for (const TItemLine &l : lines) {
        if (l.item.isEmpty())
            Refuse(db, "err_PostItemJournal_NoItem", QStringLiteral("Ред %1 на журнала няма артикул."),
                   {QString::number(l.lineNo)});
        if (!l.knownItem)
            Refuse(db, "err_PostItemJournal_UnknownItem", QStringLiteral("Ред %1 на журнала: фирмата няма артикул %2."),
                   {QString::number(l.lineNo), l.item});
        if ((type == 0 && (l.entryType < 0 || l.entryType > 3)) || (type == 2 && l.entryType != 2 && l.entryType != 3))
            Refuse(db, "err_PostItemJournal_EntryType", QStringLiteral("Ред %1 на журнала: непознат вид движение %2."),
                   {lineName(l), QString::number(l.entryType)});
        if (type == 0 && l.base <= 0)
            Refuse(db, "err_PostItemJournal_NoQuantity",
                   QStringLiteral("Ред %1 на журнала няма количество за осчетоводяване."), {lineName(l)});
        if (type == 3 && l.valueRevalued == l.valueCalculated)
            Refuse(db, "err_PostItemJournal_NothingRevalued",
                   QStringLiteral("Ред %1 на журнала за преоценка не променя стойността на наличността."),
                   {lineName(l)});
        if (type == 3 && l.valueRevalued < 0)
            Refuse(db, "err_PostItemJournal_NegativeValue",
                   QStringLiteral("Ред %1 на журнала за преоценка дава стойност под 0."), {lineName(l)});
        if (l.series.isEmpty())
            Refuse(db, "err_PostItemJournal_NoSeries",
                   QStringLiteral("Ред %1 на журнала няма серия за номера на осчетоводения документ."), {lineName(l)});
        RefuseClosedDate(db, company, l.day, l.documentNo.isEmpty() ? lineName(l) : l.documentNo);
        if (type == 0 && (l.entryType == 1 || l.entryType == 3)) taken[l.store] << TStockTaken{l.item, l.base};
        if (type == 2 && l.base < 0) taken[l.store] << TStockTaken{l.item, -l.base};
    }
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        // One store's lines of an item summed, so that two lines of it are refused as one taking of the whole.
        QMap<QString, qint64> sum;
        for (const TStockTaken &t : it.value()) sum[t.item] += t.quantity;
        QList<TStockTaken> summed;
        for (auto s = sum.cbegin(); s != sum.cend(); ++s) summed << TStockTaken{s.key(), s.value()};
        // The store must hold it before the batch: what the batch's own lines bring in does not count.
        RefuseStoreBelowZero(db, company, it.key(), lines.first().documentNo, summed);
    }

    // The posted documents: one per journal document number.
    const QString now = NowText(db);
    QMap<QString, QPair<QString, QString>> documents;   // journal document number -> (id, posted number)
    TVariantArray created;
    for (const TItemLine &l : lines) {
        const QString key = l.documentNo.isEmpty() ? l.id : l.documentNo;
        if (!documents.contains(key)) {
            const QString number =
                NextDocumentNo(db, company, l.series, key, {{QStringLiteral("G_ItemJrnlLine_Archive")}});
            const QString id = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
            documents.insert(key, {id, number});
        }
        const auto [docId, number] = documents.value(key);
        const TPostedDocument doc{company, docId, number, l.day, session, QString(), l.store};
        const QString what = l.description.isEmpty() ? QStringLiteral("Журнал артикули ") + number : l.description;
        if (type == 3) {
            // A change of value only: an entry of no quantity carries it.
            const qint64 change = l.valueRevalued - l.valueCalculated;
            const qint64 e = WriteItemEntry(db, doc, ItemEntryKind::PositiveAdjustment, l.item, what, 0.0);
            WriteValueEntry(db, doc, ItemEntryKind::PositiveAdjustment, e, l.item, 0.0, change, 0);
        } else if (type == 2) {
            // The difference of the count: in above 0, out below; none when the count agrees with the books.
            if (l.base != 0) {
                const bool out = l.base < 0;
                const ItemEntryKind kind = out ? ItemEntryKind::NegativeAdjustment : ItemEntryKind::PositiveAdjustment;
                const qint64 quantity = out ? -l.quantity : l.quantity, base = out ? -l.base : l.base;
                const qint64 cost = l.unitCost != 0 ? costOf(quantity, l.unitCost)
                    : l.unitAmount != 0             ? costOf(quantity, l.unitAmount)
                                                    : costOf(base, l.itemCost);
                const double signedBase = double(l.base) / 1000.0;
                const qint64 e = WriteItemEntry(db, doc, kind, l.item, what, signedBase);
                WriteValueEntry(db, doc, kind, e, l.item, signedBase, out ? -cost : cost, 0);
            }
        } else {
            const bool out = l.entryType == 1 || l.entryType == 3;
            const ItemEntryKind kind = ItemEntryKind(l.entryType);
            qint64 cost = 0;
            if (!out)
                cost = costOf(l.quantity, l.unitCost != 0 ? l.unitCost : l.unitAmount);
            else
                cost = l.unitCost != 0 ? costOf(l.quantity, l.unitCost) : costOf(l.base, l.itemCost);
            const double base = double(l.base) / 1000.0;
            const qint64 e = WriteItemEntry(db, doc, kind, l.item, what, out ? -base : base);
            WriteValueEntry(db, doc, kind, e, l.item, out ? -base : base, out ? -cost : cost,
                            l.entryType == 1 ? l.amount : 0);
        }
        db.Query(QStringLiteral("INSERT INTO G_ItemJrnlLine_Archive (Id, Comp_Id, Batch_Id, Line_No, PostingDate, "
                                "DocumentNo, Document_Id, EntryType, Item_Id, Description, Series_Id, Post_Series_Id, "
                                "Quantity, QtyPerUnit, Quantity_Base, InvoicedQuantity, UnitAmount, Amount, "
                                "IndirectCost, UnitCost, BusinessGroup_Id, Qty_Calculated, Qty_Phys_Inventory, "
                                "UnitCost_Calculated, UnitCost_Revalued, InventoryValue_Calculated, "
                                "InventoryValue_Revalued, Gen_Bus_PostingGroup, PartNo, C_User_Id, C_Datetime) "
                                "SELECT Id, Comp_Id, Batch_Id, Line_No, ?3, ?4, ?5, EntryType, Item_Id, Description, "
                                "Series_Id, Post_Series_Id, Quantity, QtyPerUnit, ?6, InvoicedQuantity, UnitAmount, "
                                "Amount, IndirectCost, UnitCost, ?7, Qty_Calculated, Qty_Phys_Inventory, "
                                "UnitCost_Calculated, UnitCost_Revalued, InventoryValue_Calculated, "
                                "InventoryValue_Revalued, Gen_Bus_PostingGroup, PartNo, ?8, ?9 FROM G_ItemJournalLine "
                                "WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(l.id), Variant(l.day), Variant(number), Variant(docId),
                  Variant(double(l.base) / 1000.0), Variant(l.store), Variant(user), Variant(now)});
        db.Query(QStringLiteral("DELETE FROM G_ItemJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(l.id)});
        created.append(Variant(TVariantArray{Variant(l.id), Variant(number)}));
    }
    created.append(Variant::Null());
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        LogPosting(db, args, "PostItemJournal", it.value().first,
                   QStringLiteral("JournalType=%1; DocumentNo=%2").arg(type).arg(it.value().second));
    return Answer({Variant(1), Variant(created)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("usp_PostItemJournal"), 6, 6, postItemJournal);
}
