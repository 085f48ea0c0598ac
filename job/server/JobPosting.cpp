// The posting of job lines on the stand-in server: srv_PostJobJournal, the routine behind the server method
// PostJobJournal(Doc_Id). The server calls it with the session's company, business group, user and session id
// followed by Doc_Id, inside one unit of work: a refusal raises with its reason (the texts of this folder's rows.sql)
// and leaves every table as it was.
//
// Doc_Id names what is posted: an unposted job entry (the entry card and list), one job journal line (an item
// shipment line), or a batch of the job journal (every line of the batch). Each line becomes one posted job entry
// (G_LJobEntry, Posted 1) and leaves the journal; an entry of the card is marked posted. On the posting kit
// (base/server/PostingKit.h): an item line (Type 1) takes the item out of the job's store at the item's cost (an item
// entry of the job kind and its value entry; a line with a quantity below 0 brings it back) and moves that cost in
// the general ledger from the posting setup's InventoryAdjmt_Account (credit) to its JobCostAdjmt_Account (debit), of
// the job's general business posting group and the item's product group (the chart's 304 and 611 without a setup
// row); the entry's UnitCost and TotalCost are the server's. Resource and other lines (Type 0, 2) write the entry
// only. The answer [entries posted].
#include "JobRoutines.h"

#include "base/server/PostingKit.h"

#include "appserver/db/Database.h"
#include "appserver/db/ProcedureRegistry.h"
#include "appserver/db/RoutineChecks.h"

#include <QtCore/QMap>

namespace {

using namespace PostingKit;

// The kind of the item entries of jobs (G_LItemEntry.EntryType).
constexpr auto kJobItemEntry = static_cast<ItemEntryKind>(6);

// The screens whose finish right posts job lines: the job journal, the entry list and card, the item shipments.
const QList<int> kPostingForms = {2581, 2590, 2591, 3200};

// The columns a job line and a job entry share, in this order.
const QString kLineColumns = QStringLiteral(
    "Job_Id, JobStage_Id, Type, Code, Description, Resource_Id, WorkType_Id, Contragent_Id, DocumentNo, DocumentDate, "
    "PostingDate, StartTime, FinishTime, Measure_Id, Quantity, QtyPerUnit, Quantity_Base, UnitCost, TotalCost, "
    "UnitPrice, TotalPrice, Discount, PriceIncludingVAT, VATPercent, TotalValue, VATValue, TotalVAT, Chargeable, "
    "EntryType, GenBusPostGroup_Id, GenProdPostGroup_Id, VATBusPostGroup_Id, VATProdPostGroup_Id, JobPostGroup_Id, "
    "BusinessGroup_Id, Series_Id, DetailDescription");

// One line to post: where it comes from (a journal line, or an unposted entry posted in place) and what it charges.
struct TJobLine {
    QString id;           // the journal line's or the entry's Id
    bool entry = false;   // an entry of the card, posted in place
    int lineNo = 0;
    QString job, code, description, documentNo, day, store;
    int type = 0;
    double quantity = 0, qtyBase = 0;
};

QString shown(const TJobLine &l)
{
    return l.entry ? l.id : QString::number(l.lineNo);
}

SqlResult postJobJournal(Database &db, const QList<Variant> &args)
{
    const QString routine = QStringLiteral("srv_PostJobJournal");
    const QString doc = RoutineText(args, 4).trimmed();
    const RoutineCaller caller = PostingCaller(db, routine, args, RoutineRight::Finish, kPostingForms, [&] {
        return Message(
            db, "err_PostJob_NoFinishRight",
            QStringLiteral("Текущият потребител няма права за осчетоводяване на записи за проекти. \"%1\" не "
                           "е осчетоводен."),
            {doc});
    });
    const QString company = caller.company, bgroup = RoutineText(args, 1), user = caller.user;
    const Variant vCompany(company), vDoc(doc);
    if (doc.isEmpty()) Refuse(db, "err_PostJob_NothingNamed", QStringLiteral("Не е посочено какво да се осчетоводи."));

    // What Doc_Id names: an entry, a journal line or a batch.
    const QString lineSelect = QStringLiteral(
        "SELECT Id, %1, Job_Id, Type, Code, Description, DocumentNo, '' || ifnull(PostingDate, ''), "
        "'' || ifnull(DocumentDate, ''), BusinessGroup_Id, Quantity, "
        "CASE WHEN Quantity_Base <> 0 THEN Quantity_Base ELSE Quantity * CASE WHEN QtyPerUnit <> 0 THEN QtyPerUnit "
        "ELSE 1 END END FROM ");
    SqlResult rows;
    bool entries = false;
    const SqlResult entry =
        db.Query(QStringLiteral("SELECT Posted FROM G_LJobEntry WHERE Comp_Id = ?1 AND Id = ?2"), {vCompany, vDoc});
    if (!entry.rows.isEmpty()) {
        if (entry.rows[0][0].ToInt() != 0)
            Refuse(db, "err_PostJob_AlreadyPosted", QStringLiteral("Записът за проект \"%1\" е осчетоводен вече."),
                   {doc});
        rows =
            db.Query(lineSelect.arg(QStringLiteral("0")) + QStringLiteral("G_LJobEntry WHERE Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, vDoc});
        entries = true;
    } else {
        rows = db.Query(lineSelect.arg(QStringLiteral("Line_No")) +
                            QStringLiteral("G_LJobJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                        {vCompany, vDoc});
        if (rows.rows.isEmpty()) {
            const bool batch =
                !db.Query(QStringLiteral("SELECT 1 FROM G_LJobJournalBatch WHERE Comp_Id = ?1 AND Id = ?2"),
                          {vCompany, vDoc})
                     .rows.isEmpty();
            if (!batch)
                Refuse(db, "err_PostJob_NotFound",
                       QStringLiteral("Фирмата няма неосчетоводен запис, ред или папка за проекти \"%1\": нищо не е "
                                      "осчетоводено."),
                       {doc});
            rows = db.Query(lineSelect.arg(QStringLiteral("Line_No")) +
                                QStringLiteral("G_LJobJournalLine WHERE Comp_Id = ?1 AND Batch_Id = ?2 "
                                               "ORDER BY Line_No, Id"),
                            {vCompany, vDoc});
            if (rows.rows.isEmpty())
                Refuse(db, "err_PostJob_NoLines",
                       QStringLiteral("Папка \"%1\" на дневника за проекти няма редове: няма какво да се осчетоводи."),
                       {doc});
        }
    }

    // The lines, checked before anything is written.
    const QString today = Today(db);
    QList<TJobLine> lines;
    for (const auto &r : rows.rows) {
        TJobLine l;
        l.id = VarToStr(r[0]);
        l.entry = entries;
        l.lineNo = r[1].ToInt();
        l.job = VarToStr(r[2]).trimmed();
        l.type = r[3].ToInt();
        l.code = VarToStr(r[4]).trimmed();
        l.description = VarToStr(r[5]);
        l.documentNo = VarToStr(r[6]).trimmed();
        l.quantity = NumberOf(r[10]);
        l.qtyBase = NumberOf(r[11]);
        const QString what = l.entry ? QStringLiteral("записа за проект %1").arg(l.id)
                                     : QStringLiteral("ред %1 на дневника за проекти").arg(l.lineNo);
        l.day = DayOf(db, r[7], QStringLiteral("Датата на осчетоводяване на ") + what);
        if (l.day.isEmpty()) l.day = DayOf(db, r[8], QStringLiteral("Датата на документа на ") + what);
        if (l.day.isEmpty()) l.day = today;
        if (l.job.isEmpty())
            Refuse(db, "err_PostJob_NoJob", QStringLiteral("Ред %1 няма проект: нищо не е осчетоводено."), {shown(l)});
        const SqlResult job = db.Query(
            QStringLiteral(
                "SELECT Blocked, ifnull(BusinessGroup_Id, ''), Status FROM N_Job WHERE Comp_Id = ?1 AND Id = ?2"),
            {vCompany, Variant(l.job)});
        if (job.rows.isEmpty())
            Refuse(db, "err_PostJob_UnknownJob",
                   QStringLiteral("Ред %1: фирмата няма проект \"%2\": нищо не е осчетоводено."), {shown(l), l.job});
        if (job.rows[0][0].ToInt() != 0 || job.rows[0][2].ToInt() == 2)
            Refuse(db, "err_PostJob_JobClosed",
                   QStringLiteral("Ред %1: проект \"%2\" е блокиран или приключен: нищо не е осчетоводено."),
                   {shown(l), l.job});
        if (Thousandths(r[10]) == 0)
            Refuse(db, "err_JobZeroQty",
                   QStringLiteral("Ред %1 е с нулево количество: записи за проекти с нулево количество не се "
                                  "осчетоводяват."),
                   {shown(l)});
        if (l.type < 0 || l.type > 2)
            Refuse(db, "err_PostJob_UnknownType",
                   QStringLiteral("Ред %1 е от непознат вид %2: нищо не е осчетоводено."),
                   {shown(l), QString::number(l.type)});
        if (l.type == 1) {
            if (db.Query(QStringLiteral("SELECT 1 FROM N_Item WHERE Comp_Id = ?1 AND Id = ?2"),
                         {vCompany, Variant(l.code)})
                    .rows.isEmpty())
                Refuse(db, "err_PostJob_UnknownItem",
                       QStringLiteral("Ред %1: фирмата няма артикул \"%2\": нищо не е осчетоводено."),
                       {shown(l), l.code});
            const QString own = VarToStr(r[9]).trimmed();
            const QString jobStore = VarToStr(job.rows[0][1]).trimmed();
            l.store = !own.isEmpty() ? own : !jobStore.isEmpty() ? jobStore : bgroup;
        }
        RefuseClosedDate(db, company, l.day, l.documentNo.isEmpty() ? shown(l) : l.documentNo);
        lines.append(l);
    }

    // What the item lines take out of each store, refused where a store would go below 0.
    QMap<QString, QMap<QString, qint64>> taken;   // store -> item -> thousandths
    for (const TJobLine &l : lines)
        if (l.type == 1) taken[l.store][l.code] += qRound64(l.qtyBase * 1000);
    for (auto s = taken.cbegin(); s != taken.cend(); ++s) {
        QList<TStockTaken> out;
        for (auto i = s.value().cbegin(); i != s.value().cend(); ++i)
            if (i.value() > 0) out.append(TStockTaken{i.key(), i.value()});
        if (!out.isEmpty()) RefuseStoreBelowZero(db, company, s.key(), doc, out);
    }

    // The number of entries without one: the setup's entry series, one number for the posting.
    QString drawn;
    const auto number = [&]() {
        if (drawn.isEmpty()) {
            const SqlResult setup = db.Query(
                QStringLiteral("SELECT ifnull(JobEntrySeries_Id, '') FROM C_JobSetup WHERE Id = ?1"), {vCompany});
            const QString series = setup.rows.isEmpty() ? QString() : VarToStr(setup.rows[0][0]).trimmed();
            drawn = series.isEmpty()
                ? doc.left(20)
                : NextDocumentNo(db, company, series, doc, {TTakenNumbers{QStringLiteral("G_LJobEntry")}});
        }
        return drawn;
    };

    const QString now = NowText(db);
    int posted = 0;
    for (TJobLine &l : lines) {
        if (l.documentNo.isEmpty()) l.documentNo = number();
        QString entryId = l.id;
        if (!l.entry) {
            entryId = VarToStr(db.Query(QStringLiteral("SELECT newid()")).rows[0][0]);
            db.Query(QStringLiteral("INSERT INTO G_LJobEntry (Id, Comp_Id, %1, SourceLine_Id, C_User_Id, C_datetime) "
                                    "SELECT ?3, Comp_Id, %1, Id, C_User_Id, C_datetime FROM G_LJobJournalLine "
                                    "WHERE Comp_Id = ?1 AND Id = ?2")
                         .arg(kLineColumns),
                     {vCompany, Variant(l.id), Variant(entryId)});
        }
        const SqlResult job = db.Query(
            QStringLiteral("SELECT ifnull(j.Contragent_Id, ''), ifnull(j.GenBusPostGroup_Id, ''), "
                           "ifnull(e.GenBusPostGroup_Id, ''), ifnull(e.GenProdPostGroup_Id, ''), "
                           "ifnull(i.GenProdPostGroup_Id, ''), ifnull(i.UnitCost, 0), ifnull(e.Contragent_Id, '') "
                           "FROM G_LJobEntry e JOIN N_Job j ON j.Comp_Id = e.Comp_Id AND j.Id = e.Job_Id "
                           "LEFT JOIN N_Item i ON i.Comp_Id = e.Comp_Id AND i.Id = e.Code AND e.Type = 1 "
                           "WHERE e.Comp_Id = ?1 AND e.Id = ?2"),
            {vCompany, Variant(entryId)});
        const QList<Variant> &j = job.rows[0];
        const QString contragent = VarToStr(j[6]).isEmpty() ? VarToStr(j[0]) : VarToStr(j[6]);
        const TPostedDocument posting{company,    entryId, l.documentNo, l.day, l.store.isEmpty() ? bgroup : l.store,
                                      contragent, l.store};
        QString costSql;
        QList<Variant> costArgs;
        if (l.type == 1) {
            // The item leaves the job's store at its cost (a quantity below 0 brings it back).
            const qint64 unitCost = TenThousandths(j[5]);
            const qint64 qty = qRound64(l.qtyBase * 1000);
            const qint64 cost = DivRound(__int128(qty) * unitCost, 100000);
            const qint64 itemEntry = WriteItemEntry(db, posting, kJobItemEntry, l.code, l.description, -l.qtyBase);
            WriteValueEntry(db, posting, kJobItemEntry, itemEntry, l.code, -l.qtyBase, -cost, 0);
            const QString bus = VarToStr(j[2]).isEmpty() ? VarToStr(j[1]) : VarToStr(j[2]);
            const QString prod = VarToStr(j[3]).isEmpty() ? VarToStr(j[4]) : VarToStr(j[3]);
            const QString jobAccount = GeneralAccount(db, company, bus, prod, QStringLiteral("JobCostAdjmt_Account"),
                                                      QStringLiteral("611"), l.documentNo);
            const QString stockAccount = GeneralAccount(
                db, company, bus, prod, QStringLiteral("InventoryAdjmt_Account"), QStringLiteral("304"), l.documentNo);
            const QString text = QStringLiteral("Изписване за проект ") + l.job;
            if (cost > 0) {
                WriteGLEntry(db, posting, jobAccount, text, cost, 0);
                WriteGLEntry(db, posting, stockAccount, text, 0, cost);
            } else if (cost < 0) {
                WriteGLEntry(db, posting, stockAccount, text, -cost, 0);
                WriteGLEntry(db, posting, jobAccount, text, 0, -cost);
            }
            costSql = QStringLiteral(", UnitCost = ?6, TotalCost = ?7, Quantity_Base = ?8, BusinessGroup_Id = ?9");
            // The cost of one unit of the line (the item's cost is of its base unit).
            const double unitOfLine = l.quantity != 0 ? double(cost) / 100.0 / l.quantity : 0.0;
            costArgs = {Variant(unitOfLine), Money(cost), Variant(l.qtyBase), Variant(l.store)};
        }
        SqlParams updArgs;
        updArgs.positional = {vCompany, Variant(entryId), Variant(l.documentNo), Variant(l.day), Variant(user)};
        updArgs.positional += costArgs;
        db.Query(QStringLiteral("UPDATE G_LJobEntry SET DocumentNo = ?3, PostingDate = ?4, PostingUser_Id = ?5%1, "
                                "Contragent_Id = ifnull(nullif(Contragent_Id, ''), (SELECT Contragent_Id FROM N_Job "
                                "WHERE N_Job.Comp_Id = G_LJobEntry.Comp_Id AND N_Job.Id = G_LJobEntry.Job_Id)) "
                                "WHERE Comp_Id = ?1 AND Id = ?2")
                     .arg(costSql),
                 updArgs);
        db.Query(QStringLiteral("UPDATE G_LJobEntry SET Posted = 1, PostedDate = ?3 WHERE Comp_Id = ?1 AND Id = ?2"),
                 {vCompany, Variant(entryId), Variant(now)});
        if (!l.entry)
            db.Query(QStringLiteral("DELETE FROM G_LJobJournalLine WHERE Comp_Id = ?1 AND Id = ?2"),
                     {vCompany, Variant(l.id)});
        ++posted;
    }
    LogPosting(db, args, "PostJobJournal", doc, QStringLiteral("Entries=%1").arg(posted));
    return Answer({Variant(posted)});
}

}   // namespace

CORVAN_SERVER_ROUTINES(registry)
{
    registry.AddProcedure(QStringLiteral("srv_PostJobJournal"), 5, 5, postJobJournal);
    AddJobMailRoutines(registry);
}
